// Halftoning colour and grey to 1 bpp: grey by luminance, then an ordered dither with an
// 8 x 8 Bayer-type threshold cell repeated from a dither origin.
//
// Grey: Y = 0.299 R + 0.587 G + 0.114 B (the ITU-R BT.601 luma weights), in integers
// (299 R + 587 G + 114 B + 500) / 1000.
// Cell: the recursive dispersed-dot matrix M2 = [[0, 2], [3, 1]], M2n = 4 Mn + M2 (each
// 2 x 2 block of the finer level ordered as M2), giving thresholds 0..63. A grey g lights
// level(g) = (64 g + 127) / 255 of the 64 cells: the pixel is white when its threshold is
// below the level. So 0 is solid black, 255 solid white, and the number of white pixels
// never decreases as the grey rises.
#pragma once

#include <cstdint>

#include "raster/surface.h"

namespace plat::raster {

constexpr int kHalftoneCell = 8;

inline uint8_t gray_of(Rgb c) {
  return static_cast<uint8_t>((299u * rgb_r(c) + 587u * rgb_g(c) + 114u * rgb_b(c) + 500u) / 1000u);
}

// Threshold 0..63 of cell position (x, y), both taken modulo 8.
constexpr int bayer_threshold(int32_t x, int32_t y) {
  int v = 0;
  for (int bit = 0; bit < 3; ++bit) {
    int xb = (x >> bit) & 1, yb = (y >> bit) & 1;
    v = v * 4 + 2 * (xb ^ yb) + yb;
  }
  return v;
}

inline int halftone_level(uint8_t gray) { return (64 * gray + 127) / 255; }

// Whether target pixel (x, y) is white for grey g, the cell anchored at origin.
inline bool halftone_white(uint8_t gray, int32_t x, int32_t y, Point origin = {}) {
  int32_t cx = static_cast<int32_t>((int64_t(x) - origin.x) & 7);
  int32_t cy = static_cast<int32_t>((int64_t(y) - origin.y) & 7);
  return bayer_threshold(cx, cy) < halftone_level(gray);
}

// An 8 x 8 1-bpp pattern (palette black, white) halftoning a solid colour, for brushes of
// colours a 1-bpp target cannot show; its (0,0) is the cell's (0,0).
Bitmap halftone_pattern(Rgb colour);

}  // namespace plat::raster
