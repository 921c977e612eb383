/*
 * Runs one child process out of a private temporary directory that holds its configuration file
 * and a link to its launcher. The path that findLauncher returns goes into start, which ends an
 * earlier child, writes the configuration, makes the link and launches through it. Both start and
 * the destructor go through stop, so there is at most one child at a time. Output lines and the
 * exit code reach the owner as signals from the event loop.
 */
#include "LineCore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

using namespace Qt::StringLiterals;

namespace {
constexpr int kStopGraceMs = 3000;
constexpr int kFoldersAboveExecutable = 6;
const QString kLauncherRelative = u"xray-core/xray"_s;
const QString kProcessName = u"norvel-line-core"_s;
} // namespace

LineCore::LineCore(QObject *parent) : QObject(parent) {}

LineCore::~LineCore() {
    stop();
}

QString LineCore::findLauncher(const QString &configured) {
    if (!configured.isEmpty()) {
        // A configured path that is not an executable file gives an empty result; the search below
        // is not used as a fallback for it.
        const QFileInfo info(configured);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    const QFileInfo inWorkingDir(QDir::current().filePath(kLauncherRelative));
    if (inWorkingDir.isFile() && inWorkingDir.isExecutable())
        return inWorkingDir.absoluteFilePath();
    QDir dir(QCoreApplication::applicationDirPath());
    // cdUp runs before the test, so the executable's own folder is not looked at. From /a/b/bin
    // the candidates lie in /a/b, /a and /, and then cdUp fails at the root and ends the loop
    // before six rounds.
    for (int i = 0; i < kFoldersAboveExecutable && dir.cdUp(); ++i) {
        const QFileInfo candidate(dir.filePath(kLauncherRelative));
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.absoluteFilePath();
    }
    return {};
}

bool LineCore::start(const QString &launcher, const QJsonObject &config, QString *error) {
    stop();
    if (!m_dir.isValid()) {
        *error = u"no temporary directory: "_s + m_dir.errorString();
        return false;
    }
    QFile file(configPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(QJsonDocument(config).toJson()) < 0) {
        *error = u"cannot write "_s + file.fileName() + u": "_s + file.errorString();
        return false;
    }
    // Closing flushes the buffered text, so the child finds the whole configuration when it opens
    // the file.
    file.close();

    // The kernel names a process after the file it was started from, so a link gives the launcher a name
    // of its own.
    const QString link = m_dir.filePath(kProcessName);
    // A link from an earlier start is still in the directory, and QFile::link fails when the name
    // is taken.
    QFile::remove(link);
    if (!QFile::link(launcher, link)) {
        *error = u"cannot link the launcher into "_s + m_dir.path();
        return false;
    }

    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setWorkingDirectory(m_dir.path());
#ifdef Q_OS_LINUX
    // Should the service be killed outright, the lines go with it instead of holding their ports.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    // Only whole lines are passed on; a partial one stays buffered until its newline arrives.
    connect(m_process, &QProcess::readyRead, this, [this] {
        while (m_process->canReadLine())
            emit outputLine(QString::fromUtf8(m_process->readLine()).trimmed());
    });
    connect(m_process, &QProcess::finished, this, [this](int exitCode) { emit exited(exitCode); });
    // The launch is asynchronous: true means that it was requested, not that the core is already
    // running.
    m_process->start(link, {u"run"_s, u"-config"_s, configPath()});
    return true;
}

void LineCore::stop() {
    if (m_process == nullptr)
        return;
    // Disconnected first, so a deliberate stop emits neither exited nor further output lines.
    m_process->disconnect(this);
    if (m_process->state() != QProcess::NotRunning) {
        // Shutdown only: give the core a moment to close its ports, then make sure it is gone.
        m_process->terminate();
        // This blocks the caller for up to 3 seconds after terminate and up to 3 more after kill.
        if (!m_process->waitForFinished(kStopGraceMs)) {
            m_process->kill();
            m_process->waitForFinished(kStopGraceMs);
        }
    }
    delete m_process;
    m_process = nullptr;
}

bool LineCore::isRunning() const {
    return m_process != nullptr && m_process->state() != QProcess::NotRunning;
}

QString LineCore::configPath() const {
    return m_dir.filePath(u"lines.json"_s);
}
