// Winsock first: <windows.h> would pull in the old Winsock otherwise.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <iphlpapi.h>

#include "platform/net/win32/LoopbackPort.h"

#include <memory>
#include <vector>

namespace LoopbackPort {

namespace {
// The table as GetExtendedTcpTable fills it; it may grow between the size query and the read.
std::vector<unsigned char> listenerTable(ULONG family) {
    std::vector<unsigned char> buffer;
    DWORD size = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD status = GetExtendedTcpTable(buffer.empty() ? nullptr : buffer.data(), &size, FALSE,
                                                 family, TCP_TABLE_OWNER_PID_LISTENER, 0);
        if (status == NO_ERROR)
            return buffer;
        if (status != ERROR_INSUFFICIENT_BUFFER)
            return {};
        buffer.resize(size);
    }
    return {};
}

unsigned short portOf(DWORD networkOrderPort) {
    return ntohs(static_cast<unsigned short>(networkOrderPort & 0xFFFF));
}
} // namespace

bool findListener(unsigned short port, unsigned long &pid) {
    pid = 0;
    const std::vector<unsigned char> v4 = listenerTable(AF_INET);
    if (!v4.empty()) {
        const auto *table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID *>(v4.data());
        for (DWORD i = 0; i < table->dwNumEntries; ++i) {
            if (portOf(table->table[i].dwLocalPort) == port) {
                pid = table->table[i].dwOwningPid;
                return true;
            }
        }
    }
    const std::vector<unsigned char> v6 = listenerTable(AF_INET6);
    if (!v6.empty()) {
        const auto *table = reinterpret_cast<const MIB_TCP6TABLE_OWNER_PID *>(v6.data());
        for (DWORD i = 0; i < table->dwNumEntries; ++i) {
            if (portOf(table->table[i].dwLocalPort) == port) {
                pid = table->table[i].dwOwningPid;
                return true;
            }
        }
    }
    return false;
}

std::wstring imageNameOf(unsigned long pid) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return {};
    const std::unique_ptr<void, decltype(&CloseHandle)> guard(process, &CloseHandle);
    wchar_t path[MAX_PATH * 2];
    DWORD length = MAX_PATH * 2;
    if (!QueryFullProcessImageNameW(process, 0, path, &length))
        return {};
    const std::wstring full(path, length);
    const size_t slash = full.find_last_of(L"\\/");
    return slash == std::wstring::npos ? full : full.substr(slash + 1);
}

Check check(unsigned short port) {
    Check result;
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return result;
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        result.bindError = WSAGetLastError();
        WSACleanup();
        return result;
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int bound = bind(s, reinterpret_cast<const sockaddr *>(&address), sizeof(address));
    result.bindError = bound == 0 ? 0 : WSAGetLastError();
    closesocket(s);
    WSACleanup();
    if (bound == 0) {
        // Windows lets the same user bind 127.0.0.1 beside a listener on 0.0.0.0 or [::], and the more
        // specific socket then takes that program's local connections: a listed listener holds the port.
        result.listed = findListener(port, result.ownerPid);
        result.state = result.listed ? State::Taken : State::Free;
        if (result.ownerPid != 0)
            result.ownerImage = imageNameOf(result.ownerPid);
    } else {
        classify(port, result);
    }
    return result;
}

void classify(unsigned short port, Check &check) {
    if (check.bindError != WSAEACCES && check.bindError != WSAEADDRINUSE)
        return;
    // A program that holds the port with SO_EXCLUSIVEADDRUSE also makes the bind fail with WSAEACCES:
    // only a port no program listens on is the system's.
    check.listed = findListener(port, check.ownerPid);
    check.state = check.listed || check.bindError == WSAEADDRINUSE ? State::Taken : State::Reserved;
    if (check.ownerPid != 0)
        check.ownerImage = imageNameOf(check.ownerPid);
}

} // namespace LoopbackPort
