// PCL compression method 3 (delta row), see compress.h. Unchanged bytes are skipped eight at
// a time: consecutive raster rows mostly repeat.
#include "compress.h"

#include <cstdint>
#include <cstring>

namespace {

// The first byte from i on that differs from the seed (length when none does); i >= 1.
DWORD NextChange(const BYTE *seed, const BYTE *row, DWORD i, DWORD length) {
  while (i + 8 <= length) {
    uint64_t a, b;
    memcpy(&a, row + i, 8);
    memcpy(&b, seed + i, 8);
    if (a != b) return i + static_cast<DWORD>(__builtin_ctzll(a ^ b) / 8);  // little-endian: the first that differs
    i += 8;
  }
  while (i < length && row[i] == seed[i]) ++i;
  return i;
}

// How many bytes from i on (i itself differs) differ from the seed in a row, at most
// DELTAROW_MAX_STRETCH: a zero byte of row ^ seed ends the stretch.
DWORD StretchLength(const BYTE *seed, const BYTE *row, DWORD i, DWORD length) {
  if (i + 8 <= length) {
    uint64_t a, b;
    memcpy(&a, row + i, 8);
    memcpy(&b, seed + i, 8);
    // Byte i differs (also when only its masked first-byte value does).
    const uint64_t x = (a ^ b) | 0xFF;
    // The lowest flagged byte is always a true zero (borrows run towards higher bytes).
    const uint64_t z = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
    return z ? static_cast<DWORD>(__builtin_ctzll(z) / 8) : DELTAROW_MAX_STRETCH;
  }
  DWORD count = 1;
  while (i + count < length && count < DELTAROW_MAX_STRETCH && row[i + count] != seed[i + count]) ++count;
  return count;
}

}  // namespace

DWORD pdlDeltaRow(const BYTE *seed, const BYTE *row, BYTE *out, DWORD length, BYTE firstByteMask) {
  if (!seed || !row || !out) return PCL_NOT_ENCODED;
  if (length == 0) return 0;
  // The first byte counts only under its mask.
  const BYTE first = static_cast<BYTE>(row[0] & firstByteMask);
  DWORD used = 0;
  DWORD pos = 0;  // first byte after the previous stretch
  DWORD i = first != seed[0] ? 0 : NextChange(seed, row, 1, length);
  while (i < length) {
    // A stretch of changed bytes, at most eight.
    const DWORD count = StretchLength(seed, row, i, length);
    DWORD offset = i - pos;
    // Command byte, extension bytes for long offsets, then the bytes.
    const DWORD extension = offset >= DELTAROW_OFFSET_EXTENDED ? (offset - DELTAROW_OFFSET_EXTENDED) / 255 + 1 : 0;
    if (static_cast<unsigned long long>(used) + 1 + extension + count > length) return PCL_NOT_ENCODED;
    if (offset >= DELTAROW_OFFSET_EXTENDED) {
      out[used++] = static_cast<BYTE>(((count - 1) << 5) | DELTAROW_OFFSET_EXTENDED);
      offset -= DELTAROW_OFFSET_EXTENDED;
      while (offset >= 255) {
        out[used++] = 255;
        offset -= 255;
      }
      out[used++] = static_cast<BYTE>(offset);  // the final byte, below 255 (may be 0)
    } else {
      out[used++] = static_cast<BYTE>(((count - 1) << 5) | offset);
    }
    // Eight bytes go at once while the row and the result have room for them: what lies past
    // the stretch is overwritten by what follows or left past the result's end.
    if (i + 8 <= length && used + 8 <= length) memcpy(out + used, row + i, 8);
    else memcpy(out + used, row + i, count);
    if (i == 0) out[used] = first;
    used += count;
    i += count;
    pos = i;
    i = NextChange(seed, row, i, length);
  }
  return used;
}
