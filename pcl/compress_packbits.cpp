// PCL compression method 2 (TIFF PackBits), see compress.h. Runs are measured eight bytes at
// a time: raster rows are mostly long runs of white.
#include "compress.h"

#include <cstdint>
#include <cstring>

namespace {

// How many bytes from `in` on (at most `most`) equal row[in].
DWORD RunLength(const BYTE *row, DWORD in, DWORD length, DWORD most) {
  const DWORD end = length - in < most ? length - in : most;
  const uint64_t pattern = 0x0101010101010101ull * row[in];
  DWORD run = 1;
  while (run + 8 <= end) {
    uint64_t w;
    memcpy(&w, row + in + run, 8);
    if (const uint64_t x = w ^ pattern) return run + static_cast<DWORD>(__builtin_ctzll(x) / 8);  // little-endian
    run += 8;
  }
  while (run < end && row[in + run] == row[in]) ++run;
  return run;
}

}  // namespace

DWORD pdlPackBitsWithin(const BYTE *row, BYTE *out, DWORD length, DWORD limit) {
  if (!row || !out || length == 0) return PCL_NOT_ENCODED;
  if (limit > length) limit = length;
  DWORD in = 0, used = 0;
  while (in < length) {
    // A run of two or more equal bytes.
    const DWORD run = RunLength(row, in, length, PACKBITS_MAX_RUN);
    if (run >= 2) {
      if (used + 2 >= limit) return PCL_NOT_ENCODED;
      out[used++] = static_cast<BYTE>(-static_cast<int>(run - 1));
      out[used++] = row[in];
      in += run;
      continue;
    }
    // A literal stretch up to the next run of two equal bytes.
    DWORD lit = 1;
    while (in + lit < length && lit < PACKBITS_MAX_RUN &&
           !(in + lit + 1 < length && row[in + lit] == row[in + lit + 1]))
      ++lit;
    if (used + 1 + lit >= limit) return PCL_NOT_ENCODED;
    out[used++] = static_cast<BYTE>(lit - 1);
    memcpy(out + used, row + in, lit);
    used += lit;
    in += lit;
  }
  return used;
}

DWORD pdlPackBits(const BYTE *row, BYTE *out, DWORD length) { return pdlPackBitsWithin(row, out, length, length); }
