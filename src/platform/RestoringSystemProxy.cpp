#include "platform/RestoringSystemProxy.h"

#include "core/common/DebugLog.h"

#include <QPointer>
#include <QTimer>

struct RestoringSystemProxy::Run {
    QPointer<QObject> context;
    Backends backends;
    Done done;
    StateDone stateDone;
    StatesDone statesDone;
    QString host;
    quint16 port = 0;
    // What each backend holds before a set, by name.
    QJsonObject found;
    std::optional<QJsonObject> saved;
    std::optional<PlatformResult> failure;
    std::vector<SystemProxyState> states;
    // Lets the next operation start.
    std::function<void()> finished;
    bool evenWithoutCaller = false;

    void answer(const PlatformResult &result) const {
        finished();
        if (context && done)
            done(result);
    }
    void answer(const SystemProxyState &state) const {
        finished();
        if (context && stateDone)
            stateDone(state);
        if (context && statesDone)
            statesDone(QList<SystemProxyState>(this->states.begin(), this->states.end()));
    }
};

namespace {
bool pointsAt(const SystemProxyState &state, const QString &host, quint16 port) {
    return state.known && state.host == host && state.port == port;
}
} // namespace

RestoringSystemProxy::RestoringSystemProxy(QString savedPath)
    : m_saved(std::move(savedPath)), m_worker(std::make_unique<QObject>()) {}

RestoringSystemProxy::~RestoringSystemProxy() = default;

// One operation at a time: a set that read the setting while a clear was writing it back would save a
// mixture. The backends work under this object's own context, so an operation always runs to its end,
// also when the caller has gone (a clear while the screen closes); only the answer is dropped then.
// Each operation starts on a later turn, so even a backend that answers at once answers the caller later.
std::shared_ptr<RestoringSystemProxy::Run>
RestoringSystemProxy::enqueue(QObject *context, std::function<void(std::shared_ptr<Run>)> start) {
    auto run = std::make_shared<Run>();
    run->context = context;
    run->finished = [this]() {
        m_busy = false;
        QTimer::singleShot(0, m_worker.get(), [this]() { startNext(); });
    };
    m_queue.push_back([run, start]() {
        // Only a clear is worth finishing for a caller that has gone.
        if (!run->context && !run->evenWithoutCaller) {
            run->finished();
            return;
        }
        start(run);
    });
    QTimer::singleShot(0, m_worker.get(), [this]() { startNext(); });
    return run;
}

void RestoringSystemProxy::startNext() {
    if (m_busy || m_queue.empty())
        return;
    m_busy = true;
    auto next = std::move(m_queue.front());
    m_queue.pop_front();
    next();
}

void RestoringSystemProxy::set(const QString &host, quint16 port, QObject *context, Done done) {
    auto queued = enqueue(context, [this](std::shared_ptr<Run> run) {
        QString error;
        run->backends = backends(error);
        if (run->backends.empty()) {
            run->answer(PlatformResult::failure(error));
            return;
        }
        readBeforeSet(run, 0);
    });
    queued->evenWithoutCaller = false;
    queued->done = std::move(done);
    queued->host = host;
    queued->port = port;
    m_ourHost = host;
    m_ourPort = port;
}

void RestoringSystemProxy::readBeforeSet(std::shared_ptr<Run> run, size_t index) {
    if (index == run->backends.size()) {
        saveBeforeSet(run);
        return;
    }
    const auto backend = run->backends[index];
    backend->read(m_worker.get(),
                  [this, run, index, backend](const PlatformResult &result, const QJsonObject &setting) {
                      if (!result.ok) {
                          // What cannot be saved is not overwritten.
                          run->answer(PlatformResult::failure(
                              result.error + QStringLiteral("; the proxy setting was left as it is")));
                          return;
                      }
                      run->found.insert(backend->name(), setting);
                      readBeforeSet(run, index + 1);
                  });
}

// The file keeps the user's setting, never the client's own: a backend that already points at host:port
// (left so by a crash) keeps the section saved back then.
void RestoringSystemProxy::saveBeforeSet(std::shared_ptr<Run> run) {
    const std::optional<QJsonObject> earlier = m_saved.load();
    QJsonObject keep = earlier.value_or(QJsonObject());
    for (const auto &backend : run->backends) {
        const QJsonObject setting = run->found.value(backend->name()).toObject();
        const SystemProxyState state = backend->stateOf(setting);
        // The logon repair switches the crashed client's proxy off and leaves its address: still the
        // earlier saved one is the user's.
        if (pointsAt(state, run->host, run->port) && (state.enabled || keep.contains(backend->name())))
            continue;
        keep.insert(backend->name(), setting);
    }
    if (!keep.isEmpty() && keep != earlier) {
        const PlatformResult saved = m_saved.save(keep);
        if (!saved.ok) {
            run->answer(PlatformResult::failure(QStringLiteral("cannot save the current proxy setting (") +
                                                saved.error +
                                                QStringLiteral("); the proxy setting was left as it is")));
            return;
        }
    }
    setNext(run, 0);
}

