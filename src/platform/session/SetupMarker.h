#pragma once

#include "platform/PlatformResult.h"

#include <QString>

// A fixed, well-known name by which the installer and the uninstaller find a running client of this logon
// session before they replace or remove its files. The client's own lock cannot serve: its name carries a
// hash of the user's home folder that a setup program cannot work out. Only the client with a window holds
// it; nothing but setup programs looks at it.
class SetupMarker {
public:
    // A named mutex in the logon session's namespace on Windows.
    static inline const QString kName = QStringLiteral("Local\\Norvel加速器");

    // Held until the process ends. Elsewhere there is no setup program to tell, and this does nothing.
    static PlatformResult hold();
};
