/*
 * Keeps the client's logon entry as one Run value in the user's registry and turns RunValue's
 * error texts into results. The path goes through commandLine() first, and an empty command stops
 * enable() and followClient() before anything is written. Enabling also clears the start-up list's
 * mark, following a moved client leaves it, and disabling drops value and mark together.
 */
#include "platform/launch/LaunchAtLoginWindows.h"

#include "platform/launch/win32/RunValue.h"

#include <QCoreApplication>
#include <QDir>

namespace {
PlatformResult resultOf(const std::wstring &error) {
    return error.empty() ? PlatformResult::success()
                         : PlatformResult::failure(QString::fromStdWString(error));
}
} // namespace

std::unique_ptr<LaunchAtLogin> LaunchAtLogin::create() {
    return std::make_unique<LaunchAtLoginWindows>(
        QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
}

LaunchAtLoginWindows::LaunchAtLoginWindows(QString clientPath) : m_clientPath(std::move(clientPath)) {}

QString LaunchAtLoginWindows::commandLine() const {
    return QString::fromStdWString(
        RunValue::commandLine(m_clientPath.toStdWString(), kOption.toStdWString()));
}

bool LaunchAtLoginWindows::isEnabled() const {
    std::wstring data;
    // A missing mark counts as approved, so the value itself must be found first.
    return RunValue::read(RunValue::kValueName, data) && RunValue::approved(RunValue::kValueName);
}

PlatformResult LaunchAtLoginWindows::enable() {
    const QString command = commandLine();
    if (command.isEmpty())
        return PlatformResult::failure(QStringLiteral("the client's path cannot stand in a command line: ") +
                                       m_clientPath);
    std::wstring error;
    RunValue::write(RunValue::kValueName, command.toStdWString(), error);
    // clearMark() empties error before it works, so calling it after a failed write would hide
    // that failure.
    if (error.empty())
        RunValue::clearMark(RunValue::kValueName, error);
    return resultOf(error);
}

PlatformResult LaunchAtLoginWindows::disable() {
    std::wstring error;
    RunValue::remove(RunValue::kValueName, error);
    return resultOf(error);
}

// Only the command changes: a value the user switched off in the start-up list stays off.
PlatformResult LaunchAtLoginWindows::followClient() {
    std::wstring data;
    if (!RunValue::read(RunValue::kValueName, data))
        return PlatformResult::success();
    const QString command = commandLine();
    // A path that cannot be written leaves the old value as it is and is no failure here, unlike
    // in enable().
    if (command.isEmpty() || QString::fromStdWString(data) == command)
        return PlatformResult::success();
    std::wstring error;
    RunValue::write(RunValue::kValueName, command.toStdWString(), error);
    return resultOf(error);
}
