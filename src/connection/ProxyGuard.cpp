/*
 * Compares the system proxy with the client's own host and port after change notifications, and
 * emits changedElsewhere() for a foreign setting not yet told of. The constructor starts the watch
 * and the destructor stops it; in between, the settle timer leads each burst of notifications to
 * check().
 */
#include "connection/ProxyGuard.h"

#include "core/common/DebugLog.h"

#include "platform/proxy/ProxySettingWatch.h"
#include "platform/proxy/SystemProxy.h"

#include <QStringList>

ProxyGuard::ProxyGuard(SystemProxy &proxy, ProxySettingWatch &watch, QString host, quint16 port,
                       QObject *parent)
    : QObject(parent), m_proxy(proxy), m_watch(watch), m_host(std::move(host)), m_port(port) {
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &ProxyGuard::check);
    connect(&m_watch, &ProxySettingWatch::changed, this, [this] {
        // A running timer is not restarted, so a steady stream of notifications cannot put the
        // reading off: those at 0, 50 and 150 ms share one check at about 200 ms.
        if (!m_settle.isActive())
            m_settle.start(kSettleMs);
    });
    m_watch.start();
}

ProxyGuard::~ProxyGuard() {
    m_watch.stop();
}

void ProxyGuard::check() {
    m_proxy.states(this, [this](const QList<SystemProxyState> &states) {
        // What cannot be read is no evidence of a change.
        if (states.isEmpty())
            return;
        QStringList foreign;
        for (const SystemProxyState &state : states) {
            if (state.enabled && !state.automatic && state.host == m_host && state.port == m_port)
                continue;
            foreign << QStringLiteral("%1 %2 %3:%4")
                           .arg(state.enabled ? QStringLiteral("on") : QStringLiteral("off"),
                                state.automatic ? QStringLiteral("automatic") : QStringLiteral("manual"),
                                state.host)
                           .arg(state.port);
        }
        if (foreign.isEmpty()) {
            // The setting is the client's again; forgetting the old text lets the same foreign
            // setting be told anew if it returns.
            m_told.clear();
            return;
        }
        const QString now = foreign.join(u'|');
        if (now == m_told)
            return;
        m_told = now;
        DebugLog::write(QStringLiteral("⚠️ another program changed the system proxy: ") + now);
        emit changedElsewhere();
    });
}
