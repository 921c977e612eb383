#pragma once

// The console of the program that started the client. Standard library only in this header.

namespace Win32Console {

// A windowed program gets no console of its own: when it was started from a console, its standard output
// and error go to that console from now on, so the diagnostic lines appear there. Output that was already
// redirected (to a file or a pipe) stays where it goes, and without a parent console nothing changes.
// The console shows UTF-8 while the client runs; its own code page comes back at exit, unless something
// else has changed it since. Ctrl+C in that console does not end the client.
void attachParentConsole();

// Ctrl+Break, closing the console, logoff and shutdown end the client: `handler` runs first, on a thread of
// the system's, and must finish within the few seconds Windows allows; then the console's code page is
// put back and the client ends.
void onConsoleEnd(void (*handler)());

} // namespace Win32Console
