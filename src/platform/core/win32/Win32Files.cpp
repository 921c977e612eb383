#include "platform/core/win32/Win32Files.h"

#include <windows.h>

namespace Win32Files {

bool removeLink(const std::wstring &path, std::wstring &error) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return true;
    // Both act on the link, not its target: a link to a folder is removed as a folder.
    const BOOL removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? RemoveDirectoryW(path.c_str())
                                                                      : DeleteFileW(path.c_str());
    if (!removed) {
        error = L"cannot remove the link at " + path + L": error " + std::to_wstring(GetLastError());
        return false;
    }
    return true;
}

} // namespace Win32Files
