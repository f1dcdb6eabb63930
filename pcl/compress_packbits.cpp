// PCL compression method 2 (TIFF PackBits), see compress.h. Runs are measured eight bytes at
// a time: raster rows are mostly long runs of white.
#include "compress.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;

// How many bytes from `in` on go as one literal stretch: up to the first byte after `in`
// that equals the byte after it (the start of a run), at most PACKBITS_MAX_RUN, at most to
// the row's end. Pairs are found eight at a time: a zero byte of w ^ (w >> 8) is a pair.
DWORD LiteralLength(const BYTE *row, DWORD in, DWORD length) {
  const DWORD end = length - in < PACKBITS_MAX_RUN ? length - in : PACKBITS_MAX_RUN;
  DWORD lit = 1;
  while (lit + 9 <= length - in && lit + 8 <= end) {
    uint64_t a, b;
    memcpy(&a, row + in + lit, 8);
    memcpy(&b, row + in + lit + 1, 8);
    const uint64_t x = a ^ b;
    // The lowest flagged byte is always a true zero (borrows run towards higher bytes).
    if (const uint64_t z = (x - kOnes) & ~x & kHighs) return lit + static_cast<DWORD>(__builtin_ctzll(z) / 8);
    lit += 8;
  }
  while (lit < end && !(in + lit + 1 < length && row[in + lit] == row[in + lit + 1])) ++lit;
  return lit;
}

}  // namespace

DWORD pdlPackBitsWithin(const BYTE *row, BYTE *out, DWORD length, DWORD limit) {
  if (!row || !out || length == 0) return PCL_NOT_ENCODED;
  if (limit > length) limit = length;
  DWORD in = 0, used = 0;
  while (in < length) {
    // A run of two or more equal bytes.
    const DWORD run = in + 1 < length && row[in + 1] == row[in] ? RunLength(row, in, length, PACKBITS_MAX_RUN) : 1;
    if (run >= 2) {
      if (used + 2 >= limit) return PCL_NOT_ENCODED;
      out[used++] = static_cast<BYTE>(-static_cast<int>(run - 1));
      out[used++] = row[in];
      in += run;
      continue;
    }
    // A literal stretch up to the next run of two equal bytes.
    const DWORD lit = LiteralLength(row, in, length);
    if (used + 1 + lit >= limit) return PCL_NOT_ENCODED;
    out[used++] = static_cast<BYTE>(lit - 1);
    // Short literals go as eight bytes while both sides have room (see the delta row).
    if (lit <= 8 && in + 8 <= length && used + 8 <= length) memcpy(out + used, row + in, 8);
    else memcpy(out + used, row + in, lit);
    used += lit;
    in += lit;
  }
  return used;
}

DWORD pdlPackBits(const BYTE *row, BYTE *out, DWORD length) { return pdlPackBitsWithin(row, out, length, length); }

DWORD pdlPackBitsAtLeast(const BYTE *row, DWORD length, DWORD enough) {
  if (!row || length == 0) return 0;
  // Places where a byte differs from the next, eight at a time: a nonzero byte of w ^ (w >> 8).
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;
  DWORD count = 1, k = 0;
#if defined(__SSE2__)
  // Sixteen at a time: equal neighbours as ones, summed.
  const __m128i one = _mm_set1_epi8(1), zero = _mm_setzero_si128();
  for (; k + 17 <= length && count < enough; k += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + k));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + k + 1));
    const __m128i sums = _mm_sad_epu8(_mm_and_si128(_mm_cmpeq_epi8(a, b), one), zero);
    count += 16 - static_cast<DWORD>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
  }
#endif
  for (; k + 9 <= length && count < enough; k += 8) {
    uint64_t a, b;
    memcpy(&a, row + k, 8);
    memcpy(&b, row + k + 1, 8);
    const uint64_t x = a ^ b;
    // One flag bit (0x80) per nonzero byte, summed by a multiply (no popcount instruction
    // needed): at most eight, in the top byte.
    const uint64_t flags = ((((x & kLow7) + kLow7) | x) & kHigh) >> 7;
    count += static_cast<DWORD>((flags * 0x0101010101010101ull) >> 56);
  }
  for (; k + 1 < length && count < enough; ++k)
    if (row[k] != row[k + 1]) ++count;
  return count;
}
