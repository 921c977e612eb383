#include "ProcessKillLinux.h"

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
} // namespace

CommandResult killProcessesNamed(const QByteArray &name) {
    CommandResult result;
    DIR *proc = ::opendir("/proc");
    if (!proc) {
        result.error = QStringLiteral("cannot read /proc: ") + qt_error_string(errno);
        return result;
    }
    result.started = true;
    const uid_t uid = ::getuid();
    const pid_t self = ::getpid();
    int signalled = 0;
    while (const dirent *entry = ::readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == self)
            continue;
        const int pidFd = ::openat(::dirfd(proc), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (pidFd < 0)
            continue;
        const bool match = hasName(pidFd, name) && hasRealUid(pidFd, uid);
        ::close(pidFd);
        if (!match)
            continue;
        if (::kill(pid_t(pid), SIGKILL) == 0)
            ++signalled;
        else if (errno != ESRCH)
            result.standardError +=
                QStringLiteral("killing pid %1 failed: %2\n").arg(pid).arg(qt_error_string(errno));
    }
    ::closedir(proc);
    result.exitCode = signalled > 0 ? 0 : 1;
    return result;
}
