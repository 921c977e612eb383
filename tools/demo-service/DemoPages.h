#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// The service's few HTML pages. Every value from the database or the request is escaped.
class DemoPages {
public:
    static QByteArray paymentPage(const QVariantMap &order);
    static QByteArray messagePage(const QString &title, const QString &message);
    static QByteArray homePage();
    static QByteArray groupPage();
    static QByteArray downloadPage(const QString &version);

private:
    static QByteArray page(const QString &title, const QString &body);
};
