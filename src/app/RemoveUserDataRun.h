#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class CoreConfigFile;
class InstanceLock;
class StoreBackend;
class SystemProxy;

// `norvel --remove-user-data`: what the uninstaller runs when the user asks for their data to go. Without a
// window it removes this user's keychain entries and the client's files (the saved proxy setting, the image
// cache, the core's configuration), and exits with 0 when all of it is gone. The user's own proxy setting is
// given back first, as `--restore-proxy` does: its saved copy is never dropped while the client's setting is
// still in place, and nothing is removed when that fails. While another client of the user runs it removes
// nothing: that one is using the data.
class RemoveUserDataRun : public QObject {
    Q_OBJECT
public:
    static inline const QString kOption = QStringLiteral("--remove-user-data");

    // Whether the command line asks for this mode.
    static bool requested(int argc, char **argv);
    // Runs the mode to its end with its own application object; the exit code.
    static int run(int argc, char **argv);

    // The run itself, for an application object that exists. `folders` are removed whole, and their
    // parent too when it is the organisation's folder and nothing else is left in it.
    RemoveUserDataRun(InstanceLock &lock, SystemProxy &proxy, StoreBackend &store, CoreConfigFile &coreConfig,
                      QStringList folders, QObject *parent = nullptr);
    // `done` gets the exit code, on the event loop.
    void start(std::function<void(int exitCode)> done);

    // The client's folders of this user: its data and its cache.
    static QStringList defaultFolders();

private:
    void restoreProxy();
    void removeNextKey();
    void removeFiles();
    void finish();
    void failed(const QString &what);

    InstanceLock &m_lock;
    SystemProxy &m_proxy;
    StoreBackend &m_store;
    CoreConfigFile &m_coreConfig;
    QStringList m_folders;
    QStringList m_keysLeft;
    bool m_ok = true;
    std::function<void(int)> m_done;
};
