#pragma once

#include "platform/core/CoreProcesses.h"
#include "platform/fake/FakeCoreProcess.h"

#include <QList>
#include <QPointer>
#include <QStringList>

// Records starts and kills. A start creates a FakeCoreProcess (or fails with startError); a kill by name
// answers with killResult and ends every fake core still running.
class FakeCoreProcesses : public CoreProcesses {
public:
    QString executablePath() const override { return QStringLiteral("./xray-core/xray"); }
    bool executableExists() const override { return !executableMissing; }
    void start(const QString &configPath, QObject *context, StartDone done) override;
    void killAll(QObject *context, KillDone done) override;

    FakeCoreProcess *lastProcess() const { return processes.isEmpty() ? nullptr : processes.last().data(); }

    // The argument lists of every start, in order.
    QList<QStringList> starts;
    int killAllCount = 0;
    QString startError;
    bool executableMissing = false;
    CommandResult killResult = [] {
        CommandResult r;
        r.started = true;
        r.exitCode = 1;
        return r;
    }();
    // Called right after a core was created, before the caller hears of it.
    std::function<void(FakeCoreProcess *)> onStarted;
    QList<QPointer<FakeCoreProcess>> processes;

private:
    qint64 m_nextPid = 4242;
};
