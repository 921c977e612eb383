#include "platform/StartupRepairFile.h"

#include <QStandardPaths>

// An XDG autostart entry that switches the GNOME and KDE proxy off at every login; a tool that is not
// installed is skipped.
std::unique_ptr<StartupRepair> StartupRepair::create() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/autostart");
    return std::make_unique<StartupRepairFile>(
        folder, folder + QStringLiteral("/norvel-proxy-off.desktop"),
        QByteArrayLiteral(
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=开机自动清除代理\n"
            "NoDisplay=true\n"
            "X-GNOME-Autostart-enabled=true\n"
            "Exec=sh -c \"gsettings set org.gnome.system.proxy mode none 2>/dev/null; "
            "kwriteconfig6 --file kioslaverc --group 'Proxy Settings' --key ProxyType 0 2>/dev/null; "
            "kwriteconfig5 --file kioslaverc --group 'Proxy Settings' --key ProxyType 0 2>/dev/null; "
            "true\"\n"),
        StartupRepairFile::Folder::Create);
}
