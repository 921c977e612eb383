#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// How one run of the demo service is set up: the command line, plus a clock that tests replace.
struct ServiceOptions {
    static constexpr quint16 kDefaultPort = 18199;
    static constexpr int kDefaultLineBasePort = 18200;
    static constexpr qint64 kDefaultTokenTtlSeconds = 7 * 24 * 3600;

    quint16 port = kDefaultPort; // 0 picks any free port
    bool memory = false;         // keep the data in memory only (tests)
    QString dbPath;              // empty: a file in the user's data directory
    qint64 tokenTtlSeconds = kDefaultTokenTtlSeconds;
    QString announceVersion;                 // empty: announce the client's own version
    QString downloadUrl;                     // empty: this service's download page
    int lineBasePort = kDefaultLineBasePort; // 0 picks free ports at every start
    bool lineCore = true;
    QString corePath; // empty: look for xray-core/xray
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // Reads the command line; on a mistake returns nothing and sets *error to a message for the console.
    static std::optional<ServiceOptions> fromArguments(const QStringList &arguments, QString *error);
};
