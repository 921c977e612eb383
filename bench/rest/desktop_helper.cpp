// The parts of a desktop that the client talks to at rest, for bench_rest.py, on the session bus it is
// started in:
//   --a11y  listens on the accessibility bus as a screen reader does (registers for object, window and focus
//           events), so that the client's bridge sends every event it has;
//   --tray  is a notification area (a StatusNotifierWatcher with a host), so that the client shows its tray
//           icon.
// Prints "ready" once both are in place. Each line "count" on standard input is answered with the number of
// accessibility events received so far and the number of programs the accessibility registry knows.
#include "FakeStatusNotifierWatcher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
const QString kA11yConnection = u"norvel-bench-a11y"_s;

class EventCounter : public QObject {
    Q_OBJECT
public:
    qint64 events = 0;
public slots:
    void received(const QDBusMessage &) { ++events; }
};

QDBusConnection a11yBus() {
    QDBusInterface launcher(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s,
                            QDBusConnection::sessionBus());
    const QDBusReply<QString> address = launcher.call(u"GetAddress"_s);
    if (!address.isValid())
        return QDBusConnection{QString()};
    return QDBusConnection::connectToBus(address.value(), kA11yConnection);
}

int registeredPrograms(const QDBusConnection &bus) {
    QDBusInterface root(u"org.a11y.atspi.Registry"_s, u"/org/a11y/atspi/accessible/root"_s,
                        u"org.a11y.atspi.Accessible"_s, bus);
    const QDBusMessage reply = root.call(u"GetChildren"_s);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return -1;
    // An array of (bus name, object path); counted without decoding it.
    const QDBusArgument children = reply.arguments().constFirst().value<QDBusArgument>();
    int n = 0;
    children.beginArray();
    while (!children.atEnd()) {
        children.beginStructure();
        QString name;
        QDBusObjectPath path;
        children >> name >> path;
        children.endStructure();
        ++n;
    }
    children.endArray();
    return n;
}
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    EventCounter counter;
    QDBusConnection a11y{QString()};
    if (args.contains(u"--a11y"_s)) {
        a11y = a11yBus();
        if (!a11y.isConnected()) {
            std::fprintf(stderr, "desktop_helper: no accessibility bus\n");
            return 1;
        }
        QDBusInterface registry(u"org.a11y.atspi.Registry"_s, u"/org/a11y/atspi/registry"_s,
                                u"org.a11y.atspi.Registry"_s, a11y);
        for (const QString &kind : {u"object:"_s, u"window:"_s, u"focus:"_s}) {
            const QDBusMessage reply = registry.call(u"RegisterEvent"_s, kind);
            if (reply.type() == QDBusMessage::ErrorMessage) {
                std::fprintf(stderr, "desktop_helper: %s\n", qPrintable(reply.errorMessage()));
                return 1;
            }
        }
        for (const QString &kind : {u"Object"_s, u"Window"_s, u"Focus"_s})
            a11y.connect({}, {}, u"org.a11y.atspi.Event."_s + kind, {}, &counter,
                         SLOT(received(QDBusMessage)));
    }
    FakeStatusNotifierWatcher watcher; // the client is another process: no thread of its own needed
    if (args.contains(u"--tray"_s)) {
        QDBusConnection session = QDBusConnection::sessionBus();
        if (!session.registerObject(u"/StatusNotifierWatcher"_s, &watcher,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) ||
            !session.registerService(u"org.kde.StatusNotifierWatcher"_s)) {
            std::fprintf(stderr, "desktop_helper: cannot be the notification area\n");
            return 1;
        }
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[64];
        const ssize_t n = read(STDIN_FILENO, line, sizeof line);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        std::printf("%lld %d\n", static_cast<long long>(counter.events),
                    a11y.isConnected() ? registeredPrograms(a11y) : -1);
        std::fflush(stdout);
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "desktop_helper.moc"
