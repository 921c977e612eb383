#include "ProcessKillLinux.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <signal.h>
#include <unistd.h>

namespace {
QByteArray readSmall(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

// The kernel ends the name with a newline; a process that is gone reads as empty.
QByteArray processName(const QString &pidDir) {
    QByteArray name = readSmall(pidDir + QStringLiteral("/comm"));
    if (name.endsWith('\n'))
        name.chop(1);
    return name;
}

// The real user id from /proc/<pid>/status ("Uid:\treal\teffective\t..."), or -1.
long long realUid(const QString &pidDir) {
    const QByteArray status = readSmall(pidDir + QStringLiteral("/status"));
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith("Uid:")) {
            bool ok = false;
            const long long uid = line.mid(4).simplified().split(' ').value(0).toLongLong(&ok);
            return ok ? uid : -1;
        }
    }
    return -1;
}
} // namespace

CommandResult killProcessesNamed(const QByteArray &name) {
    CommandResult result;
    const QDir proc(QStringLiteral("/proc"));
    if (!proc.exists()) {
        result.error = QStringLiteral("/proc is not available");
        return result;
    }
    result.started = true;
    const long long uid = ::getuid();
    const pid_t self = ::getpid();
    int signalled = 0;
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid || pid <= 0 || pid == self)
            continue;
        const QString dir = proc.filePath(entry);
        if (processName(dir) != name || realUid(dir) != uid)
            continue;
        if (::kill(pid, SIGKILL) == 0)
            ++signalled;
        else if (errno != ESRCH)
            result.standardError +=
                QStringLiteral("killing pid %1 failed: %2\n").arg(pid).arg(qt_error_string(errno));
    }
    result.exitCode = signalled > 0 ? 0 : 1;
    return result;
}
