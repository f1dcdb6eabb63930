// Gradient fills (GradientFill, EngGradientFill): rectangles shaded horizontally
// (GRADIENT_FILL_RECT_H 0) or vertically (GRADIENT_FILL_RECT_V 1) and triangles
// (GRADIENT_FILL_TRIANGLE 2) from TRIVERTEX colours with 16-bit channels.
//
// Rectangles cover [left, right) x [top, bottom) of their two vertices (either order). The
// colour runs linearly from the first pixel, which has exactly the left (top) vertex's
// colour, to the last pixel, which has exactly the right (bottom) one's. Triangles cover the
// pixels the scan converter fills (scan_fill.h) and take the barycentric mix at each pixel.
// Channels become 8 bits by their high byte (rounded); on a 1-bpp target the colour is
// halftoned from the dither origin, on indexed ones the nearest palette entry is taken.
#pragma once

#include <cstdint>

#include "raster/region.h"
#include "raster/surface.h"

namespace plat::raster {

struct GradientVertex {  // TRIVERTEX
  int32_t x = 0, y = 0;
  uint16_t red = 0, green = 0, blue = 0, alpha = 0;
};

enum GradientMode : int { kGradientRectH = 0, kGradientRectV = 1, kGradientTriangle = 2 };

bool gradient_rect(const Surface &dst, const GradientVertex &a, const GradientVertex &b, bool vertical,
                   const Region *clip = nullptr, Point dither_origin = {});
bool gradient_triangle(const Surface &dst, const GradientVertex &a, const GradientVertex &b,
                       const GradientVertex &c, const Region *clip = nullptr, Point dither_origin = {});

}  // namespace plat::raster
