#pragma once

#include <QDBusArgument>
#include <QDBusMessage>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariant>

// A panel's side of the StatusNotifier protocol: it says a host is there and takes the items' names. Export
// it with ExportAllSlots | ExportAllProperties at "/StatusNotifierWatcher" under
// "org.kde.StatusNotifierWatcher". In the client's own process it must live in a thread of its own, since Qt
// asks it with blocking calls from the main thread; it sends no signals, which Qt would relay through an
// object made in the wrong thread.
class FakeStatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const {
        QMutexLocker lock(&m_mutex);
        return m_items;
    }

    // An item's ToolTip property, "(sa(iiay)ss)": icon name, pixmaps, title, description; the title.
    static QString toolTipTitle(const QVariant &value) {
        const auto arg = value.value<QDBusArgument>();
        QString icon, title, description;
        arg.beginStructure();
        arg >> icon;
        arg.beginArray();
        while (!arg.atEnd()) {
            int width = 0, height = 0;
            QByteArray data;
            arg.beginStructure();
            arg >> width >> height >> data;
            arg.endStructure();
        }
        arg.endArray();
        arg >> title >> description;
        arg.endStructure();
        return title;
    }

public slots:
    void RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message) {
        // An item may give its object path instead of its name; the sender is the name then.
        const QString name = service.startsWith(u'/') ? message.service() : service;
        QMutexLocker lock(&m_mutex);
        m_items << name;
    }
    void RegisterStatusNotifierHost(const QString &) {}

private:
    mutable QMutex m_mutex;
    QStringList m_items;
};
