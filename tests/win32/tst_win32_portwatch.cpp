// Who holds a local port (the TCP table and the test bind), and the change notification on the user's
// Internet Settings key. A real excluded port range, the bind Windows refuses on a port held with
// exclusive access, and the power message need a real Windows: Wine has no excluded port ranges, answers
// such a bind otherwise, and sends no power broadcasts.

#include <winsock2.h>
#include <ws2tcpip.h>

#include "Win32Test.h"
#include "platform/net/win32/LoopbackPort.h"
#include "platform/proxy/win32/RegistryWatch.h"

#include <string>

using namespace Win32Test;

namespace {

std::wstring ownImageName() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring full(path, length);
    return full.substr(full.find_last_of(L"\\/") + 1);
}

// A listening socket of this program on `host` (127.0.0.1 unless told), on a port the system picks, with
// exclusive access when asked; its port, or 0.
unsigned short listenOn(SOCKET &s, unsigned long host = INADDR_LOOPBACK, bool exclusive = false) {
    s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    BOOL on = TRUE;
    if (exclusive)
        setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&on), sizeof(on));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(host);
    int size = sizeof(address);
    if (bind(s, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || listen(s, 1) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        return 0;
    return ntohs(address.sin_port);
}

void listenerIsNamed(Case &c) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = INVALID_SOCKET;
    const unsigned short port = listenOn(s);
    if (!c.check(port != 0, L"this program listens on 127.0.0.1"))
        return;
    const LoopbackPort::Check found = LoopbackPort::check(port);
    c.check(found.state == LoopbackPort::State::Taken, L"the port is taken");
    c.check(found.listed, L"the TCP table lists the listener");
    const bool named = found.ownerPid != 0;
    if (named) {
        c.check(found.ownerPid == GetCurrentProcessId(), L"the TCP table names this process");
        c.check(found.ownerImage == ownImageName(),
                L"by its image name " + ownImageName() + L", not " + found.ownerImage);
    }
    closesocket(s);

    const LoopbackPort::Check free = LoopbackPort::check(port);
    c.check(free.state == LoopbackPort::State::Free, L"once closed the port is free");
    c.check(!free.listed && free.ownerImage.empty(), L"and nobody is named");
    WSACleanup();
    if (!named && !c.failed())
        c.skip(L"the TCP table lists the listener without its owning process (dwOwningPid 0), as Wine does; "
               L"the owner's name is checked on Windows only");
}

// A program holding the port with SO_EXCLUSIVEADDRUSE makes Windows refuse the test bind with WSAEACCES,
// the error of a port the system reserved: the TCP table tells them apart and names the program. Wine has
// neither excluded port ranges nor Windows' answer to such a bind, so the refusal is also handed to
// classify() directly, with the program listening and once it is gone.
void exclusiveHolderIsAProgram(Case &c) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = INVALID_SOCKET;
    const unsigned short port = listenOn(s, INADDR_LOOPBACK, true);
    if (!c.check(port != 0, L"this program listens on 127.0.0.1 with exclusive access")) {
        closesocket(s);
        WSACleanup();
        return;
    }
    const LoopbackPort::Check found = LoopbackPort::check(port);
    c.check(found.state == LoopbackPort::State::Taken,
            L"the port is a program's, not reserved (bind error " + std::to_wstring(found.bindError) + L")");
    LoopbackPort::Check refused;
    refused.bindError = WSAEACCES;
    LoopbackPort::classify(port, refused);
    c.check(refused.state == LoopbackPort::State::Taken && refused.listed,
            L"an access refusal on a port a program listens on is that program's");
    if (refused.ownerPid != 0)
        c.check(refused.ownerImage == ownImageName(), L"and names it: " + refused.ownerImage);
    closesocket(s);

    LoopbackPort::Check reserved;
    reserved.bindError = WSAEACCES;
    LoopbackPort::classify(port, reserved);
    c.check(reserved.state == LoopbackPort::State::Reserved && !reserved.listed,
            L"an access refusal on a port nobody listens on is the system's reservation");
    WSACleanup();
}

// A program listening on every address (0.0.0.0) holds the loopback port as well: Windows lets this user
// bind 127.0.0.1 beside it, and the core would then take that program's local connections. Wine refuses
// that bind as Linux does, so here the refusal says it; on Windows the TCP table does.
void wildcardListenerHoldsTheLoopbackPort(Case &c) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = INVALID_SOCKET;
    const unsigned short port = listenOn(s, INADDR_ANY);
    if (!c.check(port != 0, L"this program listens on 0.0.0.0")) {
        closesocket(s);
        WSACleanup();
        return;
    }
    const LoopbackPort::Check found = LoopbackPort::check(port);
    c.check(found.state == LoopbackPort::State::Taken && found.listed,
            L"the loopback port is taken (bind error " + std::to_wstring(found.bindError) + L")");
    closesocket(s);
    c.check(LoopbackPort::check(port).state == LoopbackPort::State::Free, L"once closed the port is free");
    WSACleanup();
}

// The image name of a process, as the toast shows it.
void imageNameOfAProcess(Case &c) {
    c.check(LoopbackPort::imageNameOf(GetCurrentProcessId()) == ownImageName(),
            L"this process is " + ownImageName() + L", not " +
                LoopbackPort::imageNameOf(GetCurrentProcessId()));
    c.check(LoopbackPort::imageNameOf(0).empty(), L"no process, no name");
}

void settingChangeIsNotified(Case &c) {
    RegistryWatch::Watch watch;
    std::wstring error;
    if (!c.check(watch.open(error) && watch.arm(error), L"the watch opens: " + error))
        return;
    c.check(WaitForSingleObject(static_cast<HANDLE>(watch.event()), 200) == WAIT_TIMEOUT,
            L"nothing is told before a change");
    const DWORD before = readDword(L"ProxyEnable", 0);
    writeDword(L"ProxyEnable", before ? 0 : 1);
    c.check(WaitForSingleObject(static_cast<HANDLE>(watch.event()), 2000) == WAIT_OBJECT_0,
            L"a change of ProxyEnable is told");
    // Armed again, the next change is told too, also one in the per-connection subkey.
    c.check(watch.arm(error), L"the watch arms again: " + error);
    const BYTE bytes[] = {0x46, 0, 0, 0};
    RegSetKeyValueW(HKEY_CURRENT_USER, (std::wstring(kInternetSettings) + L"\\Connections").c_str(),
                    L"NorvelWatchTest", REG_BINARY, bytes, sizeof(bytes));
    c.check(WaitForSingleObject(static_cast<HANDLE>(watch.event()), 2000) == WAIT_OBJECT_0,
            L"a change under Connections is told");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, (std::wstring(kInternetSettings) + L"\\Connections").c_str(),
                       L"NorvelWatchTest");
    writeDword(L"ProxyEnable", before);
}

} // namespace

int main() {
    return run({{"listenerIsNamed", listenerIsNamed},
                {"exclusiveHolderIsAProgram", exclusiveHolderIsAProgram},
                {"wildcardListenerHoldsTheLoopbackPort", wildcardListenerHoldsTheLoopbackPort},
                {"imageNameOfAProcess", imageNameOfAProcess},
                {"settingChangeIsNotified", settingChangeIsNotified}});
}
