#pragma once

#include "platform/CommandRunner.h"
#include "platform/PlatformResult.h"

#include <QFileInfo>
#include <QString>

#include <functional>
#include <memory>

class CoreProcess;
class QObject;

// Starting the proxy core and ending every core of the user by name.
class CoreProcesses {
public:
    struct Started {
        // Set when the process was created; owned by the caller's context object.
        CoreProcess *process = nullptr;
        QString error;
    };
    using StartDone = std::function<void(const Started &started)>;
    using KillDone = std::function<void(const CommandResult &result)>;

    virtual ~CoreProcesses() = default;

    // The core executable, under the working directory.
    virtual QString executablePath() const = 0;
    // Whether the executable is there; security software may have taken it away since the client started.
    virtual bool executableExists() const { return QFileInfo(executablePath()).isFile(); }
    // Starts the core with "run", "-config", `configPath`, not through a shell. `done` runs once the
    // process exists or could not be created; the process is a child of `context`.
    virtual void start(const QString &configPath, QObject *context, StartDone done) = 0;
    // Ends every core process of the current user, whoever started it.
    virtual void killAll(QObject *context, KillDone done) = 0;

    static std::unique_ptr<CoreProcesses> create();
};
