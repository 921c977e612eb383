#pragma once

#include "DemoApi.h"
#include "DemoDatabase.h"
#include "LineCore.h"
#include "ServiceOptions.h"

#include <QHttpServer>
#include <QObject>

class QHttpServerRequest;
class QHttpServerResponse;

// The demo service: the API under /ssr, the payment pages, the few static files of the demo build, and
// the line core. Listens on 127.0.0.1 only.
class DemoService : public QObject {
    Q_OBJECT
public:
    explicit DemoService(const ServiceOptions &options, QObject *parent = nullptr);
    ~DemoService() override;

    // Opens the database (and seeds it on first use); a file in the user's data directory by default.
    bool open(QString *error);
    // Returns the port it listens on, or 0.
    quint16 listen(QString *error);
    // Starts the core that serves the lines, unless the options say not to.
    bool startLineCore(QString *error);

    quint16 port() const { return m_port; }
    QString databasePath() const { return m_databasePath; }
    DemoApi &api() { return m_api; }
    LineCore &lineCore() { return m_lineCore; }
    static QString defaultDatabasePath();

signals:
    void consoleLine(const QString &line);

private:
    QHttpServerResponse handleApi(const QHttpServerRequest &request);
    QHttpServerResponse handlePayment(const QString &orderNo, const QHttpServerRequest &request);
    void addRoutes();

    ServiceOptions m_options;
    DemoDatabase m_db;
    DemoApi m_api;
    QHttpServer m_server;
    LineCore m_lineCore;
    quint16 m_port = 0;
    QString m_databasePath;
};
