#pragma once

#include <cstdint>

namespace Win32Sockets {

// shutdown(SD_SEND) of a connected socket; false when Winsock refuses.
bool endSending(std::intptr_t socket);

} // namespace Win32Sockets
