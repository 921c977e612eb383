#include "platform/proxy/RestoringSystemProxy.h"

#include "core/common/DebugLog.h"
#include "platform/CommandRunner.h"

#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <algorithm>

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
    // The user's own setting of each backend, by name, whose bypass entries a set keeps.
    QJsonObject users;
    // The saved sections still to be written back after this clear.
    QJsonObject kept;
    std::optional<PlatformResult> failure;
    std::vector<SystemProxyState> states;
    // Lets the next operation start; runs once.
    std::function<void()> finished;
    bool evenWithoutCaller = false;
    bool isClear = false;
    quint64 generation = 0;
    // Backends a write has started to change, by name.
    QStringList started;

    void finish() {
        if (finished)
            std::exchange(finished, nullptr)();
    }
    void answer(const PlatformResult &result) {
        finish();
        if (context && done)
            done(result);
    }
    void answer(const SystemProxyState &state) {
        finish();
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

QString describe(const SystemProxyState &state) {
    if (state.automatic)
        return QStringLiteral("automatic");
    const QString address = state.host.isEmpty() ? QStringLiteral("no address")
                                                 : QStringLiteral("%1:%2").arg(state.host).arg(state.port);
    return (state.enabled ? QStringLiteral("on, ") : QStringLiteral("off, ")) + address;
}

// The saved copy is the user's; without one, what a backend holds now is.
QJsonObject usersOf(const RestoringSystemProxy::Backends &backends, const QJsonObject &saved,
                    const QJsonObject &now) {
    QJsonObject users;
    for (const auto &backend : backends) {
        const QString name = backend->name();
        users.insert(name, saved.contains(name) ? saved.value(name) : now.value(name));
    }
    return users;
}

void logSection(const QString &section, const QString &what) {
    DebugLog::write(QStringLiteral("system proxy [%1]: %2").arg(section, what));
}
} // namespace

RestoringSystemProxy::RestoringSystemProxy(QString savedPath)
    : m_saved(savedPath), m_clientPort(ClientProxyPort::besideSavedSetting(savedPath)),
      m_worker(std::make_unique<QObject>()) {}

RestoringSystemProxy::~RestoringSystemProxy() = default;

