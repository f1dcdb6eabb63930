// ANSI text of the module and string-table functions' A forms: code page 1252 (the machine's
// default), UTF-8 when the machine is set to 65001, and ASCII with '?' for any other page.
#include <cstring>

#include "core/state.h"
#include "core/text.h"
#include "kernel32/module_internal.h"

namespace plat {
namespace {

// Code page 1252 at 0x80..0x9F; the rest of the page is Latin-1.
const char16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::u16string ansi_to_wide(const char *s) {
  if (!s) return std::u16string();
  size_t n = std::strlen(s);
  UINT acp = machine().acp;
  if (acp == 65001) return from_utf8(s, n);
  std::u16string out;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) out += char16_t(c);
    else if (acp == 1252) out += c < 0xA0 ? k1252High[c - 0x80] : char16_t(c);
    else out += u'?';
  }
  return out;
}

std::string wide_to_ansi(const std::u16string &s) {
  UINT acp = machine().acp;
  if (acp == 65001) return to_utf8(s);
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += char(c);
      continue;
    }
    char b = '?';
    if (acp == 1252) {
      if (c >= 0xA0 && c <= 0xFF) b = char(c);
      for (int k = 0; k < 32; ++k)
        if (k1252High[k] == c) b = char(0x80 + k);
    }
    out += b;
  }
  return out;
}

}  // namespace plat
