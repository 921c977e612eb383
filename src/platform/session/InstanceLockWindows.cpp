#include "platform/session/InstanceLock.h"

#include "core/common/DebugLog.h"
#include "platform/session/win32/Win32Session.h"

#include <QRandomGenerator>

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
        switch (Win32Session::holdMutex(localName(sid), why)) {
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

    // Pipe names are one namespace for the whole machine, whoever creates the pipe: a name another user can
    // work out (the key and the SID are no secret) could be taken before the client starts, and the client
    // could never listen. The holder draws one at random and leaves it where only its own logon session's
    // processes of this user can read it, for as long as it runs.
    QString serverName() override {
        const std::wstring sid = Win32Session::currentUserSid();
        if (sid.empty())
            return {};
        const std::wstring board = localName(sid) + L"-server";
        if (!m_held)
            return QString::fromStdWString(Win32Session::readNote(board));
        if (m_serverName.isEmpty()) {
            quint64 random[2];
            QRandomGenerator::system()->fillRange(random);
            const QString name = QStringLiteral("%1-%2-%3%4")
                                     .arg(m_key, QString::fromStdWString(sid))
                                     .arg(random[0], 16, 16, QLatin1Char('0'))
                                     .arg(random[1], 16, 16, QLatin1Char('0'));
            std::wstring error;
            if (Win32Session::leaveNote(board, name.toStdWString(), error))
                m_serverName = name;
            else
                DebugLog::write(QStringLiteral("单实例：无法告知后来的启动在哪里监听：") +
                                QString::fromStdWString(error));
        }
        return m_serverName;
    }

private:
    // "Local\": within the logon session, where other users' processes cannot create or open names.
    std::wstring localName(const std::wstring &sid) const {
        return L"Local\\" + m_key.toStdWString() + L"-" + sid;
    }

    QString m_key;
    bool m_held = false;
    QString m_serverName;
};
} // namespace

std::unique_ptr<InstanceLock> InstanceLock::create(const QString &key) {
    return std::make_unique<MutexInstanceLock>(key);
}
