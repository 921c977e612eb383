/*
 * Takes a signal out of its handler through a socket pair: onSignal writes the number as one byte,
 * and a notifier on the other end runs the clean-up in the event loop and then asks the
 * application to exit.
 */
#include "platform/session/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalSocket[2] = {-1, -1};

// A signal handler may do next to nothing: it hands the signal to the event loop.
void onSignal(int number) {
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(g_signalSocket[0], &byte, 1);
}
} // namespace

void TerminationSignals::install(QObject *context, std::function<void()> cleanUp) {
    if (g_signalSocket[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalSocket) != 0)
        return;
    ::fcntl(g_signalSocket[0], F_SETFL, O_NONBLOCK);
    auto *notifier = new QSocketNotifier(g_signalSocket[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [notifier, cleanUp] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(g_signalSocket[1], &byte, 1);
        // One signal is enough: a second one during the clean-up must not start it again.
        notifier->setEnabled(false);
        if (cleanUp)
            cleanUp();
        // The shell's convention for death by signal: SIGTERM is 15, so the exit code is 143.
        QCoreApplication::exit(128 + byte);
    });
    // Handlers go in last, once the socket they write to and its reader exist.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
}
