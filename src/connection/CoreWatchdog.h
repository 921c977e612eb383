#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class CoreProbe;

// Probes the core's local inbound at an interval while connected; a core that fails several probes in a
// row hangs and is reported, once.
class CoreWatchdog : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 5000;
    static constexpr int kTimeoutMs = 2000;
    static constexpr int kFailuresInARow = 3;

    struct Timing {
        int intervalMs = kIntervalMs;
        int timeoutMs = kTimeoutMs;
        int failuresInARow = kFailuresInARow;
    };

    CoreWatchdog(quint16 port, Timing timing, QObject *parent);

    // The first probe follows after one interval.
    void start();
    // Probes at once (after a wake from sleep); a probe under way counts for it.
    void probeNow();

signals:
    void unresponsive(const QString &why);

private:
    void probe();
    void answered(bool alive, const QString &why);

    quint16 m_port;
    Timing m_timing;
    QTimer m_interval;
    QPointer<CoreProbe> m_probe;
    int m_failures = 0;
    bool m_reported = false;
};
