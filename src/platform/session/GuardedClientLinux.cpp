#include "platform/session/ConnectionGuard.h"
#include "platform/session/GuardedClient.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
class SocketGuardedClient : public GuardedClient {
public:
    explicit SocketGuardedClient(int channel)
        : m_channel(channel), m_notifier(channel, QSocketNotifier::Read) {
        connect(&m_notifier, &QSocketNotifier::activated, this, &SocketGuardedClient::readSome);
    }
    ~SocketGuardedClient() override { ::close(m_channel); }

private:
    void readSome() {
        char bytes[64];
        const ssize_t count = ::read(m_channel, bytes, sizeof bytes);
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (count > 0) {
            m_received.append(bytes, count);
            if (m_received.size() <= ConnectionGuard::kDoneMessage.size() &&
                m_received != ConnectionGuard::kDoneMessage)
                return;
        }
        // The end of the channel, a read error or a message that is not ours all end the watch.
        m_notifier.setEnabled(false);
        emit ended(m_received == ConnectionGuard::kDoneMessage ? End::Done : End::Died);
    }

    int m_channel;
    QSocketNotifier m_notifier;
    QByteArray m_received;
};

// Only a stream socket whose other end belongs to the guard's own user: what the client hands down.
bool isClientSocket(int fd) {
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
        return false;
    int type = 0;
    socklen_t typeSize = sizeof type;
    struct ucred peer = {};
    socklen_t peerSize = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeSize) == 0 && type == SOCK_STREAM &&
           ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) == 0 && peer.uid == ::getuid();
}
} // namespace

std::unique_ptr<GuardedClient> GuardedClient::create(const QStringList &arguments, QString &error) {
    bool number = false;
    const int channel = arguments.size() == 2 ? arguments.at(1).toInt(&number) : -1;
    if (!number || channel <= STDERR_FILENO || !isClientSocket(channel)) {
        error = QStringLiteral("no channel from a client on the command line");
        return nullptr;
    }
    // Programs the restore runs must not keep it; the log it writes to may have lost its reader, which must
    // not end the guard before it has acted.
    ::fcntl(channel, F_SETFD, FD_CLOEXEC);
    ::fcntl(channel, F_SETFL, ::fcntl(channel, F_GETFL) | O_NONBLOCK);
    ::signal(SIGPIPE, SIG_IGN);
    return std::make_unique<SocketGuardedClient>(channel);
}
