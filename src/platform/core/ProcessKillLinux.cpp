#include "platform/core/ProcessKillLinux.h"

#include <QString>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

// Plain system calls rather than QDir/QFile: the scan runs before every connect, and listing /proc
// through QDir stats every entry.
namespace {
// Up to `size - 1` bytes of a small /proc file, NUL-terminated; the length read, or -1.
ssize_t readSmall(int dirFd, const char *path, char *buffer, size_t size) {
    const int fd = ::openat(dirFd, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const ssize_t length = ::read(fd, buffer, size - 1);
    ::close(fd);
    buffer[length > 0 ? length : 0] = '\0';
    return length;
}

// The kernel ends the name with a newline; a process that is gone reads as nothing.
bool hasName(int pidFd, const QByteArray &name) {
    char comm[64];
    ssize_t length = readSmall(pidFd, "comm", comm, sizeof comm);
    if (length > 0 && comm[length - 1] == '\n')
        --length;
    return length == name.size() && std::memcmp(comm, name.constData(), size_t(length)) == 0;
}

// The real user id, the first one on the "Uid:" line of status.
bool hasRealUid(int pidFd, uid_t uid) {
    char status[4096];
    if (readSmall(pidFd, "status", status, sizeof status) <= 0)
        return false;
    const char *line = std::strstr(status, "\nUid:");
    if (!line)
        return false;
    char *end = nullptr;
    const unsigned long real = std::strtoul(line + 5, &end, 10);
    return end != line + 5 && real == uid;
}
// The state letter of stat, after the name in parentheses (which may itself hold ") ").
char processState(int pidFd) {
    char stat[512];
    if (readSmall(pidFd, "stat", stat, sizeof stat) <= 0)
        return 0;
    const char *close = std::strrchr(stat, ')');
    return close && close[1] == ' ' ? close[2] : 0;
}

// Calls `visit(pid)` for every process of the current user (real user id) named exactly `name`, other
// than this one; a process that is gone, or has ended and awaits its parent, is passed over.
template <typename Visit> bool forEachProcessNamed(const QByteArray &name, QString *error, Visit visit) {
    DIR *proc = ::opendir("/proc");
    if (!proc) {
        if (error)
            *error = QStringLiteral("cannot read /proc: ") + qt_error_string(errno);
        return false;
    }
    const uid_t uid = ::getuid();
    const pid_t self = ::getpid();
    while (const dirent *entry = ::readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == self)
            continue;
        const int pidFd = ::openat(::dirfd(proc), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (pidFd < 0)
            continue;
        const bool match = hasName(pidFd, name) && hasRealUid(pidFd, uid) && processState(pidFd) != 'Z';
        ::close(pidFd);
        if (match)
            visit(pid_t(pid));
    }
    ::closedir(proc);
    return true;
}
} // namespace

CommandResult killProcessesNamed(const QByteArray &name) {
    CommandResult result;
    int signalled = 0;
    result.started = forEachProcessNamed(name, &result.error, [&](pid_t pid) {
        if (::kill(pid, SIGKILL) == 0)
            ++signalled;
        else if (errno != ESRCH)
            result.standardError +=
                QStringLiteral("killing pid %1 failed: %2\n").arg(pid).arg(qt_error_string(errno));
    });
    if (result.started)
        result.exitCode = signalled > 0 ? 0 : 1;
    return result;
}

bool anyProcessNamed(const QByteArray &name) {
    bool found = false;
    forEachProcessNamed(name, nullptr, [&](pid_t) { found = true; });
    return found;
}
