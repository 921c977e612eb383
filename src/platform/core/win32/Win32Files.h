#pragma once

// Files in the user's folders. Standard library only in this header.

#include <string>

namespace Win32Files {

// Removes a link (symbolic link or junction) at `path` itself, never what it points to, so that the file
// written there next is a new file of this user and not a write through the link. Nothing at `path`, or
// an ordinary file or folder, is left alone. On failure returns false and fills `error`.
bool removeLink(const std::wstring &path, std::wstring &error);

} // namespace Win32Files