// One operation at a time: a set that read the setting while a clear was writing it back would save a
// mixture. The backends work under this object's own context, so an operation always runs to its end,
// also when the caller has gone (a clear while the screen closes); only the answer is dropped then.
// Each operation starts on a later turn, so even a backend that answers at once answers the caller later.
std::shared_ptr<RestoringSystemProxy::Run>
RestoringSystemProxy::enqueue(QObject *context, Kind kind, std::function<void(std::shared_ptr<Run>)> start) {
    auto run = std::make_shared<Run>();
    run->context = context;
    run->generation = m_generation;
    const bool writes = kind == Kind::Write;
    if (writes)
        ++m_writesUnderWay;
    run->finished = [this, writes, raw = run.get()]() {
        m_busy = false;
        if (writes)
            --m_writesUnderWay;
        if (m_writeRun.get() == raw)
            m_writeRun.reset();
        QTimer::singleShot(0, m_worker.get(), [this]() { startNext(); });
    };
    m_queue.push_back([run, start]() {
        // Only a clear is worth finishing for a caller that has gone.
        if (!run->context && !run->evenWithoutCaller) {
            run->finish();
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

// A write that a clearNow() overtook must write nothing more: the clear has already given the setting back.
// A clear it overtook answers as that clear did; a set or reapply has failed. The answer comes on a later
// turn, since this may run inside clearNow(), whose caller is ending.
bool RestoringSystemProxy::cancelled(const std::shared_ptr<Run> &run) {
    if (run->generation == m_generation)
        return false;
    if (m_writeRun == run)
        m_writeRun.reset();
    QTimer::singleShot(0, m_worker.get(), [this, run]() {
        run->answer(run->isClear && m_clearNowResult
                        ? *m_clearNowResult
                        : PlatformResult::failure(QStringLiteral("cancelled by a clear")));
    });
    return true;
}

// A set or a reapply takes the backends it writes, or is answered with why there are none.
bool RestoringSystemProxy::beginWrite(const std::shared_ptr<Run> &run) {
    if (cancelled(run))
        return false;
    QString error;
    run->backends = backends(error);
    if (run->backends.empty()) {
        run->answer(PlatformResult::failure(error));
        return false;
    }
    m_writeRun = run;
    return true;
}

void RestoringSystemProxy::set(const QString &host, quint16 port, QObject *context, Done done) {
    auto queued = enqueue(context, Kind::Write, [this](std::shared_ptr<Run> run) {
        if (beginWrite(run))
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
                      if (cancelled(run))
                          return;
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
    // A crash may have left the client's setting on the port it used then, which this set may not use.
    const quint16 leftPort = m_clientPort.load();
    for (const auto &backend : run->backends) {
        const QJsonObject setting = run->found.value(backend->name()).toObject();
        const SystemProxyState state = backend->stateOf(setting);
        // The logon repair switches the crashed client's proxy off and leaves its address: still the
        // earlier saved one is the user's.
        const bool here = pointsAt(state, run->host, run->port);
        const bool ours = here || isOursAt(state, leftPort);
        // A move off 10808 happens because another program holds it: without the copy a crash saved,
        // 127.0.0.1:10808 is that program's setting, which is the user's.
        const bool othersPort = !here && leftPort == kClientPort && run->port != kClientPort;
        if (ours && (keep.contains(backend->name()) || (state.enabled && !othersPort)))
            continue;
        keep.insert(backend->name(), setting);
    }
    run->users = usersOf(run->backends, keep, run->found);
    if (!keep.isEmpty() && keep != earlier) {
        const PlatformResult saved = m_saved.save(keep);
        if (!saved.ok) {
            run->answer(PlatformResult::failure(QStringLiteral("cannot save the current proxy setting (") +
                                                saved.error +
                                                QStringLiteral("); the proxy setting was left as it is")));
            return;
        }
    }
    // Recorded before the setting names the port, so that whatever finds it after a crash knows it; a port
    // that cannot be recorded is not set.
    if (run->host == kClientHost && run->port != leftPort) {
        const PlatformResult recorded = m_clientPort.save(run->port);
        if (!recorded.ok) {
            run->answer(PlatformResult::failure(QStringLiteral("cannot record the client's port (") +
                                                recorded.error +
                                                QStringLiteral("); the proxy setting was left as it is")));
            return;
        }
    }
    setNext(run, 0);
}

// In order; the first failure is the answer, so a failure is never hidden by a later success.
void RestoringSystemProxy::setNext(std::shared_ptr<Run> run, size_t index) {
    if (cancelled(run))
        return;
    if (index == run->backends.size()) {
        run->answer(PlatformResult::success());
        return;
    }
    // No one would be left to clear what this sets.
    if (!run->context) {
        run->answer(PlatformResult::failure(QStringLiteral("given up")));
        return;
    }
    run->started << run->backends[index]->name();
    const auto &backend = run->backends[index];
    backend->set(run->host, run->port, run->users.value(backend->name()).toObject(), m_worker.get(),
                 [this, run, index](const PlatformResult &result) {
                     if (!result.ok) {
                         run->answer(result);
                         return;
                     }
                     setNext(run, index + 1);
                 });
}

void RestoringSystemProxy::clear(QObject *context, Done done) {
    auto queued = enqueue(context, Kind::Write, [this](std::shared_ptr<Run> run) { startClear(run); });
    queued->evenWithoutCaller = true;
    queued->isClear = true;
    queued->done = std::move(done);
}

// Past the queue: an operation under way is not waited for, since its answers would need the event loop;
// it is cancelled, and what it has begun to change is this clear's to give back. Commands run to their end
// before they return, so every backend answers within the call.
PlatformResult RestoringSystemProxy::clearNow() {
    // Every write started or queued before now stops; only the next set() or reapply() writes again.
    ++m_generation;
    if (m_writeRun) {
        m_claimed = m_writeRun->started;
        m_writeRun.reset();
    }
    auto run = std::make_shared<Run>();
    run->context = m_worker.get();
    run->evenWithoutCaller = true;
    run->isClear = true;
    run->generation = m_generation;
    auto answer = std::make_shared<std::optional<PlatformResult>>();
    run->done = [answer](const PlatformResult &result) { *answer = result; };
    CommandRunner::setSynchronous(true);
    m_clearingNow = true;
    finishPendingCommands();
    startClear(run);
    m_clearingNow = false;
    CommandRunner::setSynchronous(false);
    m_claimed.clear();
    m_writeRun.reset();
    m_clearNowResult =
        answer->value_or(PlatformResult::failure(QStringLiteral("the proxy setting did not answer in time")));
    return *m_clearNowResult;
}

// A command of the write under way is still running: it lands now, so that it never lands after the clear
// has written. Its answer finds the write cancelled.
void RestoringSystemProxy::finishPendingCommands() {
    const auto running = m_worker->findChildren<QProcess *>(Qt::FindDirectChildrenOnly);
    for (QProcess *process : running)
        CommandRunner::finishIfSynchronous(process);
}

void RestoringSystemProxy::startClear(std::shared_ptr<Run> run) {
    if (cancelled(run))
        return;
    QString error;
    run->backends = backends(error);
    if (run->backends.empty()) {
        run->answer(PlatformResult::failure(error));
        return;
    }
    m_writeRun = run;
    run->saved = m_saved.load();
    run->kept = run->saved.value_or(QJsonObject());
    clearNext(run, 0);
}

// Every backend is cleared even when an earlier one failed: each one left pointing at a dead port is a
// user without internet.
void RestoringSystemProxy::clearNext(std::shared_ptr<Run> run, size_t index) {
    if (cancelled(run))
        return;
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
    const QJsonValue section = run->kept.value(backend->name());
    if (section.isUndefined()) {
        switchOffIfOurs(run, backend, next);
        return;
    }
    if (!section.isObject() || !backend->stateOf(section.toObject()).known) {
        logSection(backend->name(), QStringLiteral("⚠️ saved copy is damaged and dropped"));
        run->kept.remove(backend->name());
        switchOffIfOurs(run, backend, next);
        return;
    }
    restoreIfOurs(run, backend, section.toObject(), next);
}

// The client's own setting, also switched off (the logon repair leaves the address): nobody has chosen
// anything since. Automatic settings are never the client's.
bool RestoringSystemProxy::isOurs(const SystemProxyState &state) const {
    return isOursAt(state, m_clientPort.load());
}

// 127.0.0.1 on another port than the client's may be another program's own proxy (one that holds 10808
// while the client has moved away from it).
bool RestoringSystemProxy::isOursAt(const SystemProxyState &state, quint16 clientPort) const {
    return state.known && !state.automatic &&
           (pointsAt(state, kClientHost, clientPort) ||
            (!m_ourHost.isEmpty() && pointsAt(state, m_ourHost, m_ourPort)));
}

// A saved copy goes back only over the client's own setting, whole or part-written: a crash may have left the
// file behind for months, and what the user set since is newer than it.
void RestoringSystemProxy::restoreIfOurs(std::shared_ptr<Run> run,
                                         const std::shared_ptr<ProxyBackend> &backend,
                                         const QJsonObject &section, Done next) {
    backend->read(m_worker.get(), [this, run, backend, section, next](const PlatformResult &result,
                                                                      const QJsonObject &setting) {
        if (cancelled(run))
            return;
        const QString name = backend->name();
        if (!result.ok) {
            // Whose setting it is cannot be told: nothing is written and the copy waits for the next clear.
            logSection(name, QStringLiteral("❌ cannot be read; left as it is, saved copy kept"));
            next(result);
            return;
        }
        const SystemProxyState now = backend->stateOf(setting);
        // Without a set of this process, a cut-off write was one of the client's port on record.
        const bool setHere = !m_ourHost.isEmpty();
        if (!isOurs(now) && !m_claimed.contains(name) &&
            !backend->mixesSavedAndOurs(setting, section, setHere ? m_ourHost : kClientHost,
                                        setHere ? m_ourPort : m_clientPort.load())) {
            logSection(name,
                       QStringLiteral("⚠️ changed since it was saved (now %1); left as it is, saved copy "
                                      "dropped")
                           .arg(describe(now)));
            run->kept.remove(name);
            next(PlatformResult::success());
            return;
        }
        run->started << name;
        backend->restore(section, m_worker.get(),
                         [run, name, section, backend, next](const PlatformResult &r) {
                             if (r.ok) {
                                 logSection(name, QStringLiteral("✅ the user's own setting is back (%1)")
                                                      .arg(describe(backend->stateOf(section))));
                                 run->kept.remove(name);
                             } else {
                                 logSection(name, QStringLiteral("❌ ") + r.error);
                             }
                             next(r);
                         });
    });
}

// With nothing saved, a clear (the window closing without a connect, say) must not take away a proxy
// the user set up: only the client's own setting that is on, or one that cannot be read, is switched off.
void RestoringSystemProxy::switchOffIfOurs(std::shared_ptr<Run> run,
                                           const std::shared_ptr<ProxyBackend> &backend, Done next) {
    backend->read(
        m_worker.get(), [this, run, backend, next](const PlatformResult &result, const QJsonObject &setting) {
            if (cancelled(run))
                return;
            const QString name = backend->name();
            const SystemProxyState state = result.ok ? backend->stateOf(setting) : SystemProxyState{};
            if (state.known && !(state.enabled && isOurs(state)) && !m_claimed.contains(name)) {
                logSection(name, QStringLiteral("not the client's (%1); left as it is").arg(describe(state)));
                next(PlatformResult::success());
                return;
            }
            run->started << name;
            backend->switchOff(m_worker.get(), [name, next](const PlatformResult &r) {
                logSection(name, r.ok ? QStringLiteral("✅ the client's setting is off")
                                      : QStringLiteral("❌ ") + r.error);
                next(r);
            });
        });
}

// Sections that failed stay for the next clear; the file goes once none is left. A section of no backend
// in use stays too, unless no backend of it can ever come (a dial-up/VPN entry that was deleted).
void RestoringSystemProxy::finishClear(std::shared_ptr<Run> run) {
    if (backendsAreComplete()) {
        for (const QString &name : run->kept.keys()) {
            const bool inUse = std::any_of(run->backends.begin(), run->backends.end(),
                                           [&name](const auto &backend) { return backend->name() == name; });
            if (!inUse) {
                logSection(name, QStringLiteral("⚠️ no longer exists; saved copy dropped"));
                run->kept.remove(name);
            }
        }
    }
    // A damaged file counts as no file and goes too.
    if (!run->saved || run->kept != *run->saved) {
        const PlatformResult written = run->kept.isEmpty() ? m_saved.remove() : m_saved.save(run->kept);
        if (!written.ok)
            DebugLog::write(QStringLiteral("⚠️ ") + written.error);
    }
    run->answer(run->failure.value_or(PlatformResult::success()));
}

void RestoringSystemProxy::current(QObject *context, StateDone done) {
    auto queued = enqueue(context, Kind::Read, [this](std::shared_ptr<Run> run) {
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
        // A read that clearNow() finished waiting for its commands answers on a later turn, not into the
        // caller that is ending.
        if (m_clearingNow)
            QTimer::singleShot(0, m_worker.get(), [run, answer]() { run->answer(answer); });
        else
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
    auto queued = enqueue(context, Kind::Read, [this](std::shared_ptr<Run> run) {
        QString error;
        run->backends = backends(error);
        readCurrent(run, 0);
    });
    queued->statesDone = std::move(done);
}

// Straight to the writes: what each backend holds now is another program's, and the saved file keeps the
// user's own.
void RestoringSystemProxy::reapply(const QString &host, quint16 port, QObject *context, Done done) {
    auto queued = enqueue(context, Kind::Write, [this](std::shared_ptr<Run> run) {
        if (!beginWrite(run))
            return;
        run->users = usersOf(run->backends, m_saved.load().value_or(QJsonObject()), QJsonObject());
        setNext(run, 0);
    });
    queued->done = std::move(done);
    queued->host = host;
    queued->port = port;
    m_ourHost = host;
    m_ourPort = port;
}
