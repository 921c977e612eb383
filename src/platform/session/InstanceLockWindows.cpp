#include "platform/session/InstanceLock.h"

#include "platform/session/win32/Win32Session.h"

namespace {
// A mutex rather than the pipe itself: Qt's pipe server does not ask for the first instance of the pipe,
// so two quick starts could both listen.
class MutexInstanceLock : public InstanceLock {
public:
    explicit MutexInstanceLock(const QString &key) : m_key(key) {}

    State tryLock(QString &error) override {
        if (m_held)
            return State::Acquired;
        const std::wstring sid = Win32Session::currentUserSid();
        if (sid.empty()) {
            error = QStringLiteral("the current user's SID cannot be read");
            return State::Failed;
        }
        std::wstring why;
        const std::wstring name = L"Local\\" + m_key.toStdWString() + L"-" + sid;
        switch (Win32Session::holdMutex(name, why)) {
        case Win32Session::MutexState::Created:
            m_held = true;
            return State::Acquired;
        case Win32Session::MutexState::Existed:
            return State::HeldByAnother;
        case Win32Session::MutexState::Failed:
            break;
        }
        error = QString::fromStdWString(why);
        return State::Failed;
    }

private:
    QString m_key;
    bool m_held = false;
};
} // namespace

std::unique_ptr<InstanceLock> InstanceLock::create(const QString &key) {
    return std::make_unique<MutexInstanceLock>(key);
}

QString InstanceLock::socketName(const QString &key) {
    // Pipe names have no folder; the SID keeps users of one machine apart.
    const std::wstring sid = Win32Session::currentUserSid();
    return sid.empty() ? QString() : key + u'-' + QString::fromStdWString(sid);
}
