/*
 * Asks the kernel for the user id of a connected socket's peer and compares it with this process's
 * effective one; a negative descriptor or a failed query gives false.
 */
#include "platform/session/PeerUser.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

bool peerIsThisUser(std::intptr_t descriptor, bool) {
    const int socket = static_cast<int>(descriptor);
    if (socket < 0)
        return false;
#if defined(SO_PEERCRED)
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == geteuid();
#else
    uid_t user = 0;
    gid_t group = 0;
    if (getpeereid(socket, &user, &group) != 0)
        return false;
    return user == geteuid();
#endif
}
