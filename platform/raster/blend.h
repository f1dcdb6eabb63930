// Transparent blits (TransparentBlt, EngTransparentBlt: every source pixel but the colour
// key is copied) and alpha blending (AlphaBlend, EngAlphaBlend with AC_SRC_OVER, constant
// and per-pixel alpha). Both stretch by centre sampling as COLORONCOLOR does; rectangles
// are origin plus positive extents.
#pragma once

#include <cstdint>

#include "raster/blit.h"

namespace plat::raster {

struct BlendRects {
  int32_t dx = 0, dy = 0, dcx = 0, dcy = 0;
  int32_t sx = 0, sy = 0, scx = 0, scy = 0;
};

// key is a source pixel value (the source format's own value of the transparent colour).
bool transparent_blt(const Surface &dst, const Surface &src, const BlendRects &r, uint32_t key,
                     const Xlate *xlate = nullptr, const Region *clip = nullptr);

// BLENDFUNCTION: BlendOp AC_SRC_OVER (0), BlendFlags 0, SourceConstantAlpha, AlphaFormat
// 0 or AC_SRC_ALPHA (1: the 32-bpp source carries premultiplied alpha in its top byte).
struct BlendFunction {
  uint8_t op = 0, flags = 0, constant_alpha = 255, alpha_format = 0;
};

// Per channel, with SCA the constant alpha and a = source alpha * SCA / 255:
//   without AC_SRC_ALPHA: D = S * SCA / 255 + D * (255 - SCA) / 255
//   with AC_SRC_ALPHA:    D = S * SCA / 255 + D * (255 - a) / 255
// computed on RGB (source through to_rgb or its palette), rounded to nearest; a 32-bpp
// target's alpha byte blends the same way. False for a bad function or an AC_SRC_ALPHA
// source that is not 32 bpp.
bool alpha_blend(const Surface &dst, const Surface &src, const BlendRects &r, BlendFunction f,
                 const Xlate *to_rgb = nullptr, const Region *clip = nullptr);

}  // namespace plat::raster
