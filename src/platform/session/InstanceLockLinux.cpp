#include "platform/session/InstanceLock.h"

#include <QLockFile>
#include <QStandardPaths>

namespace {
// Not the shared temporary folder: there another user could take the name first. Qt hands out the runtime
// folder only when it belongs to this user and is closed to everybody else.
QString inRuntimeFolder(const QString &name) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QString() : folder + u'/' + name;
}

class LockFileInstanceLock : public InstanceLock {
public:
    explicit LockFileInstanceLock(const QString &key) : m_serverName(inRuntimeFolder(key)) {
        const QString path = inRuntimeFolder(key + QStringLiteral(".lock"));
        if (!path.isEmpty()) {
            m_file = std::make_unique<QLockFile>(path);
            // A live client's lock is never taken however old it is; a dead one's is (its process is gone).
            m_file->setStaleLockTime(0);
        }
    }

    State tryLock(QString &error) override {
        if (!m_file) {
            error = QStringLiteral("no runtime folder of this user");
            return State::Failed;
        }
        if (m_file->isLocked() || m_file->tryLock(0))
            return State::Acquired;
        switch (m_file->error()) {
        case QLockFile::LockFailedError:
            return State::HeldByAnother;
        case QLockFile::PermissionError:
            error = QStringLiteral("no permission to create ") + m_file->fileName();
            return State::Failed;
        default:
            error = QStringLiteral("cannot create ") + m_file->fileName();
            return State::Failed;
        }
    }

    // The user's own folder: nobody else can take the name.
    QString serverName() override { return m_serverName; }

private:
    std::unique_ptr<QLockFile> m_file;
    QString m_serverName;
};
} // namespace

std::unique_ptr<InstanceLock> InstanceLock::create(const QString &key) {
    return std::make_unique<LockFileInstanceLock>(key);
}
