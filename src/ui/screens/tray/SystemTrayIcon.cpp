/*
 * Implements the tray interface on top of QSystemTrayIcon. The constructor builds the menu once
 * and maps each item to its action, so `setItem` only looks the action up. Menu choices and
 * activations leave as signals, and each look is drawn on first use and then kept.
 */
#include "ui/screens/tray/SystemTrayIcon.h"

#include "ui/screens/tray/TrayArt.h"
#include "ui/screens/tray/TrayStyle.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

using namespace Qt::StringLiterals;

SystemTrayIcon::SystemTrayIcon(QObject *parent)
    : TrayIcon(parent), m_menu(std::make_unique<QMenu>()), m_icon(new QSystemTrayIcon(this)) {
    m_menu->setObjectName(u"trayMenu"_s);
    for (Item item : {Item::Connection, Item::ShowWindow, Item::Quit}) {
        QAction *action = m_menu->addAction(QString());
        connect(action, &QAction::triggered, this, [this, item] { emit triggered(item); });
        m_actions.insert(item, action);
    }
    // Goes in front of the quit action, so the loop must have filled the map first.
    m_menu->insertSeparator(m_actions.value(Item::Quit));
    m_icon->setContextMenu(m_menu.get());
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // The context menu opens by itself; every other activation asks for the window.
        if (reason != QSystemTrayIcon::Context)
            emit activated();
    });
}

SystemTrayIcon::~SystemTrayIcon() {
    // The icon is a child object and outlives the members, so the menu is destroyed before it.
    // Detaching the menu first keeps the icon from holding on to it.
    m_icon->setContextMenu(nullptr);
}

bool SystemTrayIcon::isAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayIcon::setLook(Look look) {
    // `m_look` starts empty, so the first call passes whatever look it brings.
    if (m_look == look)
        return;
    m_look = look;
    if (!m_looks.contains(look))
        m_looks.insert(look, TrayArt::icon(look));
    m_icon->setIcon(m_looks.value(look));
}

void SystemTrayIcon::setToolTip(const QString &text) {
    m_icon->setToolTip(text);
}

void SystemTrayIcon::setItem(Item item, const QString &text, bool enabled) {
    QAction *action = m_actions.value(item);
    action->setText(text);
    action->setEnabled(enabled);
}

void SystemTrayIcon::showMessage(const QString &title, const QString &text) {
    m_icon->showMessage(title, text, m_icon->icon(), TrayStyle::kMessageMs);
}

void SystemTrayIcon::show() {
    m_icon->show();
}
