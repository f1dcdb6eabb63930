// Bit-block transfers: any ROP4 (foreground and background ROP3 chosen per pixel by a
// 1-bpp mask) combining a brush (solid or a pattern aligned to a brush origin), a source
// surface with colour translation, and the target, clipped to a region; PatBlt-style span
// fills; and the solid-colour glyph-mask primitive text rendering builds on.
#pragma once

#include <cstdint>

#include "raster/region.h"
#include "raster/surface.h"
#include "raster/xlate.h"

namespace plat::raster {

struct Brush {
  uint32_t color = 0;                 // solid brush: the target pixel value
  const Surface *pattern = nullptr;   // pattern brush, repeated from the brush origin
  const Xlate *pattern_xlate = nullptr;  // pattern value to target value; null = identity
};

struct BlitArgs {
  const Surface *dst = nullptr;
  Rect dst_rect;                      // target rectangle (exclusive right/bottom)
  const Surface *src = nullptr;       // needed when a ROP3 uses the source
  Point src_origin;                   // source pixel of dst_rect's top-left corner
  const Xlate *xlate = nullptr;       // source value to target value; null = identity
  const Surface *mask = nullptr;      // 1 bpp; needed when the two ROP3s differ
  Point mask_origin;
  const Brush *brush = nullptr;       // needed when a ROP3 uses the pattern
  Point brush_origin;                 // target pixel where the pattern's (0,0) lies
  uint32_t rop4 = 0xCCCC;             // low byte: mask bit 1; high byte: mask bit 0
  const Region *clip = nullptr;       // null: the target surface
};

// False when a needed input is missing or the target has no memory. Source and mask
// pixels outside their surfaces are not read: the target is clipped to where they exist.
// Overlapping source and target on the same memory are handled.
bool bit_blit(const BlitArgs &a);
// The same through the per-pixel path alone: the reference the fast paths are checked against.
bool bit_blit_general(const BlitArgs &a);

// Fills spans (already clipped) with the brush under a ROP3 without source (PatBlt).
void fill_spans(const Surface &dst, const SpanList &spans, const Brush &brush, Point brush_origin,
                uint8_t rop3 = 0xF0);
void fill_spans_general(const Surface &dst, const SpanList &spans, const Brush &brush, Point brush_origin,
                        uint8_t rop3 = 0xF0);
// PatBlt: one rectangle, clipped.
bool pat_blt(const Surface &dst, const Rect &r, const Brush &brush, Point brush_origin, uint8_t rop3,
             const Region *clip = nullptr);

// Paints value where the 1-bpp glyph has 1 bits, its top-left pixel at pos; 0 bits leave the
// target alone. fg_rop3 combines the colour with the target (PATCOPY by default).
bool blit_glyph(const Surface &dst, const Surface &glyph, Point pos, uint32_t value,
                const Region *clip = nullptr, uint8_t fg_rop3 = 0xF0);

}  // namespace plat::raster
