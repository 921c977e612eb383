#include "platform/ChildCoreProcesses.h"
#include "platform/CoreExecutable.h"

#include "platform/win32/Win32Processes.h"

namespace {
const QString kCoreProgram = QStringLiteral("xray.exe");

// taskkill from the system folder only: a taskkill.exe in the working or program folder must not run on
// every connect. Without a system folder the kill reports that it could not run.
CommandRunner::Command taskkill() {
    const std::wstring system = Win32Processes::systemFolder();
    CommandRunner::Command command;
    command.program =
        system.empty() ? QString() : QString::fromStdWString(system) + QStringLiteral("\\taskkill.exe");
    command.arguments = {QStringLiteral("/F"), QStringLiteral("/IM"), kCoreProgram};
    command.decodeOutput = [](const QByteArray &bytes) {
        return QString::fromStdWString(Win32Processes::fromOemCodePage(bytes.toStdString()));
    };
    return command;
}
} // namespace

// xray-core\xray.exe under the working directory, else beside the client; taskkill ends every xray.exe of
// the user, and the next core starts only once none is left.
std::unique_ptr<CoreProcesses> CoreProcesses::create() {
    return std::make_unique<ChildCoreProcesses>(
        CoreExecutable::locate(kCoreProgram), taskkill(), ChildCoreProcesses::AnyLeft([]() {
            return Win32Processes::anyOfUserNamed(kCoreProgram.toStdWString());
        }));
}
