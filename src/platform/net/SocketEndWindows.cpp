/*
 * Passes the half-close on to Win32Sockets, whose header brings no Winsock types in here.
 */
#include "platform/net/SocketEnd.h"

#include "platform/net/win32/Win32Sockets.h"

bool endSending(qintptr descriptor) {
    return Win32Sockets::endSending(static_cast<std::intptr_t>(descriptor));
}
