// Raster operations: the ternary ROP3 function D' = f(P, S, D) evaluated bit by bit from
// its code (bit p*4 + s*2 + d of the code is the result for pattern bit p, source bit s and
// destination bit d, so PATCOPY is 0xF0, SRCCOPY 0xCC, DSTINVERT 0x55), ROP4 as a pair of
// ROP3s chosen by a mask, and the binary R2 mixes of SetROP2 and MIX.
#pragma once

#include <cstdint>

namespace plat::raster {

template <typename T>
inline T rop3_apply(uint8_t rop, T p, T s, T d) {
  switch (rop) {  // the common codes without the general sum of minterms
    case 0x00: return T(0);
    case 0xFF: return T(~T(0));
    case 0xF0: return p;
    case 0xCC: return s;
    case 0xAA: return d;
    case 0x55: return T(~d);
    case 0x33: return T(~s);
    case 0x0F: return T(~p);
    case 0x5A: return T(p ^ d);
    case 0x66: return T(s ^ d);
    case 0x88: return T(s & d);
    case 0xEE: return T(s | d);
    case 0xA0: return T(p & d);
    case 0xFA: return T(p | d);
    case 0xC0: return T(p & s);
    case 0xB8: return T(((d ^ p) & s) ^ p);   // PSDPxax: target where the source is 1, else pattern
    case 0xE2: return T(((p ^ d) & s) ^ d);   // DSPDxax: pattern where the source is 1, else target
    default: break;
  }
  T r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((rop >> i) & 1)) continue;
    T m = (i & 4) ? p : T(~p);
    m &= (i & 2) ? s : T(~s);
    m &= (i & 1) ? d : T(~d);
    r |= m;
  }
  return r;
}

inline bool rop3_uses_source(uint8_t rop) { return ((rop >> 2) & 0x33) != (rop & 0x33); }
inline bool rop3_uses_pattern(uint8_t rop) { return ((rop >> 4) & 0x0F) != (rop & 0x0F); }
inline bool rop3_uses_dest(uint8_t rop) { return ((rop >> 1) & 0x55) != (rop & 0x55); }

// R2 codes 1 (R2_BLACK) ... 16 (R2_WHITE): code - 1 is a table over (pen, dest) with bit
// pen*2 + dest, so R2_COPYPEN (13) becomes PATCOPY.
inline uint8_t rop3_from_rop2(int r2) {
  unsigned t = static_cast<unsigned>(r2 - 1) & 0x0F;
  uint8_t rop = 0;
  for (int i = 0; i < 8; ++i) {
    int p = (i >> 2) & 1, d = i & 1;
    if ((t >> (p * 2 + d)) & 1) rop = static_cast<uint8_t>(rop | (1 << i));
  }
  return rop;
}

// MIX: foreground R2 in the low byte, background R2 in the next; as a ROP4 the foreground
// is the low byte (where the mask is 1), the background the high byte.
inline uint32_t rop4_from_mix(uint32_t mix) {
  uint32_t fg = rop3_from_rop2(static_cast<int>(mix & 0xFF));
  uint32_t bgr2 = (mix >> 8) & 0xFF;
  uint32_t bg = bgr2 ? rop3_from_rop2(static_cast<int>(bgr2)) : fg;
  return (bg << 8) | fg;
}

inline uint8_t rop4_foreground(uint32_t rop4) { return static_cast<uint8_t>(rop4); }
inline uint8_t rop4_background(uint32_t rop4) { return static_cast<uint8_t>(rop4 >> 8); }

}  // namespace plat::raster
