// PCL compression method 3 (delta row), see compress.h. Unchanged bytes are skipped eight at
// a time: consecutive raster rows mostly repeat.
#include "compress.h"

#include <cstdint>
#include <cstring>

namespace {

BYTE Effective(const BYTE *row, DWORD i, BYTE firstByteMask) {
  return i == 0 ? static_cast<BYTE>(row[0] & firstByteMask) : row[i];
}

}  // namespace

DWORD pdlDeltaRow(const BYTE *seed, const BYTE *row, BYTE *out, DWORD length, BYTE firstByteMask) {
  if (!seed || !row || !out) return PCL_NOT_ENCODED;
  DWORD used = 0;
  DWORD pos = 0;  // first byte after the previous stretch
  DWORD i = 0;
  while (i < length) {
    if (Effective(row, i, firstByteMask) == seed[i]) {
      ++i;
      // Unchanged stretches, eight bytes at a time (the first byte, under its mask, is done).
      while (i + 8 <= length) {
        uint64_t a, b;
        memcpy(&a, row + i, 8);
        memcpy(&b, seed + i, 8);
        if (a != b) {
          i += static_cast<DWORD>(__builtin_ctzll(a ^ b) / 8);  // little-endian: the first that differs
          break;
        }
        i += 8;
      }
      continue;
    }
    // A stretch of changed bytes, at most eight.
    DWORD count = 1;
    while (i + count < length && count < DELTAROW_MAX_STRETCH && Effective(row, i + count, firstByteMask) != seed[i + count])
      ++count;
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
    for (DWORD k = 0; k < count; ++k) out[used++] = Effective(row, i + k, firstByteMask);
    i += count;
    pos = i;
  }
  return used;
}
