#include "platform/session/ConnectionGuard.h"

#include <QCoreApplication>
#include <QProcess>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The guard reads a stream socket whose other end only the client holds (it is never inherited): "done" on
// it is the client letting go, its end without "done" is the client's death, however it died. A socket pair
// rather than a pipe: the client's "done" to a guard that is already gone must not end the client with
// SIGPIPE. The guard is started detached (its own session, so a terminal's hang-up does not reach it, and not
// the client's child, so nothing of it is left for the client to reap) and keeps the client's standard
// output: the same log.
class SocketConnectionGuard : public ConnectionGuard {
public:
    explicit SocketConnectionGuard(QString program) : m_program(std::move(program)) {}

    PlatformResult start() override {
        if (m_writeEnd >= 0)
            return PlatformResult::success();
        int ends[2] = {-1, -1};
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return PlatformResult::failure(QStringLiteral("guard: cannot make its channel: ") +
                                           QString::fromLocal8Bit(std::strerror(errno)));
        // The guard's end is inheritable only while the guard starts; the event loop's thread starts no other
        // program meanwhile.
        ::fcntl(ends[0], F_SETFD, 0);
        QProcess guard;
        guard.setProgram(m_program.isEmpty() ? QCoreApplication::applicationFilePath() : m_program);
        guard.setArguments({kOption, QString::number(ends[0])});
        guard.setStandardInputFile(QProcess::nullDevice());
        const bool started = guard.startDetached();
        ::close(ends[0]);
        if (!started) {
            ::close(ends[1]);
            return PlatformResult::failure(QStringLiteral("guard: cannot start ") + guard.program() +
                                           QStringLiteral(": ") + guard.errorString());
        }
        m_writeEnd = ends[1];
        return PlatformResult::success();
    }

    void release() override {
        if (m_writeEnd < 0)
            return;
        // An empty socket takes these few bytes at once; a guard that is gone is no reason to end.
        [[maybe_unused]] const ssize_t written =
            ::send(m_writeEnd, kDoneMessage.constData(), size_t(kDoneMessage.size()), MSG_NOSIGNAL);
        ::close(m_writeEnd);
        m_writeEnd = -1;
    }

    bool started() const override { return m_writeEnd >= 0; }

    // The client's end stays open until the process ends: then the guard acts.

private:
    QString m_program;
    int m_writeEnd = -1;
};
} // namespace

std::unique_ptr<ConnectionGuard> ConnectionGuard::create(const QString &program) {
    return std::make_unique<SocketConnectionGuard>(program);
}
