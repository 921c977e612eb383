#include "platform/core/ChildCoreProcesses.h"
#include "platform/core/CoreExecutable.h"

#include "platform/core/win32/Win32Processes.h"

namespace {
const QString kCoreProgram = QStringLiteral("xray.exe");

// taskkill from the system folder only: a taskkill.exe in the working or program folder must not run on
// every connect. Only this user's cores: another user's on the same machine are theirs. Without a system
// folder or a user name the kill reports that it could not run.
CommandRunner::Command taskkill() {
    const std::wstring system = Win32Processes::systemFolder();
    const std::wstring user = Win32Processes::currentUserName();
    CommandRunner::Command command;
    if (!system.empty() && !user.empty())
        command.program = QString::fromStdWString(system) + QStringLiteral("\\taskkill.exe");
    command.arguments = {QStringLiteral("/F"), QStringLiteral("/IM"), kCoreProgram, QStringLiteral("/FI"),
                         QStringLiteral("USERNAME eq ") + QString::fromStdWString(user)};
    command.decodeOutput = [](const QByteArray &bytes) {
        return QString::fromStdWString(Win32Processes::fromOemCodePage(bytes.toStdString()));
    };
    return command;
}
} // namespace

// xray-core\xray.exe beside the client, else under the working directory; taskkill ends every xray.exe of
// the user, and the next core starts only once none is left. A job object ends the core with the client.
std::unique_ptr<CoreProcesses> CoreProcesses::create() {
    auto processes = std::make_unique<ChildCoreProcesses>(
        CoreExecutable::locate(kCoreProgram), taskkill(), ChildCoreProcesses::AnyLeft([]() {
            return Win32Processes::anyOfUserNamed(kCoreProgram.toStdWString());
        }));
    ChildCoreProcesses::DiesWithClient tie;
    tie.afterStart = [](qint64 processId) {
        std::wstring error;
        return Win32Processes::endsWithThisProcess(static_cast<unsigned long>(processId), error)
                   ? QString()
                   : QString::fromStdWString(error);
    };
    processes->setDiesWithClient(std::move(tie));
    return processes;
}
