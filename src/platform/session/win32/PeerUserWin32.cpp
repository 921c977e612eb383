/*
 * Decides whether the process at the other end of a named pipe runs as the same user as this one,
 * going from the pipe to a process id, to a process handle, to the SID in its token. Any step that
 * fails answers false.
 */
#include "platform/session/PeerUser.h"

#include "platform/session/win32/Win32Session.h"

#include <windows.h>

#include <memory>
#include <vector>

bool peerIsThisUser(std::intptr_t descriptor, bool weListen) {
    const auto pipe = reinterpret_cast<HANDLE>(descriptor);
    ULONG peerId = 0;
    const BOOL known =
        weListen ? GetNamedPipeClientProcessId(pipe, &peerId) : GetNamedPipeServerProcessId(pipe, &peerId);
    if (!known)
        return false;
    HANDLE peer = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, peerId);
    if (!peer)
        return false;
    const std::unique_ptr<void, decltype(&CloseHandle)> peerGuard(peer, &CloseHandle);
    const std::vector<unsigned char> theirs = Win32Session::userSidOf(peer);
    // An unreadable SID comes back empty, and two empty ones would compare equal, so that case is
    // ruled out first.
    return !theirs.empty() && theirs == Win32Session::userSidOf(GetCurrentProcess());
}
