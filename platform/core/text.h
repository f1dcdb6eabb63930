// Text helpers of the layer itself: UTF-16 strings of the package against UTF-8 at the
// POSIX boundary (file names, environment, command lines).
#pragma once

#include <winnt.h>

#include <string>

namespace plat {

using u16string = std::u16string;

std::string to_utf8(const char16_t *s, size_t n);
inline std::string to_utf8(const u16string &s) { return to_utf8(s.data(), s.size()); }
inline std::string to_utf8(const char16_t *s) {
  return s ? to_utf8(s, std::char_traits<char16_t>::length(s)) : std::string();
}
u16string from_utf8(const char *s, size_t n);
inline u16string from_utf8(const std::string &s) { return from_utf8(s.data(), s.size()); }

// Simple case folding of one UTF-16 unit, as the system's case-insensitive comparisons do it
// (ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic basic ranges).
char16_t fold_upper(char16_t c);
char16_t fold_lower(char16_t c);
bool iequals(const u16string &a, const u16string &b);
bool iequals_utf8(const std::string &a, const std::string &b);
u16string upper(u16string s);

// Copies a string into a caller's buffer of `size` units the way most W functions do:
// returns the length copied without the terminator, or 0 with nothing written when size is 0.
size_t copy_truncated(const u16string &s, char16_t *buf, size_t size);

}  // namespace plat
