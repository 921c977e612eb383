#pragma once

#include <QObject>
#include <QString>

// The client's icon in the desktop's notification area, as the tray controller drives it. The real one is
// SystemTrayIcon; tests use a fake.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    enum class Look { Disconnected, Connected };
    enum class Item { Connection, ShowWindow, Quit };

    using QObject::QObject;

    virtual void show() = 0;
    virtual void setLook(Look look) = 0;
    virtual void setToolTip(const QString &text) = 0;
    virtual void setItem(Item item, const QString &text, bool enabled) = 0;
    // A passing notification from the icon.
    virtual void showMessage(const QString &title, const QString &text) = 0;

signals:
    // The icon itself was clicked or otherwise activated.
    void activated();
    void triggered(TrayIcon::Item item);
};
