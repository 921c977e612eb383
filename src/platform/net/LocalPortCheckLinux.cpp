/*
 * Tries a bind on the loopback address and, when the port is in use, looks for the program behind
 * it in the proc file system. check() defers checkNow() to the context's event loop, and only
 * EADDRINUSE leads on to listenerProgram(). That search goes from port to socket inodes, to a
 * process descriptor, to a program name; finding nothing leaves the owner empty but the status
 * Taken.
 */
#include "platform/net/LocalPortCheckLinux.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// st of a listening socket in /proc/net/tcp.
constexpr QByteArrayView kListen = "0A";

QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString linkTarget(const QString &path) {
    char buffer[4096];
    // readlink() adds no terminating null, so the length it returns marks the end of the text.
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer - 1);
    return size > 0 ? QFile::decodeName(QByteArray(buffer, int(size))) : QString();
}
} // namespace

std::unique_ptr<LocalPortCheck> LocalPortCheck::create() {
    return std::make_unique<LocalPortCheckLinux>();
}

LocalPortCheckLinux::LocalPortCheckLinux(QString procRoot) : m_procRoot(std::move(procRoot)) {}

void LocalPortCheckLinux::check(quint16 port, QObject *context, Done done) {
    QMetaObject::invokeMethod(
        context,
        [this, port, done = std::move(done)] {
            if (done)
                done(checkNow(port));
        },
        Qt::QueuedConnection);
}

// SO_REUSEADDR as the core's own listener has it, so that connections of an ended core still closing
// (TIME_WAIT) do not count; a listener does.
LocalPortCheck::Result LocalPortCheckLinux::checkNow(quint16 port) const {
    // The status stays Free when no socket can be made or the bind fails with another error than
    // EADDRINUSE; detail then carries the reason.
    Result result;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        result.detail = QStringLiteral("port check: socket: ") + QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    // Saved before close(), which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (bound == 0)
        return result;
    result.detail = QStringLiteral("127.0.0.1:%1 cannot be bound: %2")
                        .arg(port)
                        .arg(QString::fromLocal8Bit(std::strerror(error)));
    if (error == EADDRINUSE) {
        result.status = Result::Status::Taken;
        result.owner = listenerProgram(port);
    }
    return result;
}

QList<quint64> LocalPortCheckLinux::listeningInodes(const QByteArray &table, quint16 port) {
    QList<quint64> inodes;
    const QList<QByteArray> lines = table.split('\n');
    // Row 0 holds the column headings.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        // The inode is the tenth field, so shorter rows are skipped, among them the empty one
        // after the last newline.
        if (fields.size() < 10 || fields.at(3) != kListen)
            continue;
        const QByteArray &local = fields.at(1);
        const qsizetype colon = local.lastIndexOf(':');
        bool ok = false;
        // The address and port are hexadecimal: 0100007F:1F90 is port 8080. Text that does not
        // parse yields 0, so without ok it would match port 0.
        if (colon < 0 || local.mid(colon + 1).toUInt(&ok, 16) != port || !ok)
            continue;
        const quint64 inode = fields.at(9).toULongLong(&ok);
        if (ok && inode != 0)
            inodes << inode;
    }
    return inodes;
}

QString LocalPortCheckLinux::listenerProgram(quint16 port) const {
    QList<quint64> inodes;
    for (const QString &table : {QStringLiteral("/net/tcp"), QStringLiteral("/net/tcp6")})
        inodes << listeningInodes(readAll(m_procRoot + table), port);
    if (inodes.isEmpty())
        return {};
    QStringList sockets;
    // A socket's descriptor is a link whose target reads like socket:[48213], so the match is made
    // on that text.
    for (quint64 inode : inodes)
        sockets << QStringLiteral("socket:[%1]").arg(inode);
    const QStringList processes = QDir(m_procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : processes) {
        bool numeric = false;
        pid.toUInt(&numeric);
        if (!numeric)
            continue;
        const QString fdDir = m_procRoot + u'/' + pid + QStringLiteral("/fd");
        // Qt lists sockets and broken links only when QDir::System is asked for.
        const QStringList fds = QDir(fdDir).entryList(QDir::System | QDir::NoDotAndDotDot);
        for (const QString &fd : fds) {
            if (!sockets.contains(linkTarget(fdDir + u'/' + fd)))
                continue;
            QString program = linkTarget(m_procRoot + u'/' + pid + QStringLiteral("/exe"));
            // The kernel appends this once the running program's file has been removed or
            // replaced, as after an update.
            program.remove(QStringLiteral(" (deleted)"));
            program = QFileInfo(program).fileName();
            // The kernel cuts comm to 15 characters, so it serves only when the exe link gives no
            // name.
            if (program.isEmpty())
                program =
                    QString::fromUtf8(readAll(m_procRoot + u'/' + pid + QStringLiteral("/comm"))).trimmed();
            return program;
        }
    }
    return {};
}
