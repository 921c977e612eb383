#pragma once

#include "platform/launch/LaunchAtLogin.h"

// The client's own XDG autostart entry ("norvel.desktop" in the user's autostart folder), listed among the
// desktop's start-up programs so that the user can also switch it off there. Apart from the logon repair's
// entry, which has a file of its own.
class LaunchAtLoginLinux : public LaunchAtLogin {
public:
    static inline const QString kFileName = QStringLiteral("norvel.desktop");

    // `folder` is the autostart folder, `clientPath` the program the entry starts.
    LaunchAtLoginLinux(QString folder, QString clientPath);

    QString entryPath() const;
    // The entry as this client writes it.
    QByteArray content() const;

    bool isEnabled() const override;
    PlatformResult enable() override;
    PlatformResult disable() override;
    PlatformResult followClient() override;

private:
    QString m_folder;
    QString m_clientPath;
};
