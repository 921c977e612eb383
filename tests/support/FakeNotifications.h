#pragma once

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// The desktop's notification server, where a StatusNotifier item's passing messages go. Export it with
// ExportAllSlots at "/org/freedesktop/Notifications" under "org.freedesktop.Notifications"; like the
// watcher it lives in a thread of its own.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // "summary|body" of each message, in order.
    QStringList shown() const {
        QMutexLocker lock(&m_mutex);
        return m_shown;
    }

public slots:
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &, int) {
        QMutexLocker lock(&m_mutex);
        m_shown << summary + u'|' + body;
        return uint(m_shown.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    void CloseNotification(uint) {}

private:
    mutable QMutex m_mutex;
    QStringList m_shown;
};
