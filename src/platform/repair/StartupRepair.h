#pragma once

#include "platform/PlatformResult.h"

#include <QString>

#include <memory>

// The logon script that switches the system proxy off, for a machine that was shut down while connected.
class StartupRepair {
public:
    virtual ~StartupRepair() = default;

    // The folder whose programs run at logon.
    virtual QString folder() const = 0;
    virtual QString scriptPath() const = 0;
    virtual QByteArray content() const = 0;
    // Whether a file is there at all, whatever it holds.
    virtual bool exists() const = 0;
    // Whether the script holds exactly content(): one of an earlier build or of another install folder
    // repairs the wrong way or runs the wrong program.
    virtual bool isCurrent() const = 0;
    // Creates or replaces the script with exactly content().
    virtual PlatformResult write() = 0;

    static std::unique_ptr<StartupRepair> create();
};
