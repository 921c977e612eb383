#pragma once

// The per-user Run value that starts the client at logon, shared by the client and the Win32 test that
// checks it under Wine. Standard library only in this header.

#include <string>

namespace RunValue {

// Under HKEY_CURRENT_USER: no administrator rights needed.
inline constexpr const wchar_t *kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Where Task Manager's start-up list (and the Settings app) keeps a Run value it switched off.
inline constexpr const wchar_t *kApprovedKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
// The product's name: the installer removes the value by it.
inline constexpr const wchar_t *kValueName = L"Norvel加速器";

// `program` quoted as the first word of a command line, then `option` (a plain word). Windows takes a
// quoted program name up to the next quote with nothing escaped inside, so spaces, Chinese, = and % are
// plain text there; a path with a quote (which no Windows file name holds) or a control character cannot
// be written and gives the empty text.
std::wstring commandLine(const std::wstring &program, const std::wstring &option);

// The value's text; false when it is not there or not text.
bool read(const std::wstring &name, std::wstring &data);
// Writes the value as REG_SZ (never expanded, so a % of the path stays as it is). Empty `error` on
// success.
void write(const std::wstring &name, const std::wstring &data, std::wstring &error);
// Removes the value and any mark of it in the start-up list; one that is not there is no failure.
void remove(const std::wstring &name, std::wstring &error);

// False while the start-up list has the value switched off (the first byte of its mark is odd).
bool approved(const std::wstring &name);
// Drops the start-up list's mark, so that a value written now runs.
void clearMark(const std::wstring &name, std::wstring &error);

} // namespace RunValue
