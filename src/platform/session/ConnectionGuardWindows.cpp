#include "platform/session/ConnectionGuard.h"

#include "platform/session/win32/Win32Guard.h"

#include <QCoreApplication>
#include <QDir>

namespace {
// The guard waits on a handle to the client process and on an event the client sets when it lets the guard
// go; both are inherited, and the guard runs outside the client's job where that job allows it.
class EventConnectionGuard : public ConnectionGuard {
public:
    explicit EventConnectionGuard(QString program) : m_program(std::move(program)) {}

    PlatformResult start() override {
        if (m_event)
            return PlatformResult::success();
        const QString program = m_program.isEmpty() ? QCoreApplication::applicationFilePath() : m_program;
        std::wstring error;
        m_event = Win32Guard::start(QDir::toNativeSeparators(program).toStdWString(), error);
        if (!m_event)
            return PlatformResult::failure(QStringLiteral("guard: cannot start ") + program +
                                           QStringLiteral(": ") + QString::fromStdWString(error));
        return PlatformResult::success();
    }

    void release() override {
        Win32Guard::release(m_event);
        m_event = nullptr;
    }

    bool started() const override { return m_event != nullptr; }

    // The event stays unset until the process ends: then the guard acts.

private:
    QString m_program;
    void *m_event = nullptr;
};
} // namespace

std::unique_ptr<ConnectionGuard> ConnectionGuard::create(const QString &program) {
    return std::make_unique<EventConnectionGuard>(program);
}
