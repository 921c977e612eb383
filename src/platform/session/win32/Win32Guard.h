#pragma once

// The client's guard on Windows: started with a handle to the client process it can only wait on and an
// event the client sets when it lets the guard go, both inherited and named on its command line, and nothing
// else of the client's. Standard library only in this header.

#include <string>

namespace Win32Guard {

// Starts `program` as "program --guard PROCESS EVENT", outside the job this process is in where that job
// lets it (a kill-on-close job would end the guard with the client). The event the client sets to let the
// guard go; null with `error` set when the guard could not be started.
void *start(const std::wstring &program, std::wstring &error);

// Sets the event and closes it: the guard ends without touching anything.
void release(void *event);

// In the guard: the handles from its command line, checked to be what a client hands down (a process it can
// wait on, an event). False with `error` set otherwise.
bool adopt(const std::wstring &processText, const std::wstring &eventText, void *&process, void *&event,
           std::wstring &error);

// Whether the event is set; the guard asks when the client has ended, which may have happened right after.
bool isSet(void *event);

} // namespace Win32Guard
