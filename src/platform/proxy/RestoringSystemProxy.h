#pragma once

#include "platform/proxy/ProxyBackend.h"
#include "platform/proxy/SavedProxySetting.h"
#include "platform/proxy/SystemProxy.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// A system proxy that gives the user's own setting back: before the first set it saves what each backend
// holds, and a clear writes a saved section back only while that backend still holds the client's own
// setting; one the user (or another program) has changed since is left as it is and its saved copy is
// dropped. With nothing saved, a clear switches off only the client's own setting. Every clear writes one
// log line per backend. The saved file goes once no section is left in it. The operating system's class
// says which backends are in use. clearNow() stops every set started or queued before it; a backend such a
// set began to write counts as the client's own.
class RestoringSystemProxy : public SystemProxy {
public:
    using Backends = std::vector<std::shared_ptr<ProxyBackend>>;

    explicit RestoringSystemProxy(QString savedPath);
    ~RestoringSystemProxy() override;

    void set(const QString &host, quint16 port, QObject *context, Done done) override;
    void clear(QObject *context, Done done) override;
    PlatformResult clearNow() override;
    // The first backend whose proxy is switched on, else the first that could be read.
    void current(QObject *context, StateDone done) override;
    void states(QObject *context, StatesDone done) override;
    void reapply(const QString &host, quint16 port, QObject *context, Done done) override;

    const SavedProxySetting &saved() const { return m_saved; }

protected:
    // The backends to use for this call, in order; none (with `error` filled) when there is nothing to
    // write. Asked on every call, since the desktop is found from the environment.
    virtual Backends backends(QString &error) = 0;
    // Whether the last backends() named every place that can hold a setting, so that a saved section of
    // none of them can never be written back. Where the desktop decides, another session may use it.
    virtual bool backendsAreComplete() const { return false; }

private:
    struct Run;

    std::shared_ptr<Run> enqueue(QObject *context, std::function<void(std::shared_ptr<Run>)> start);
    void startNext();
    bool cancelled(const std::shared_ptr<Run> &run);
    void finishSet(const std::shared_ptr<Run> &run, const PlatformResult &result);

    void readBeforeSet(std::shared_ptr<Run> run, size_t index);
    void saveBeforeSet(std::shared_ptr<Run> run);
    void setNext(std::shared_ptr<Run> run, size_t index);
    void startClear(std::shared_ptr<Run> run);
    void clearNext(std::shared_ptr<Run> run, size_t index);
    void restoreIfOurs(std::shared_ptr<Run> run, const std::shared_ptr<ProxyBackend> &backend,
                       const QJsonObject &section, Done next);
    void switchOffIfOurs(const std::shared_ptr<ProxyBackend> &backend, Done next);
    bool isOurs(const SystemProxyState &state) const;
    void finishClear(std::shared_ptr<Run> run);
    void readCurrent(std::shared_ptr<Run> run, size_t index);

    SavedProxySetting m_saved;
    // The address of the last set: a setting that points elsewhere is the user's own.
    QString m_ourHost = kClientHost;
    quint16 m_ourPort = kClientPort;
    std::unique_ptr<QObject> m_worker;
    std::deque<std::function<void()>> m_queue;
    bool m_busy = false;
    // A clearNow() raises it: a set started before it stops at its next step.
    quint64 m_generation = 0;
    // The set under way, if any: a backend it has started to write may hold the client's setting.
    std::shared_ptr<Run> m_setRun;
    // Backends a set that a clearNow() cancelled had started to write: their copy is restored even when
    // they still show the user's setting, since the write may yet land.
    QStringList m_claimed;
};
