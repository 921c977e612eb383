#pragma once

#include "platform/proxy/ClientProxyPort.h"
#include "platform/proxy/ProxyBackend.h"
#include "platform/proxy/SavedProxySetting.h"
#include "platform/proxy/SystemProxy.h"

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A system proxy that gives the user's own setting back: before the first set it saves what each backend
// holds, and a clear writes a saved section back only while that backend still holds the client's own
// setting; one the user (or another program) has changed since is left as it is and its saved copy is
// dropped. With nothing saved, a clear switches off only the client's own setting. Every clear writes one
// log line per backend. The saved file goes once no section is left in it. The operating system's class
// says which backends are in use. clearNow() stops every write (set, reapply, clear) started or queued
// before it and finishes the clear itself; a backend such a write began to change counts as the client's
// own, and so does one whose parts hold only the saved setting and the client's (a write cut off part way,
// also by the end of an earlier process).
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
    bool writing() const override { return m_writesUnderWay > 0; }
    // Kept beside the saved setting; a set on the client's host records its port there first.
    quint16 clientPort() const override { return m_clientPort.load(); }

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

    enum class Kind { Read, Write };
    std::shared_ptr<Run> enqueue(QObject *context, Kind kind,
                                 std::function<void(std::shared_ptr<Run>)> start);
    void startNext();
    bool cancelled(const std::shared_ptr<Run> &run);
    bool beginWrite(const std::shared_ptr<Run> &run);
    void finishPendingCommands();

    void readBeforeSet(std::shared_ptr<Run> run, size_t index);
    void saveBeforeSet(std::shared_ptr<Run> run);
    void setNext(std::shared_ptr<Run> run, size_t index);
    void startClear(std::shared_ptr<Run> run);
    void clearNext(std::shared_ptr<Run> run, size_t index);
    void restoreIfOurs(std::shared_ptr<Run> run, const std::shared_ptr<ProxyBackend> &backend,
                       const QJsonObject &section, Done next);
    void switchOffIfOurs(std::shared_ptr<Run> run, const std::shared_ptr<ProxyBackend> &backend, Done next);
    bool isOurs(const SystemProxyState &state) const;
    bool isOursAt(const SystemProxyState &state, quint16 clientPort) const;
    void finishClear(std::shared_ptr<Run> run);
    void readCurrent(std::shared_ptr<Run> run, size_t index);

    SavedProxySetting m_saved;
    ClientProxyPort m_clientPort;
    // The address of the last set of this process, besides the client's port: a setting that points
    // elsewhere is the user's own or another program's.
    QString m_ourHost;
    quint16 m_ourPort = 0;
    std::unique_ptr<QObject> m_worker;
    std::deque<std::function<void()>> m_queue;
    bool m_busy = false;
    // Sets, reapplies and clears that have not answered yet, queued or under way.
    int m_writesUnderWay = 0;
    // A clearNow() raises it: a write started before it stops at its next step.
    quint64 m_generation = 0;
    bool m_clearingNow = false;
    // What the last clearNow() answered: the answer of every clear it overtook.
    std::optional<PlatformResult> m_clearNowResult;
    // The write under way, if any: a backend it has started to change may hold part of the client's setting.
    std::shared_ptr<Run> m_writeRun;
    // Backends a write that a clearNow() cancelled had started to change: their copy is restored even when
    // they show neither the client's setting nor a mixture with it.
    QStringList m_claimed;
};
