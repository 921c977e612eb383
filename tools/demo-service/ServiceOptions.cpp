/*
 * Turns the command line into a ServiceOptions value, or into no value and a text for the console.
 * The options are declared and parsed first, then help and stray arguments are dealt with, and
 * last the values are checked and copied one by one. The first mistake ends the work, so the error
 * text names a single problem. The clock is not set here and keeps its default.
 */
#include "ServiceOptions.h"

#include <QCommandLineParser>
#include <QUrl>

using namespace Qt::StringLiterals;

std::optional<ServiceOptions> ServiceOptions::fromArguments(const QStringList &arguments, QString *error) {
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Local stand-in for the Norvel service API, with real proxy lines."_s);
    parser.addHelpOption();
    const QCommandLineOption port(u"port"_s, u"Port on 127.0.0.1 (0: any free port)."_s, u"N"_s,
                                  QString::number(kDefaultPort));
    const QCommandLineOption memory(u"memory"_s, u"Keep the data in memory only."_s);
    const QCommandLineOption db(u"db"_s, u"SQLite database file."_s, u"FILE"_s);
    const QCommandLineOption ttl(u"token-ttl"_s, u"Lifetime of a login token in seconds."_s, u"SECONDS"_s,
                                 QString::number(kDefaultTokenTtlSeconds));
    const QCommandLineOption announce(u"announce-version"_s, u"Client version announced as current."_s,
                                      u"V"_s);
    const QCommandLineOption download(u"download-url"_s, u"Download address of the announced version."_s,
                                      u"URL"_s);
    const QCommandLineOption base(u"line-base-port"_s, u"First port of the line core (0: free ports)."_s,
                                  u"N"_s, QString::number(kDefaultLineBasePort));
    const QCommandLineOption noCore(u"no-line-core"_s, u"Do not start the line core."_s);
    const QCommandLineOption core(u"core"_s, u"Core launcher (default: xray-core/xray)."_s, u"PATH"_s);
    parser.addOptions({port, memory, db, ttl, announce, download, base, noCore, core});

    // parse, unlike process, neither prints nor exits the program, so errors and the help option
    // are handled here by hand.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    // Help takes the same way out as a mistake, with the help text in *error; the caller has to
    // tell the two apart by the text. It is checked before stray arguments, so "--help x" still
    // shows the help.
    if (parser.isSet(u"help"_s)) {
        *error = parser.helpText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = u"unexpected argument: "_s + parser.positionalArguments().constFirst();
        return std::nullopt;
    }

    ServiceOptions options;
    bool ok = false;
    const uint portValue = parser.value(port).toUInt(&ok);
    // The range is checked before the cast: 70000 parses as a uint, but as a quint16 it would wrap
    // to 4464. A negative number already fails in toUInt.
    if (!ok || portValue > 65535) {
        *error = u"--port needs a number from 0 to 65535"_s;
        return std::nullopt;
    }
    options.port = quint16(portValue);
    const int baseValue = parser.value(base).toInt(&ok);
    // The base is only the first port, so the limit of 65000 leaves at least 535 higher numbers up
    // to 65535.
    if (!ok || baseValue < 0 || baseValue > 65000) {
        *error = u"--line-base-port needs a number from 0 to 65000"_s;
        return std::nullopt;
    }
    options.lineBasePort = baseValue;
    const qint64 ttlValue = parser.value(ttl).toLongLong(&ok);
    if (!ok || ttlValue < 1) {
        *error = u"--token-ttl needs a positive number of seconds"_s;
        return std::nullopt;
    }
    options.tokenTtlSeconds = ttlValue;
    options.memory = parser.isSet(memory);
    // Options without a default give an empty string when they are absent, which is what the empty
    // fields of ServiceOptions stand for.
    options.dbPath = parser.value(db);
    options.announceVersion = parser.value(announce);
    options.downloadUrl = parser.value(download);
    // An absent address stays empty and skips the check. Strict mode refuses malformed text
    // instead of repairing it, and a well-formed ftp address still fails on its scheme.
    if (!options.downloadUrl.isEmpty()) {
        const QUrl url(options.downloadUrl, QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != u"http"_s && url.scheme() != u"https"_s)) {
            *error = u"--download-url needs an http or https address"_s;
            return std::nullopt;
        }
    }
    options.lineCore = !parser.isSet(noCore);
    options.corePath = parser.value(core);
    return options;
}
