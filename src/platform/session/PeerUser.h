#pragma once

#include <cstdint>

// Whether the process at the other end of a connected local socket runs as the current user.
// `descriptor` is QLocalSocket::socketDescriptor(); `weListen` tells which end this process holds (a
// Windows pipe names its server and its client apart). False whenever the answer cannot be had.
bool peerIsThisUser(std::intptr_t descriptor, bool weListen);
