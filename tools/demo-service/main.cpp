/*
 * Starts the demo service from the command line and runs the event loop until it is told to quit.
 * Options, database and listening port must succeed in this order, or the program ends with an
 * exit status; a line core that does not start only gives a warning. Progress goes to standard
 * output, while usage errors and the help text go to standard error.
 */
#include "DemoDatabase.h"
#include "DemoService.h"
#include "ServiceOptions.h"
#include "UnixSignalQuitter.h"

#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
// Plain lines on standard output, flushed at once: scripts and tests read the first line as it comes.
void say(const QString &line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"norvel-demo-service"_s);
    // Declared before the service and so destroyed after it: the signal handlers stay in place
    // while the service shuts down.
    UnixSignalQuitter quitter;

    QString error;
    const std::optional<ServiceOptions> options = ServiceOptions::fromArguments(app.arguments(), &error);
    if (!options) {
        std::fputs(error.toUtf8().constData(), stderr);
        std::fputc('\n', stderr);
        // A help text starts with "Usage:" and counts as success; a real mistake gives 2, apart
        // from the 1 of a failed start.
        return error.startsWith(u"Usage:"_s) ? 0 : 2;
    }

    DemoService service(*options);
    QObject::connect(&service, &DemoService::consoleLine, &service, &say);
    if (!service.open(&error)) {
        say(u"error: database: "_s + error);
        return 1;
    }
    const quint16 port = service.listen(&error);
    if (port == 0) {
        say(u"error: "_s + error);
        return 1;
    }
    // With --port 0 the number is known only after listening, so the value printed is the one that
    // listen returned.
    say(u"listening 127.0.0.1:%1"_s.arg(port));
    say(u"database: "_s + service.databasePath());
    say(u"demo user:     %1  password %2"_s.arg(DemoDatabase::kDemoUserEmail,
                                                DemoDatabase::kDemoUserPassword));
    say(u"administrator: %1  password %2"_s.arg(DemoDatabase::kAdminEmail, DemoDatabase::kAdminPassword));
    say(u"expired user:  %1  password %2"_s.arg(DemoDatabase::kExpiredUserEmail,
                                                DemoDatabase::kDemoUserPassword));
    if (!service.startLineCore(&error))
        say(u"warning: lines are not served: "_s + error);
    return app.exec();
}
