#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class ProxySettingWatch;
class SystemProxy;

// While connected: notices when the system proxy stops pointing at the client because another program
// changed it, and says so once per change. It never sets anything itself.
class ProxyGuard : public QObject {
    Q_OBJECT
public:
    // One change of a setting arrives as several notifications (one per key); they are read once.
    static constexpr int kSettleMs = 200;

    // Watches from now until destroyed; `proxy` and `watch` must outlive the guard.
    ProxyGuard(SystemProxy &proxy, ProxySettingWatch &watch, QString host, quint16 port, QObject *parent);
    ~ProxyGuard() override;

signals:
    void changedElsewhere();

private:
    void check();

    SystemProxy &m_proxy;
    ProxySettingWatch &m_watch;
    QString m_host;
    quint16 m_port;
    QTimer m_settle;
    // The foreign setting last told of; the same one is not told again.
    QString m_told;
};
