// Stretching blits (StretchBlt, EngStretchBlt, EngStretchBltROP): source and target
// rectangles given as origin and signed extents, a negative extent on one side mirroring
// the image; the stretch modes BLACKONWHITE (1), WHITEONBLACK (2), COLORONCOLOR (3) and
// HALFTONE (4); then any ROP4 with brush and mask as in bit_blit.
//
// Sampling: target pixel i of n takes source pixel floor((2i + 1) m / 2n) of m (the source
// pixel under its centre). When shrinking, BLACKONWHITE ANDs and WHITEONBLACK ORs the raw
// values of every source pixel that falls into the target pixel (so black, value 0 in a
// standard monochrome bitmap, survives with AND), and COLORONCOLOR keeps the centre one.
// HALFTONE averages the source colours over the exact area each target pixel covers, then
// halftones (halftone.h) on a 1-bpp target and takes the nearest colour on others.
#pragma once

#include <cstdint>

#include "raster/blit.h"

namespace plat::raster {

enum StretchMode : int { kBlackOnWhite = 1, kWhiteOnBlack = 2, kColorOnColor = 3, kHalftone = 4 };

struct StretchArgs {
  const Surface *dst = nullptr;
  int32_t dx = 0, dy = 0, dcx = 0, dcy = 0;  // target origin and signed extents
  const Surface *src = nullptr;
  int32_t sx = 0, sy = 0, scx = 0, scy = 0;  // source origin and signed extents
  const Xlate *xlate = nullptr;    // source value to target value (all but HALFTONE)
  const Xlate *to_rgb = nullptr;   // source value to RGB for HALFTONE; null: the source's palette
  int mode = kColorOnColor;
  bool negative = false;           // COLORADJUSTMENT's CA_NEGATIVE under HALFTONE
  Point halftone_origin;           // target pixel where the dither cell starts
  uint32_t rop4 = 0xCCCC;
  const Brush *brush = nullptr;
  Point brush_origin;
  const Surface *mask = nullptr;   // in target geometry, as in bit_blit
  Point mask_origin;
  const Region *clip = nullptr;
};

// False for missing surfaces, zero extents or an unknown mode.
bool stretch_blt(const StretchArgs &a);

// The source pixel (0..src_len-1) of target pixel i (0..dst_len-1), centre sampling.
inline int32_t stretch_sample(int64_t i, int64_t dst_len, int64_t src_len) {
  return static_cast<int32_t>(((2 * i + 1) * src_len) / (2 * dst_len));
}

}  // namespace plat::raster
