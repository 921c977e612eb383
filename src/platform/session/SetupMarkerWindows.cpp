#include "platform/session/SetupMarker.h"

#include "platform/session/win32/Win32Session.h"

PlatformResult SetupMarker::hold() {
    std::wstring error;
    // Existed: a client of another user in this session (run as that user) holds it; the name is taken.
    if (Win32Session::holdMutex(kName.toStdWString(), error) == Win32Session::MutexState::Failed)
        return PlatformResult::failure(QString::fromStdWString(error));
    return PlatformResult::success();
}
