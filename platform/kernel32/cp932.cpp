// The double-byte Japanese page 932, built once at run time from the C library's own
// converter for that page (every byte pair and every UTF-16 unit is asked once). Bytes
// that the system's page decodes to private-use characters are set here explicitly.
#include <iconv.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "kernel32/cp_tables.h"

namespace plat {
namespace {

// Decodes `n` bytes into one UTF-16 unit; 0 when the converter knows no single unit.
char16_t decode(iconv_t cd, const unsigned char *bytes, size_t n) {
  char in[2];
  std::memcpy(in, bytes, n);
  unsigned char out[8];
  char *ip = in, *op = reinterpret_cast<char *>(out);
  size_t il = n, ol = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || il != 0 || sizeof out - ol != 2) return 0;
  return char16_t(out[0] | (out[1] << 8));
}

uint16_t encode(iconv_t cd, char16_t c) {
  char in[2] = {char(c & 0xFF), char(c >> 8)};
  unsigned char out[8];
  char *ip = in, *op = reinterpret_cast<char *>(out);
  size_t il = 2, ol = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || il != 0) return 0;
  size_t got = sizeof out - ol;
  if (got == 1) return out[0];
  if (got == 2 && cp932_lead(out[0])) return uint16_t(out[0] << 8 | out[1]);
  return 0;
}

DoubleBytePage *build() {
  iconv_t dec = iconv_open("UTF-16LE", "CP932");
  iconv_t enc = iconv_open("CP932", "UTF-16LE");
  if (dec == iconv_t(-1) || enc == iconv_t(-1)) {
    if (dec != iconv_t(-1)) iconv_close(dec);
    if (enc != iconv_t(-1)) iconv_close(enc);
    return nullptr;
  }
  auto page = std::make_unique<DoubleBytePage>();
  std::memset(page.get(), 0, sizeof(DoubleBytePage));
  for (unsigned b = 1; b < 0x100; ++b) {
    if (cp932_lead(static_cast<unsigned char>(b))) continue;
    unsigned char c = static_cast<unsigned char>(b);
    page->to_wide[b] = decode(dec, &c, 1);
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!cp932_lead(static_cast<unsigned char>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (!cp932_trail(static_cast<unsigned char>(trail))) continue;
      unsigned char pair[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      page->to_wide[lead << 8 | trail] = decode(dec, pair, 2);
    }
  }
  for (unsigned c = 1; c < 0x10000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    page->from_wide[c] = encode(enc, char16_t(c));
  }
  iconv_close(dec);
  iconv_close(enc);
  // The page's single bytes outside the JIS sets: 0x80 is U+0080, 0xA0 and 0xFD-0xFF map to
  // the private-use characters U+F8F0-U+F8F3, both ways.
  const struct { unsigned char byte; char16_t wide; } extra[] = {
      {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};
  for (auto &e : extra) {
    page->to_wide[e.byte] = e.wide;
    page->from_wide[e.wide] = e.byte;
  }
  return page.release();
}

}  // namespace

const DoubleBytePage *cp932_table() {
  static std::once_flag once;
  static const DoubleBytePage *page = nullptr;  // kept for the life of the process
  std::call_once(once, [] { page = build(); });
  return page;
}

}  // namespace plat
