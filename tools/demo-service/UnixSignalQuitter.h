#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into an orderly QCoreApplication::quit(), so that the service's destructors run
// and its child processes are ended. A signal handler may only write to a pipe; the event loop does the rest.
class UnixSignalQuitter : public QObject {
    Q_OBJECT
public:
    explicit UnixSignalQuitter(QObject *parent = nullptr);
    ~UnixSignalQuitter() override;

private:
    static void onSignal(int signal);
    static int s_pipe[2];
    QSocketNotifier *m_notifier = nullptr;
};
