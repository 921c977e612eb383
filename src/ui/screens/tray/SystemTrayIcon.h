#pragma once

#include "ui/screens/tray/TrayIcon.h"

#include <QIcon>
#include <QMap>

#include <memory>
#include <optional>

class QAction;
class QMenu;
class QSystemTrayIcon;

// The tray icon on the desktop through QSystemTrayIcon: the notification area on Windows, the
// StatusNotifierItem (or the older embedded tray) on Linux desktops.
class SystemTrayIcon : public TrayIcon {
    Q_OBJECT
public:
    explicit SystemTrayIcon(QObject *parent = nullptr);
    ~SystemTrayIcon() override;

    static bool isAvailable();

    void show() override;
    void setLook(Look look) override;
    void setToolTip(const QString &text) override;
    void setItem(Item item, const QString &text, bool enabled) override;
    void showMessage(const QString &title, const QString &text) override;

    QMenu *menu() const { return m_menu.get(); }
    QSystemTrayIcon *icon() const { return m_icon; }

private:
    // The menu has no parent widget, so it is owned here.
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon *m_icon;
    QMap<Item, QAction *> m_actions;
    QMap<Look, QIcon> m_looks;
    // A panel redraws on every new icon: only a change is sent.
    std::optional<Look> m_look;
};
