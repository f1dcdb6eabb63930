// The system's message texts for its error codes (what FormatMessage finds "from the
// system").
#pragma once

#include <windows.h>

namespace plat {

// The text of system message `code` ending in CR LF, as the system stores it, or NULL when
// the code has none. An HRESULT of the Win32 facility finds the text of its code.
const char16_t *system_message(DWORD code);

}  // namespace plat