// In order; the first failure is the answer, so a failure is never hidden by a later success.
void RestoringSystemProxy::setNext(std::shared_ptr<Run> run, size_t index) {
    if (index == run->backends.size()) {
        run->answer(PlatformResult::success());
        return;
    }
    // No one would be left to clear what this sets.
    if (!run->context) {
        run->answer(PlatformResult::failure(QStringLiteral("given up")));
        return;
    }
    run->backends[index]->set(run->host, run->port, m_worker.get(),
                              [this, run, index](const PlatformResult &result) {
                                  if (!result.ok) {
                                      run->answer(result);
                                      return;
                                  }
                                  setNext(run, index + 1);
                              });
}

void RestoringSystemProxy::clear(QObject *context, Done done) {
    auto queued = enqueue(context, [this](std::shared_ptr<Run> run) {
        QString error;
        run->backends = backends(error);
        if (run->backends.empty()) {
            run->answer(PlatformResult::failure(error));
            return;
        }
        run->saved = m_saved.load();
        clearNext(run, 0);
    });
    queued->evenWithoutCaller = true;
    queued->done = std::move(done);
}

// Every backend is cleared even when an earlier one failed: each one left pointing at a dead port is a
// user without internet.
void RestoringSystemProxy::clearNext(std::shared_ptr<Run> run, size_t index) {
    if (index == run->backends.size()) {
        finishClear(run);
        return;
    }
    const auto backend = run->backends[index];
    auto next = [this, run, index](const PlatformResult &result) {
        if (!result.ok && !run->failure)
            run->failure = result;
        clearNext(run, index + 1);
    };
    const QJsonValue section =
        run->saved ? run->saved->value(backend->name()) : QJsonValue(QJsonValue::Undefined);
    if (section.isUndefined()) {
        switchOffIfOurs(backend, next);
        return;
    }
    if (!section.isObject() || !backend->stateOf(section.toObject()).known) {
        DebugLog::write(
            QStringLiteral("⚠️ saved %1 proxy setting is damaged; switching the proxy off instead")
                .arg(backend->name()));
        switchOffIfOurs(backend, next);
        return;
    }
    backend->restore(section.toObject(), m_worker.get(), next);
}

// With nothing saved, a clear (the window closing without a connect, say) must not take away a proxy
// the user set up: only the client's own setting, or one that cannot be read, is switched off.
void RestoringSystemProxy::switchOffIfOurs(const std::shared_ptr<ProxyBackend> &backend, Done next) {
    backend->read(m_worker.get(), [this, backend, next](const PlatformResult &result,
                                                        const QJsonObject &setting) {
        const SystemProxyState state = result.ok ? backend->stateOf(setting) : SystemProxyState{};
        if (state.known && (state.automatic || (state.enabled && !pointsAt(state, m_ourHost, m_ourPort)))) {
            next(PlatformResult::success());
            return;
        }
        backend->switchOff(m_worker.get(), next);
    });
}

// The file goes only once everything is back; after a failure it stays for the next clear.
void RestoringSystemProxy::finishClear(std::shared_ptr<Run> run) {
    if (run->failure) {
        run->answer(*run->failure);
        return;
    }
    const PlatformResult removed = m_saved.remove();
    if (!removed.ok)
        DebugLog::write(QStringLiteral("⚠️ ") + removed.error);
    run->answer(PlatformResult::success());
}

void RestoringSystemProxy::current(QObject *context, StateDone done) {
    auto queued = enqueue(context, [this](std::shared_ptr<Run> run) {
        QString error;
        run->backends = backends(error);
        readCurrent(run, 0);
    });
    queued->stateDone = std::move(done);
}

void RestoringSystemProxy::readCurrent(std::shared_ptr<Run> run, size_t index) {
    if (index == run->backends.size()) {
        SystemProxyState answer;
        for (const SystemProxyState &state : run->states) {
            if (state.known && (state.enabled || !answer.known))
                answer = state;
            if (answer.enabled)
                break;
        }
        run->answer(answer);
        return;
    }
    const auto backend = run->backends[index];
    backend->read(m_worker.get(),
                  [this, run, index, backend](const PlatformResult &result, const QJsonObject &setting) {
                      if (result.ok)
                          run->states.push_back(backend->stateOf(setting));
                      else
                          DebugLog::write(QStringLiteral("⚠️ ") + result.error);
                      readCurrent(run, index + 1);
                  });
}

void RestoringSystemProxy::states(QObject *context, StatesDone done) {
    auto queued = enqueue(context, [this](std::shared_ptr<Run> run) {
        QString error;
        run->backends = backends(error);
        readCurrent(run, 0);
    });
    queued->statesDone = std::move(done);
}

// Straight to the writes: what each backend holds now is another program's, and the saved file keeps the
// user's own.
void RestoringSystemProxy::reapply(const QString &host, quint16 port, QObject *context, Done done) {
    auto queued = enqueue(context, [this](std::shared_ptr<Run> run) {
        QString error;
        run->backends = backends(error);
        if (run->backends.empty()) {
            run->answer(PlatformResult::failure(error));
            return;
        }
        setNext(run, 0);
    });
    queued->done = std::move(done);
    queued->host = host;
    queued->port = port;
    m_ourHost = host;
    m_ourPort = port;
}
