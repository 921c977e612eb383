#pragma once

// The user and the logon session the client runs in. Standard library only in this header.

#include <cstddef>
#include <string>
#include <vector>

namespace Win32Session {

// The user SID of a process's token (a process HANDLE), as bytes; empty when it cannot be read.
std::vector<unsigned char> userSidOf(void *process);

// The current user's SID as text ("S-1-5-21-..."); empty when it cannot be read.
std::wstring currentUserSid();

enum class MutexState { Created, Existed, Failed };

// Creates the named mutex, or opens it when another process holds it already, and keeps this process's
// handle until the process ends: the name is taken as long as one holder lives. `name` should start with
// "Local\" to stay within the logon session. On Failed, `error` says why.
MutexState holdMutex(const std::wstring &name, std::wstring &error);

// Leaves `text` (at most kMaxNoteChars) under the named object `name` ("Local\..."), readable by this
// user's processes for as long as this process runs; the object has the default security of the user's
// token. Fails when the name is taken already. On failure, `error` says why.
constexpr std::size_t kMaxNoteChars = 256;
bool leaveNote(const std::wstring &name, const std::wstring &text, std::wstring &error);
// The text a live process left under `name`; empty when there is none or it cannot be read.
std::wstring readNote(const std::wstring &name);

} // namespace Win32Session
