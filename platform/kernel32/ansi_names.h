// File names and folder names of the A functions: 8-bit text in the active code page,
// converted to and from the UTF-16 the W functions take.
#pragma once

#include <windows.h>

#include <string>

namespace plat {

// Converts a NUL-terminated 8-bit name; false (with ERROR_INVALID_PARAMETER set) for NULL.
bool acp_name_to_wide(LPCSTR s, std::u16string &out);
// The 8-bit form of a name; unmappable characters become the code page's default character.
std::string wide_name_to_acp(const std::u16string &s);

// Copies text into a caller's buffer the way GetSystemDirectory, GetTempPath and their
// relatives answer: the length without the terminator when it fits, otherwise the size
// needed including the terminator, with the buffer left alone.
DWORD copy_path_answer(const std::u16string &s, LPWSTR buf, DWORD size);
DWORD copy_path_answer_acp(const std::u16string &s, LPSTR buf, DWORD size);

}  // namespace plat
