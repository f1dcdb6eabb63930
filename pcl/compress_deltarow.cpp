// PCL compression method 3 (delta row), see compress.h. A row is first turned into one bit
// per byte (set where it differs from the seed, sixteen bytes at a time), and the stretches of
// set bits become the encoded stretches: few branches that depend on the row's content, which
// mostly changes every few bytes. Rows longer than the bits kept on the stack skip unchanged
// bytes eight at a time.
#include "compress.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// One stretch of `count` changed bytes from i, `offset` bytes after the previous one; false
// when it would take the result past the row.
inline bool Emit(BYTE *out, DWORD *used, DWORD length, const BYTE *row, DWORD i, DWORD count, DWORD offset,
                 BYTE first) {
  DWORD u = *used;
  const DWORD extension = offset >= DELTAROW_OFFSET_EXTENDED ? (offset - DELTAROW_OFFSET_EXTENDED) / 255 + 1 : 0;
  if (static_cast<unsigned long long>(u) + 1 + extension + count > length) return false;
  if (offset >= DELTAROW_OFFSET_EXTENDED) {
    out[u++] = static_cast<BYTE>(((count - 1) << 5) | DELTAROW_OFFSET_EXTENDED);
    offset -= DELTAROW_OFFSET_EXTENDED;
    while (offset >= 255) {
      out[u++] = 255;
      offset -= 255;
    }
    out[u++] = static_cast<BYTE>(offset);  // the final byte, below 255 (may be 0)
  } else {
    out[u++] = static_cast<BYTE>(((count - 1) << 5) | offset);
  }
  if (i + 8 <= length && u + 8 <= length) memcpy(out + u, row + i, 8);
  else memcpy(out + u, row + i, count);
  if (i == 0) out[u] = first;
  *used = u + count;
  return true;
}

// Rows up to this many bytes (a 600-dpi row of 32,768 pixels) go through the bits.
constexpr DWORD kMaskedRowLimit = 4096;

// The delta row of a row of at most kMaskedRowLimit bytes; `first` is its first byte under
// the first-byte mask.
DWORD DeltaByMask(const BYTE *seed, const BYTE *row, BYTE *out, DWORD length, BYTE first) {
  // Bit k of changed[k / 64]: byte k differs from the seed's.
  uint64_t changed[kMaskedRowLimit / 64 + 1];
  const DWORD words = (length + 63) / 64;
  memset(changed, 0, (words + 1) * sizeof changed[0]);
  DWORD k = 0;
#if defined(__SSE2__)
  auto same16 = [&](DWORD at) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + at));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(seed + at));
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))));
  };
  for (; k + 64 <= length; k += 64)
    changed[k / 64] = ~(same16(k) | same16(k + 16) << 16 | same16(k + 32) << 32 | same16(k + 48) << 48);
  for (; k + 16 <= length; k += 16) changed[k / 64] |= (~same16(k) & 0xFFFF) << (k % 64);
#endif
  for (; k < length; ++k) changed[k / 64] |= uint64_t(row[k] != seed[k]) << (k % 64);
  changed[0] = (changed[0] & ~uint64_t(1)) | uint64_t(first != seed[0]);
  DWORD used = 0, pos = 0;
  DWORD w = 0;
  uint64_t m = changed[0];
  for (;;) {
    while (!m) {
      if (++w >= words) return used;
      m = changed[w];
    }
    const DWORD bit = static_cast<DWORD>(__builtin_ctzll(m));
    DWORD i = w * 64 + bit;
    // The stretch of set bits from i, across words when it reaches a word's end.
    uint64_t rest = ~m & (~uint64_t(0) << bit);
    while (!rest) {
      m = changed[++w];  // changed[words] is 0: a stretch ends by the row's end
      rest = ~m;
    }
    const DWORD endBit = static_cast<DWORD>(__builtin_ctzll(rest));
    const DWORD end = w * 64 + endBit;
    m = changed[w] & ~(~uint64_t(0) >> (63 - endBit));  // the bits after the stretch's end
    while (i < end) {
      const DWORD count = end - i < DELTAROW_MAX_STRETCH ? end - i : DELTAROW_MAX_STRETCH;
      const DWORD offset = i - pos;
      if (offset < DELTAROW_OFFSET_EXTENDED && i + 8 <= length && used + 9 <= length) {
        // The usual stretch: one command byte, and eight bytes copied (those past the stretch
        // are overwritten by what follows or left past the result's end).
        out[used] = static_cast<BYTE>(((count - 1) << 5) | offset);
        memcpy(out + used + 1, row + i, 8);
        if (i == 0) out[used + 1] = first;
        used += 1 + count;
      } else if (!Emit(out, &used, length, row, i, count, offset, first)) {
        return PCL_NOT_ENCODED;
      }
      i += count;
      pos = i;
    }
  }
}

}  // namespace

DWORD pdlDeltaRow(const BYTE *seed, const BYTE *row, BYTE *out, DWORD length, BYTE firstByteMask) {
  if (!seed || !row || !out) return PCL_NOT_ENCODED;
  if (length == 0) return 0;
  // The first byte counts only under its mask.
  const BYTE first = static_cast<BYTE>(row[0] & firstByteMask);
  if (length <= kMaskedRowLimit) return DeltaByMask(seed, row, out, length, first);
  DWORD used = 0;
  DWORD pos = 0;  // first byte after the previous stretch
  DWORD i = first != seed[0] ? 0 : NextChange(seed, row, 1, length);
  while (i < length) {
    // A stretch of changed bytes, at most eight.
    const DWORD count = StretchLength(seed, row, i, length);
    if (!Emit(out, &used, length, row, i, count, i - pos, first)) return PCL_NOT_ENCODED;
    i += count;
    pos = i;
    i = NextChange(seed, row, i, length);
  }
  return used;
}
