#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

// In `norvel --guard`: the client that started this process, watched through what it handed down at the
// start (on Linux a socket whose other end only the client holds, on Windows a handle to the client
// process and an event the client sets), never looked up by name or by a process id alone.
class GuardedClient : public QObject {
    Q_OBJECT
public:
    enum class End { Done, Died };

    using QObject::QObject;

    // The client of this guard, from the guard's command line (`arguments` without the program).
    // Null with `error` set when what the client handed down is not there or not what a client hands down.
    static std::unique_ptr<GuardedClient> create(const QStringList &arguments, QString &error);

signals:
    // Once: the client said that its setting is gone, or it ended without saying so. A client that had
    // ended before the guard started is seen at once.
    void ended(GuardedClient::End how);
};
