/*
 * Erases one user's data as a chain of steps, each begun when the one before has ended: take the
 * lock, give the proxy setting back, remove the keychain entries one at a time, then the files. A
 * failure in the first two steps ends the chain with nothing removed. Later failures only clear
 * m_ok and the chain goes on, so one stubborn entry or folder does not keep the rest, and the exit
 * code is still 1.
 */
#include "app/RemoveUserDataRun.h"

#include "app/AppNames.h"
#include "app/RestoreProxyRun.h"
#include "app/SingleInstance.h"
#include "core/common/DebugLog.h"
#include "core/store/KeychainStoreBackend.h"
#include "core/store/SecureStore.h"
#include "core/store/StoreKeys.h"
#include "platform/core/CoreConfigFile.h"
#include "platform/proxy/SystemProxy.h"
#include "platform/session/InstanceLock.h"
#include "platform/session/ParentConsole.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

bool RemoveUserDataRun::requested(int argc, char **argv) {
    const QByteArray option = kOption.toLatin1();
    return std::find(argv + 1, argv + argc, option) != argv + argc;
}

int RemoveUserDataRun::run(int argc, char **argv) {
    ParentConsole::attach();
    QCoreApplication app(argc, argv);
    // The names must be set before defaultFolders() runs, because QStandardPaths builds its paths
    // from the application and organisation names.
    AppNames::apply();
    const auto lock = InstanceLock::create(SingleInstance::defaultKey());
    const auto proxy = SystemProxy::create();
    const auto coreConfig = CoreConfigFile::create();
    KeychainStoreBackend store(SecureStore::kServiceName);
    // The run keeps references to these locals, so they have to outlive the event loop below.
    RemoveUserDataRun removal(*lock, *proxy, store, *coreConfig, defaultFolders());
    removal.start([](int exitCode) { QCoreApplication::exit(exitCode); });
    return QCoreApplication::exec();
}

RemoveUserDataRun::RemoveUserDataRun(InstanceLock &lock, SystemProxy &proxy, StoreBackend &store,
                                     CoreConfigFile &coreConfig, QStringList folders, QObject *parent)
    : QObject(parent), m_lock(lock), m_proxy(proxy), m_store(store), m_coreConfig(coreConfig),
      m_folders(std::move(folders)) {}

QStringList RemoveUserDataRun::defaultFolders() {
    QStringList folders;
    for (const auto location : {QStandardPaths::AppLocalDataLocation, QStandardPaths::CacheLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        // Qt returns an empty path when it cannot determine the location; as a QDir that would
        // mean the current directory.
        if (!folder.isEmpty())
            folders.append(folder);
    }
    return folders;
}

void RemoveUserDataRun::start(std::function<void(int)> done) {
    m_done = std::move(done);
    QString error;
    // Checked here although RestoreProxyRun::start() asks the same lock again: that one reports 0
    // when another client holds it, which restoreProxy() would take as leave to remove everything.
    const InstanceLock::State state = m_lock.tryLock(error);
    if (state != InstanceLock::State::Acquired) {
        m_ok = false;
        DebugLog::write(state == InstanceLock::State::HeldByAnother
                            ? u"remove-user-data: another client of this user is running; nothing removed"_s
                            : u"remove-user-data: ❌ cannot tell whether a client is running ("_s + error +
                                  u"); nothing removed"_s);
        // Deferred because run() calls start() before exec(), and an exit() made before the loop
        // runs has no effect.
        QTimer::singleShot(0, this, &RemoveUserDataRun::finish);
        return;
    }
    restoreProxy();
}

// The saved copy of the user's own setting is among the files: it goes only once the setting is back.
void RemoveUserDataRun::restoreProxy() {
    RestoreProxyRun::start(m_lock, m_proxy, this, [this](int exitCode) {
        if (exitCode != 0) {
            failed(u"the user's own proxy setting could not be given back; nothing removed"_s);
            finish();
            return;
        }
        m_keysLeft = StoreKeys::kAll;
        removeNextKey();
    });
}

void RemoveUserDataRun::removeNextKey() {
    if (m_keysLeft.isEmpty()) {
        removeFiles();
        return;
    }
    const QString key = m_keysLeft.takeFirst();
    m_store.remove(key, [this, key](const StoreBackend::Result &result) {
        if (result.status != StoreBackend::Status::Ok)
            failed(u"cannot remove the keychain entry "_s + key + u": "_s + result.error);
        removeNextKey();
    });
}

void RemoveUserDataRun::removeFiles() {
    const PlatformResult config = m_coreConfig.remove();
    if (!config.ok)
        failed(config.error);
    for (const QString &folder : std::as_const(m_folders)) {
        QDir dir(folder);
        // A folder that does not exist counts as removed, so a repeated run can still succeed.
        if (dir.exists() && !dir.removeRecursively()) {
            failed(u"cannot remove everything in "_s + QDir::toNativeSeparators(folder));
            continue;
        }
        // The organisation's folder holds nothing else of anybody's when it is empty.
        const QFileInfo parent(QFileInfo(folder).absolutePath());
        // For a folder "base/Org/App" with the organisation name "Org", the parent "base/Org"
        // matches. rmdir() refuses a folder that is not empty, and that refusal is no failure
        // here.
        if (parent.fileName() == QCoreApplication::organizationName())
            QDir().rmdir(parent.absoluteFilePath());
    }
    finish();
}

void RemoveUserDataRun::failed(const QString &what) {
    m_ok = false;
    DebugLog::write(u"remove-user-data: ❌ "_s + what);
}

void RemoveUserDataRun::finish() {
    if (m_ok)
        DebugLog::write(u"remove-user-data: ✅ this user's data of the client is gone"_s);
    // Emptying m_done before the call lets the callback run at most once.
    if (auto done = std::exchange(m_done, nullptr))
        done(m_ok ? 0 : 1);
}
