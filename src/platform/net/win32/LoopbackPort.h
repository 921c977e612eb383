#pragma once

// Whether the core can listen on 127.0.0.1:port, and who listens there. Standard library only in this
// header.

#include <string>

namespace LoopbackPort {

enum class State { Free, Taken, Reserved, Unknown };

struct Check {
    State state = State::Unknown;
    // Whether the TCP table lists a listener on the port.
    bool listed = false;
    // The listening process when the TCP table names one; 0 otherwise.
    unsigned long ownerPid = 0;
    // Its executable's file name ("python.exe"); empty when the process cannot be opened.
    std::wstring ownerImage;
    // The Winsock error of the test bind, 0 when it succeeded.
    int bindError = 0;
};

// Binds 127.0.0.1:port as the core would (no socket options) and classifies a failure; a bind that
// succeeds beside a listener on another address of the port (0.0.0.0, [::]) is a taken port too.
Check check(unsigned short port);
// What a failed bind of `check.bindError` means: WSAEADDRINUSE, or WSAEACCES while the TCP table lists a
// listener (one holding the port with SO_EXCLUSIVEADDRUSE), is a program, which the table then names;
// WSAEACCES with no listener is a port the system reserved (an excluded port range).
void classify(unsigned short port, Check &check);

// Whether a listener on `port` on any local IPv4 or IPv6 address is listed, and its process (0 when the
// table does not say).
bool findListener(unsigned short port, unsigned long &pid);
// The file name of the process's executable; empty when it cannot be read.
std::wstring imageNameOf(unsigned long pid);

} // namespace LoopbackPort
