#pragma once

#include "platform/PlatformResult.h"

#include <QString>

#include <memory>

// The system starting the client at the user's logon, in its start-up mode (kOption): a per-user entry of
// the client's own that the user switches on and off in the settings.
class LaunchAtLogin {
public:
    // What the system adds to the client's command line.
    static inline const QString kOption = QStringLiteral("--autostart");
    // The entry's name where the system shows one.
    static inline const QString kEntryName = QStringLiteral("Norvel加速器");

    virtual ~LaunchAtLogin() = default;

    // Whether the system starts the client at the next logon as things stand: the entry is there and
    // nothing (another program, the desktop's own list of start-up programs) has switched it off.
    virtual bool isEnabled() const = 0;
    // Creates or replaces the entry for this client, switched on.
    virtual PlatformResult enable() = 0;
    // Removes the entry; an entry that is not there is no failure.
    virtual PlatformResult disable() = 0;
    // At every start: an entry that names another copy of the client (this one was moved) is written
    // again for this one. Nothing happens without an entry.
    virtual PlatformResult followClient() = 0;

    static std::unique_ptr<LaunchAtLogin> create();
};
