// The code-page tables the converters use: the single-byte pages' upper halves (ours,
// from the published charts) and the double-byte Japanese page, built once at run time.
#pragma once

#include <cstdint>

namespace plat {

extern const char16_t kCp1252High[128];
extern const char16_t kCp1255High[128];
extern const char16_t kCp437High[128];

// Shift-JIS as the system's page 932 has it. `to_wide` indexes single bytes (0x00-0xFF)
// and pairs (lead << 8 | trail); 0 is "no character" except at index 0. `from_wide` gives,
// per UTF-16 unit, the single byte (< 0x100) or the pair, 0 for none.
struct DoubleBytePage {
  char16_t to_wide[65536];
  uint16_t from_wide[65536];
};
// NULL when the C library cannot supply the page.
const DoubleBytePage *cp932_table();

inline bool cp932_lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline bool cp932_trail(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

}  // namespace plat
