#pragma once

#include "ui/screens/tray/TrayIcon.h"

#include <QMap>
#include <QPair>
#include <QStringList>

// Records what the tray controller shows; a test plays the user through activate() and trigger().
class FakeTrayIcon : public TrayIcon {
public:
    void show() override { shown = true; }
    void setLook(Look l) override { look = l; }
    void setToolTip(const QString &text) override { toolTip = text; }
    void setItem(Item item, const QString &text, bool enabled) override { items[item] = {text, enabled}; }
    void showMessage(const QString &title, const QString &text) override { messages << title + u'|' + text; }

    QString text(Item item) const { return items.value(item).first; }
    bool enabled(Item item) const { return items.value(item).second; }
    void activate() { emit activated(); }
    void trigger(Item item) { emit triggered(item); }

    bool shown = false;
    Look look = Look::Disconnected;
    QString toolTip;
    QMap<Item, QPair<QString, bool>> items;
    QStringList messages;
};
