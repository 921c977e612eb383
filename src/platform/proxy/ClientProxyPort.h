#pragma once

#include "platform/PlatformResult.h"
#include "platform/proxy/SavedProxySetting.h"

#include <QString>

// The local port of the client's own proxy setting: 10808, or the port the client moved to because another
// program holds 10808. Kept in a per-user file beside the saved proxy setting, so that whatever recognises
// the client's setting (also another process: the start after a crash, --restore-proxy, the logon repair)
// takes this port for the client's and 10808 then for another program's, and so that the next connects use
// it again.
class ClientProxyPort {
public:
    static constexpr quint16 kDefault = 10808;
    static constexpr quint16 kFirstAlternative = 10809;
    static constexpr quint16 kLastAlternative = 10899;

    explicit ClientProxyPort(const QString &path);

    // Beside the saved proxy setting at `savedSettingPath`.
    static QString besideSavedSetting(const QString &savedSettingPath);

    // kDefault when there is no file, or it is damaged or names a port outside the alternatives.
    quint16 load() const;
    // kDefault removes the file. Whole or not at all, owner-only, never through a planted link.
    PlatformResult save(quint16 port) const;

private:
    SavedProxySetting m_file;
};
