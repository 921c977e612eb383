#include "platform/session/ConnectionGuard.h"
#include "platform/session/GuardedClient.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
class PipeGuardedClient : public GuardedClient {
public:
    explicit PipeGuardedClient(int readEnd) : m_readEnd(readEnd), m_notifier(readEnd, QSocketNotifier::Read) {
        connect(&m_notifier, &QSocketNotifier::activated, this, &PipeGuardedClient::readSome);
    }
    ~PipeGuardedClient() override { ::close(m_readEnd); }

private:
    void readSome() {
        char bytes[64];
        const ssize_t count = ::read(m_readEnd, bytes, sizeof bytes);
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (count > 0) {
            m_received.append(bytes, count);
            if (m_received.size() <= ConnectionGuard::kDoneMessage.size() &&
                m_received != ConnectionGuard::kDoneMessage)
                return;
        }
        // The end of the pipe, a read error or a message that is not ours all end the watch.
        m_notifier.setEnabled(false);
        emit ended(m_received == ConnectionGuard::kDoneMessage ? End::Done : End::Died);
    }

    int m_readEnd;
    QSocketNotifier m_notifier;
    QByteArray m_received;
};

// Only a pipe the guard can read from.
bool isPipeToRead(int fd) {
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode))
        return false;
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) == O_RDONLY;
}
} // namespace

std::unique_ptr<GuardedClient> GuardedClient::create(const QStringList &arguments, QString &error) {
    bool number = false;
    const int readEnd = arguments.size() == 2 ? arguments.at(1).toInt(&number) : -1;
    if (!number || readEnd <= STDERR_FILENO || !isPipeToRead(readEnd)) {
        error = QStringLiteral("no pipe from a client on the command line");
        return nullptr;
    }
    // Programs the restore runs must not keep it; the log it writes to may have lost its reader, which must
    // not end the guard before it has acted.
    ::fcntl(readEnd, F_SETFD, FD_CLOEXEC);
    ::fcntl(readEnd, F_SETFL, ::fcntl(readEnd, F_GETFL) | O_NONBLOCK);
    ::signal(SIGPIPE, SIG_IGN);
    return std::make_unique<PipeGuardedClient>(readEnd);
}
