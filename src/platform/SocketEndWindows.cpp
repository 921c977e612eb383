/*
 * Hands the descriptor to the Win32 helper and returns its answer unchanged.
 */
#include "platform/SocketEnd.h"

#include "platform/win32/Win32Sockets.h"

bool endSending(qintptr descriptor) {
    return Win32Sockets::endSending(static_cast<std::intptr_t>(descriptor));
}
