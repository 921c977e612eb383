#pragma once

#include <QString>
#include <QWidget>

class LaunchAtLogin;
class PlatformServices;
class SwitchButton;

// "设置": whether the system starts the client at logon, and whether that start connects by itself. The
// first switch shows the logon entry as the system has it when the screen opens, whoever changed it.
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    static inline const QString kRoute = QStringLiteral("/settings");
    static inline const QString kTitle = QStringLiteral("设置");
    static inline const QString kAutoStartText = QStringLiteral("开机自动启动");
    static inline const QString kAutoConnectText = QStringLiteral("启动后自动连接");
    static inline const QString kAutoConnectNeedsAutoStart = QStringLiteral("开启开机自动启动后可用");
    static inline const QString kEnableFailedToast = QStringLiteral("开启开机自动启动失败，请稍后重试");
    static inline const QString kDisableFailedToast = QStringLiteral("关闭开机自动启动失败，请稍后重试");

    explicit SettingsPage(PlatformServices &platform, QWidget *parent = nullptr);

    SwitchButton *autoStartSwitch() const { return m_autoStart; }
    SwitchButton *autoConnectSwitch() const { return m_autoConnect; }

private:
    void readSettings();
    void setAutoStart(bool on);
    void setAutoConnect(bool on);
    // The second switch only has an effect on a start at logon.
    void followAutoStart();
    // Sets what a switch shows without taking it for the user's change.
    void showState(SwitchButton *control, bool on);

    LaunchAtLogin *m_launch;
    SwitchButton *m_autoStart;
    SwitchButton *m_autoConnect;
    bool m_showing = false;
    bool m_autoConnectChanged = false;
};
