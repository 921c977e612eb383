#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class QSqlQuery;

// The service's SQLite database: schema, demo data on first start, and small query helpers.
// Each instance has its own connection, so several services can live in one test process.
class DemoDatabase {
public:
    static inline const QString kDemoUserEmail = QStringLiteral("demo@norvel.example");
    static inline const QString kDemoUserPassword = QStringLiteral("demo1234");
    static inline const QString kAdminEmail = QStringLiteral("admin@norvel.example");
    static inline const QString kAdminPassword = QStringLiteral("admin1234");
    static inline const QString kExpiredUserEmail = QStringLiteral("expired@norvel.example");

    DemoDatabase();
    ~DemoDatabase();
    DemoDatabase(const DemoDatabase &) = delete;
    DemoDatabase &operator=(const DemoDatabase &) = delete;

    // path ":memory:" keeps everything in memory. Creates the schema and, on an empty database, the demo
    // data.
    bool open(const QString &path, const QDateTime &now, int lineBasePort, QString *error);

    // Rows as maps keyed by column name; an empty list on failure (logged by the caller through lastError).
    QList<QVariantMap> select(const QString &sql, const QVariantList &values = {});
    QVariantMap selectOne(const QString &sql, const QVariantList &values = {});
    bool exec(const QString &sql, const QVariantList &values = {});
    // Runs body inside one transaction; commits only when it returns true. Inside another transaction the
    // body becomes part of that one.
    bool transaction(const std::function<bool()> &body);
    QString lastError() const { return m_lastError; }

    // A fresh user with the welcome coupons; returns the new id, or -1.
    qint64 createUser(const QString &email, const QString &passwordHash, const QString &deviceId, bool admin,
                      const QDateTime &now, const QDateTime &due);

private:
    // Prepares, binds and runs; on failure keeps the error for lastError().
    bool run(QSqlQuery &query, const QString &sql, const QVariantList &values);
    bool createSchema();
    bool seed(const QDateTime &now, int lineBasePort);

    QString m_connection;
    QString m_lastError;
    int m_transactionDepth = 0;
};
