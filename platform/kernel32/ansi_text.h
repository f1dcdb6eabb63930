// Conversion of 8-bit text through a code page, for the layer's own "A" functions (file
// names, command lines, profile and registry strings): every one of them goes through the
// machine's active code page, as on the real system.
#pragma once

#include <windows.h>

#include <string>

namespace plat {

constexpr size_t kTerminated = size_t(-1);

// 8-bit text of code page `cp` (CP_ACP: the machine's active page) to UTF-16. `n` counts
// bytes; kTerminated reads up to the first NUL. Bytes the page cannot decode become its
// default character. A NULL `s` gives an empty string.
std::u16string mb_to_u16(const char *s, size_t n = kTerminated, UINT cp = CP_ACP);
// UTF-16 to 8-bit text of code page `cp`; characters it cannot hold become '?' and set
// *used_default.
std::string u16_to_mb(const char16_t *s, size_t n = kTerminated, UINT cp = CP_ACP,
                      bool *used_default = nullptr);
inline std::u16string mb_to_u16(const std::string &s, UINT cp = CP_ACP) { return mb_to_u16(s.data(), s.size(), cp); }
inline std::string u16_to_mb(const std::u16string &s, UINT cp = CP_ACP) { return u16_to_mb(s.data(), s.size(), cp); }

// Lead-byte test of code page `cp` (CP_ACP: the active page).
bool lead_byte(UINT cp, unsigned char b);

}  // namespace plat
