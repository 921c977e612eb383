#pragma once

// The console of the program that started the client. Standard library only in this header.

namespace Win32Console {

// A windowed program gets no console of its own: when it was started from a console, its standard output
// and error go to that console from now on, so the diagnostic lines appear there. Output that was already
// redirected (to a file or a pipe) stays where it goes, and without a parent console nothing changes.
// The console shows UTF-8 while the client runs; its own code page comes back at exit. Ctrl+C in that
// console does not end the client; closing the console window still does.
void attachParentConsole();

} // namespace Win32Console
