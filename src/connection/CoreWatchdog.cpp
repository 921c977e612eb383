#include "connection/CoreWatchdog.h"

#include "connection/CoreProbe.h"

#include "core/common/DebugLog.h"

CoreWatchdog::CoreWatchdog(quint16 port, Timing timing, QObject *parent)
    : QObject(parent), m_port(port), m_timing(timing) {
    // Seconds are precise enough, and the system may then bundle the wake-up with others.
    m_interval.setTimerType(m_timing.intervalMs >= 1000 ? Qt::VeryCoarseTimer : Qt::CoarseTimer);
    m_interval.setSingleShot(true);
    connect(&m_interval, &QTimer::timeout, this, &CoreWatchdog::probe);
}

void CoreWatchdog::start() {
    m_interval.start(m_timing.intervalMs);
}

void CoreWatchdog::probeNow() {
    if (m_reported || m_probe)
        return;
    probe();
}

// Probes start at a steady interval, so that a hung core is found within interval x failures plus one
// interval; one still waiting for its answer is not joined by another.
void CoreWatchdog::probe() {
    m_interval.start(m_timing.intervalMs);
    if (m_probe)
        return;
    m_probe = new CoreProbe(m_port, m_timing.timeoutMs, this,
                            [this](bool alive, const QString &why) { answered(alive, why); });
}

void CoreWatchdog::answered(bool alive, const QString &why) {
    if (alive) {
        m_failures = 0;
    } else {
        ++m_failures;
        DebugLog::write(QStringLiteral("⚠️ xray did not answer on 127.0.0.1:%1 (%2 of %3): %4")
                            .arg(m_port)
                            .arg(m_failures)
                            .arg(m_timing.failuresInARow)
                            .arg(why));
        if (m_failures >= m_timing.failuresInARow) {
            m_reported = true;
            m_interval.stop();
            emit unresponsive(why);
        }
    }
}
