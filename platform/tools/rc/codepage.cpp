// Code pages of resource scripts: 1252 and 65001.
#include "codepage.h"

#include <cstdint>

namespace rc {
namespace {

const char16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::u16string from_utf8(const std::string &s) {
  std::u16string out;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(s.data());
  size_t n = s.size(), i = 0;
  while (i < n) {
    uint32_t c = p[i];
    size_t len = 1;
    if (c >= 0xF0 && c < 0xF8) { len = 4; c &= 0x07; }
    else if (c >= 0xE0 && c < 0xF0) { len = 3; c &= 0x0F; }
    else if (c >= 0xC0 && c < 0xE0) { len = 2; c &= 0x1F; }
    else if (c >= 0x80) { out += char16_t(0xFFFD); ++i; continue; }
    if (i + len > n) { out += char16_t(0xFFFD); break; }
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) { ok = false; break; }
      c = (c << 6) | (p[i + k] & 0x3F);
    }
    if (!ok) { out += char16_t(0xFFFD); ++i; continue; }
    i += len;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += char16_t(0xD800 + (c >> 10));
      out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      out += char16_t(c);
    }
  }
  return out;
}

}  // namespace

bool code_page_supported(unsigned cp) { return cp == 1252 || cp == 65001; }

std::u16string decode(const std::string &bytes, unsigned cp) {
  if (cp == 65001) return from_utf8(bytes);
  std::u16string out;
  for (unsigned char c : bytes) out += c >= 0x80 && c < 0xA0 ? k1252High[c - 0x80] : char16_t(c);
  return out;
}

}  // namespace rc
