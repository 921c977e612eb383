/*
 * Half-closes a socket through shutdown(SHUT_WR), turning negative descriptors away before the
 * system call.
 */
#include "platform/net/SocketEnd.h"

#include <sys/socket.h>

bool endSending(qintptr descriptor) {
    return descriptor >= 0 && ::shutdown(static_cast<int>(descriptor), SHUT_WR) == 0;
}
