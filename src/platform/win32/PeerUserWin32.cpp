/*
 * Compares the user of the process at the other end of a named pipe with the current one. The pipe
 * gives a process id, the id a handle, and userSidOf() the SID bytes to compare; a failure on the
 * way answers false.
 */
#include "platform/PeerUser.h"

#include <windows.h>

#include <memory>
#include <vector>

namespace {
// The user SID of a process's token, as bytes; empty when it cannot be read.
std::vector<unsigned char> userSidOf(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    const std::unique_ptr<void, decltype(&CloseHandle)> tokenGuard(token, &CloseHandle);
    DWORD size = 0;
    // A first call without a buffer, only to learn the size.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0)
        return {};
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        return {};
    // Points into `buffer`, hence the copy that is returned.
    const PSID sid = reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid;
    if (!IsValidSid(sid))
        return {};
    const auto *bytes = static_cast<const unsigned char *>(sid);
    return std::vector<unsigned char>(bytes, bytes + GetLengthSid(sid));
}
} // namespace

bool peerIsThisUser(std::intptr_t descriptor, bool weListen) {
    const auto pipe = reinterpret_cast<HANDLE>(descriptor);
    ULONG peerId = 0;
    // The listening end asks for the client's id, the connecting end for the server's.
    const BOOL known =
        weListen ? GetNamedPipeClientProcessId(pipe, &peerId) : GetNamedPipeServerProcessId(pipe, &peerId);
    if (!known)
        return false;
    HANDLE peer = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, peerId);
    if (!peer)
        return false;
    const std::unique_ptr<void, decltype(&CloseHandle)> peerGuard(peer, &CloseHandle);
    const std::vector<unsigned char> theirs = userSidOf(peer);
    // The check for empty keeps two unreadable SIDs from passing as equal.
    return !theirs.empty() && theirs == userSidOf(GetCurrentProcess());
}
