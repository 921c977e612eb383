#pragma once

#include "connection/AutoConnect.h"
#include "connection/MyHomePageState.h"
#include "ui/screens/tray/TrayIcon.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// Keeps the tray icon in step with the connection of the shown home screen, and turns its menu into the
// window's and the power button's actions.
class TrayController : public QObject {
    Q_OBJECT
public:
    static inline const QString kAppName = QStringLiteral("Norvel加速器");
    static inline const QString kDisconnectedTip = QStringLiteral("Norvel加速器 - 未连接");
    static inline const QString kConnectedTip = QStringLiteral("Norvel加速器 - 已连接：");
    static inline const QString kConnectText = QStringLiteral("连接");
    static inline const QString kDisconnectText = QStringLiteral("断开");
    static inline const QString kShowWindowText = QStringLiteral("显示主窗口");
    static inline const QString kQuitText = QStringLiteral("退出");

    // What the controller needs of the main window.
    struct Window {
        std::function<void()> bringToFront;
        // The window's own close request, with its confirm and clean-up.
        std::function<void()> requestClose;
        // Whether the user can see the window now: shown, not minimised and active.
        std::function<bool()> isSeen;
    };

    TrayController(TrayIcon &icon, Window window, QObject *parent = nullptr);

    // The connection of the home screen now shown, or nullptr while there is none.
    void setState(MyHomePageState *state);
    MyHomePageState *state() const { return m_state; }
    // The start at logon's own connect: its notices reach the user here, and a failure of that connect is
    // told by it alone.
    void setAutoConnect(AutoConnect *autoConnect);
    // Something no press of the user led to: in the window while the user looks at it, else from the icon.
    void tell(const QString &text);

private:
    void refresh();
    void readRegion();
    void onTriggered(TrayIcon::Item item);
    void onFailure(const QString &toast);

    TrayIcon &m_icon;
    Window m_window;
    QPointer<MyHomePageState> m_state;
    QPointer<AutoConnect> m_autoConnect;
    bool m_shownConnected = false;
    // "line name-region" of the stored line, read when the connection came up.
    QString m_region;
};
