#pragma once

#include <QCoreApplication>
#include <QString>

// The names every run of the client takes, with or without a window: the folders of its per-user data
// (the saved proxy setting, the cache) are named after them, so each run must find the same ones.
class AppNames {
public:
    static inline const QString kApplication = QStringLiteral("Norvel加速器");
    static inline const QString kOrganization = QStringLiteral("Norvel");

    static void apply() {
        QCoreApplication::setApplicationName(kApplication);
        QCoreApplication::setOrganizationName(kOrganization);
    }
};
