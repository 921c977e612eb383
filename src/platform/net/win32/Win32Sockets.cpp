/*
 * Half-closes a Winsock socket; INVALID_SOCKET is cast to the signed parameter type so that the
 * comparison matches.
 */
#include <winsock2.h>

#include "platform/net/win32/Win32Sockets.h"

namespace Win32Sockets {

bool endSending(std::intptr_t socket) {
    return socket != static_cast<std::intptr_t>(INVALID_SOCKET) &&
           shutdown(static_cast<SOCKET>(socket), SD_SEND) == 0;
}

} // namespace Win32Sockets
