#pragma once

#include "ApiRequest.h"
#include "CoreConfigBuilder.h"
#include "ServiceOptions.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QVariantMap>

class DemoDatabase;

// Every endpoint of the service API. Replies are always the envelope {"statusCode", "statusText", "data"}.
class DemoApi : public QObject {
    Q_OBJECT
public:
    DemoApi(DemoDatabase &db, const ServiceOptions &options, QObject *parent = nullptr);

    // Where this service is reached, e.g. http://127.0.0.1:18199; payment addresses start with it.
    void setBaseUrl(const QString &baseUrl);
    QString baseUrl() const { return m_baseUrl; }

    QJsonObject handle(const ApiRequest &request);

    // The payment page's side: an order with its goods and account, and what its two buttons do.
    QVariantMap order(const QString &orderNo);
    struct PaymentOutcome {
        bool ok = false;
        QString message;
    };
    PaymentOutcome payOrder(const QString &orderNo);
    PaymentOutcome cancelOrder(const QString &orderNo);

    // Lines that are in service, for the line core.
    QList<CoreConfigBuilder::LineEndpoint> activeLines();
    bool setActiveLinePorts(const QList<quint16> &ports);

signals:
    // Lines for the operator's console, such as the sign-up code that would have been mailed.
    void consoleLine(const QString &line);

private:
    struct Call;
    enum class Access { Public, User, Admin };
    using Handler = QJsonObject (DemoApi::*)(const Call &);
    struct Route {
        QByteArray method;
        QStringList pattern;
        Access access;
        Handler handler;
    };

    QJsonObject login(const Call &call);
    QJsonObject registerEmail(const Call &call);
    QJsonObject registerUser(const Call &call);
    QJsonObject resetPassword(const Call &call);
    QJsonObject findByEmail(const Call &call);
    QJsonObject topUp(const Call &call);
    QJsonObject dueDateTime(const Call &call);
    QJsonObject getTraffic(const Call &call);
    QJsonObject getResetLlAmount(const Call &call);
    QJsonObject v2rayConfig(const Call &call);
    QJsonObject appVersion(const Call &call);
    QJsonObject lines(const Call &call);
    QJsonObject goodList(const Call &call);
    QJsonObject recharge(const Call &call);
    QJsonObject myCouponList(const Call &call);
    QJsonObject inviteInfo(const Call &call);
    QJsonObject myUrl(const Call &call);
    QJsonObject myInvites(const Call &call);

    QJsonObject issueToken(qint64 userId);
    void rollTrafficPeriod(const QVariantMap &user);

    DemoDatabase &m_db;
    ServiceOptions m_options;
    QString m_baseUrl;
    QList<Route> m_routes;
};
