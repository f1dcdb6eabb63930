// The blit engine: clipping to target, source and mask, then row by row either one of the
// fast rows chosen for the whole call (blit_rows.cpp) or the general per-pixel path, which
// serves the rare formats and brushes and is the reference the fast rows are checked against.
#include "raster/blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "raster/blit_rows.h"
#include "raster/rop.h"

namespace plat::raster {

namespace detail {

int32_t pos_mod(int64_t a, int32_t m) {
  int64_t r = a % m;
  return static_cast<int32_t>(r < 0 ? r + m : r);
}

namespace {
uint32_t value_mask(Format f) {
  int b = bits_per_pixel(f);
  return b >= 32 ? 0xFFFFFFFFu : ((1u << b) - 1);
}
}  // namespace

uint32_t brush_value(const Job &j, int32_t x, int32_t y) {
  if (!j.brush) return 0;
  const Brush &b = *j.brush;
  if (!b.pattern) return b.color;
  int32_t px = pos_mod(int64_t(x) - j.org.x, b.pattern->width);
  int32_t py = pos_mod(int64_t(y) - j.org.y, b.pattern->height);
  uint32_t v = get_pixel(*b.pattern, px, py);
  return b.pattern_xlate ? (*b.pattern_xlate)(v) : v;
}

void row_general(const Job &j, int32_t y, int32_t x0, int32_t x1) {
  uint32_t vm = value_mask(j.dst->format);
  bool use_s = j.src && (rop3_uses_source(j.fg) || rop3_uses_source(j.bg));
  bool use_p = j.brush && (rop3_uses_pattern(j.fg) || rop3_uses_pattern(j.bg));
  bool solid = use_p && !j.brush->pattern;
  uint32_t p = solid ? j.brush->color : 0;
  for (int32_t x = x0; x < x1; ++x) {
    uint32_t d = get_pixel(*j.dst, x, y);
    uint32_t s = 0;
    if (use_s) {
      s = get_pixel(*j.src, x + j.sdx, y + j.sdy);
      if (j.xlate) s = (*j.xlate)(s);
    }
    if (use_p && !solid) p = brush_value(j, x, y);
    uint8_t rop = j.fg;
    if (j.mask && !get_pixel(*j.mask, x + j.mdx, y + j.mdy)) rop = j.bg;
    put_pixel(*j.dst, x, y, rop3_apply<uint32_t>(rop, p, s, d) & vm);
  }
}

}  // namespace detail

namespace {

using detail::Job;

bool surface_ok(const Surface *s) {
  return s && s->scan0 && s->width > 0 && s->height > 0 && bits_per_pixel(s->format) > 0;
}

Rect intersect(const Rect &a, const Rect &b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// Draws the area row by row, through the fast rows unless the call asks for the reference.
void run(Job &j, const Region &area, bool general) {
  j.bounds = area.bounds();
  detail::FastRows fast;
  const bool use_fast = !general && fast.prepare(j);
  for (const Band &band : area.bands())
    for (int32_t y = band.top; y < band.bottom; ++y)
      for (size_t k = 0; k + 1 < band.x.size(); k += 2) {
        if (use_fast) fast.row(j, y, band.x[k], band.x[k + 1]);
        else detail::row_general(j, y, band.x[k], band.x[k + 1]);
      }
}

void run(Job &j, const Rect &r, bool general) {
  j.bounds = r;
  detail::FastRows fast;
  if (!general && fast.prepare(j)) {
    fast.rect(j, r);
    return;
  }
  for (int32_t y = r.top; y < r.bottom; ++y) detail::row_general(j, y, r.left, r.right);
}

bool blit(const BlitArgs &a, bool general) {
  if (!surface_ok(a.dst)) return false;
  uint8_t fg = rop4_foreground(a.rop4), bg = rop4_background(a.rop4);
  bool need_s = rop3_uses_source(fg) || rop3_uses_source(bg);
  bool need_p = rop3_uses_pattern(fg) || rop3_uses_pattern(bg);
  bool need_m = fg != bg;
  if (need_s && !surface_ok(a.src)) return false;
  if (need_p && !a.brush) return false;
  if (need_p && a.brush->pattern && !surface_ok(a.brush->pattern)) return false;
  if (need_m && (!surface_ok(a.mask) || a.mask->format != Format::Bpp1)) return false;

  Rect r = intersect(a.dst_rect, a.dst->rect());
  Job j{};
  j.dst = a.dst;
  j.fg = fg;
  j.bg = need_m ? bg : fg;
  j.brush = need_p ? a.brush : nullptr;
  j.org = a.brush_origin;
  j.xlate = a.xlate;
  int64_t sdx = int64_t(a.src_origin.x) - a.dst_rect.left, sdy = int64_t(a.src_origin.y) - a.dst_rect.top;
  int64_t mdx = int64_t(a.mask_origin.x) - a.dst_rect.left, mdy = int64_t(a.mask_origin.y) - a.dst_rect.top;
  auto limit = [&r](const Surface *s, int64_t dx, int64_t dy) {
    r.left = static_cast<int32_t>(std::max<int64_t>(r.left, -dx));
    r.top = static_cast<int32_t>(std::max<int64_t>(r.top, -dy));
    r.right = static_cast<int32_t>(std::min<int64_t>(r.right, int64_t(s->width) - dx));
    r.bottom = static_cast<int32_t>(std::min<int64_t>(r.bottom, int64_t(s->height) - dy));
  };
  if (need_s) limit(a.src, sdx, sdy);
  if (need_m) limit(a.mask, mdx, mdy);
  if (r.empty()) return true;
  // A clip of one rectangle (the usual case) is met without building a region.
  Region area;
  const bool one_rect = !a.clip || (a.clip->bands().size() == 1 && a.clip->bands()[0].x.size() == 2);
  if (one_rect) {
    if (a.clip) r = intersect(r, a.clip->bounds());
    if (r.empty()) return true;
  } else {
    area = a.clip->intersect(r);
    if (area.empty()) return true;
  }

  Bitmap src_copy;
  if (need_s) {
    j.src = a.src;
    j.sdx = static_cast<int32_t>(sdx);
    j.sdy = static_cast<int32_t>(sdy);
    // Same memory on both sides: read from a copy, so the result does not depend on order.
    const uint8_t *s_lo = a.src->stride > 0 ? a.src->scan0 : a.src->row(a.src->height - 1);
    const uint8_t *s_hi = s_lo + (a.src->stride > 0 ? a.src->stride : -a.src->stride) * a.src->height;
    const uint8_t *d_lo = a.dst->stride > 0 ? a.dst->scan0 : a.dst->row(a.dst->height - 1);
    const uint8_t *d_hi = d_lo + (a.dst->stride > 0 ? a.dst->stride : -a.dst->stride) * a.dst->height;
    if (s_lo < d_hi && d_lo < s_hi) {
      src_copy = Bitmap(a.src->width, a.src->height, a.src->format, true,
                        a.src->palette ? std::vector<Rgb>(a.src->palette, a.src->palette + a.src->palette_size)
                                       : std::vector<Rgb>{});
      src_copy.set_masks(a.src->red_mask, a.src->green_mask, a.src->blue_mask);
      size_t rb = row_bytes(a.src->format, a.src->width);
      for (int32_t y = 0; y < a.src->height; ++y) std::memcpy(src_copy.surface().row(y), a.src->row(y), rb);
      j.src = &src_copy.surface();
    }
  }
  if (need_m) {
    j.mask = a.mask;
    j.mdx = static_cast<int32_t>(mdx);
    j.mdy = static_cast<int32_t>(mdy);
  }
  if (one_rect) run(j, r, general);
  else run(j, area, general);
  return true;
}

void spans(const Surface &dst, const SpanList &list, const Brush &brush, Point brush_origin, uint8_t rop3,
           bool general) {
  if (!surface_ok(&dst)) return;
  if (brush.pattern && !surface_ok(brush.pattern)) return;
  Job j{};
  j.dst = &dst;
  j.fg = j.bg = rop3;
  j.brush = &brush;
  j.org = brush_origin;
  j.bounds = dst.rect();
  detail::FastRows fast;
  const bool use_fast = !general && fast.prepare(j);
  for (const Span &s : list) {
    int32_t x0 = std::max(s.x0, 0), x1 = std::min(s.x1, dst.width);
    if (s.y < 0 || s.y >= dst.height || x0 >= x1) continue;
    if (use_fast) fast.row(j, s.y, x0, x1);
    else detail::row_general(j, s.y, x0, x1);
  }
}

}  // namespace

bool bit_blit(const BlitArgs &a) { return blit(a, false); }
bool bit_blit_general(const BlitArgs &a) { return blit(a, true); }

void fill_spans(const Surface &dst, const SpanList &list, const Brush &brush, Point brush_origin, uint8_t rop3) {
  spans(dst, list, brush, brush_origin, rop3, false);
}
void fill_spans_general(const Surface &dst, const SpanList &list, const Brush &brush, Point brush_origin,
                        uint8_t rop3) {
  spans(dst, list, brush, brush_origin, rop3, true);
}

bool pat_blt(const Surface &dst, const Rect &r, const Brush &brush, Point brush_origin, uint8_t rop3,
             const Region *clip) {
  BlitArgs a;
  a.dst = &dst;
  a.dst_rect = r;
  a.brush = &brush;
  a.brush_origin = brush_origin;
  a.rop4 = uint32_t(rop3) << 8 | rop3;
  a.clip = clip;
  return bit_blit(a);
}

bool blit_glyph(const Surface &dst, const Surface &glyph, Point pos, uint32_t value, const Region *clip,
                uint8_t fg_rop3) {
  if (glyph.format != Format::Bpp1) return false;
  Brush b;
  b.color = value;
  BlitArgs a;
  a.dst = &dst;
  a.dst_rect = Rect{pos.x, pos.y, static_cast<int32_t>(int64_t(pos.x) + glyph.width),
                    static_cast<int32_t>(int64_t(pos.y) + glyph.height)};
  a.mask = &glyph;
  a.mask_origin = Point{0, 0};
  a.brush = &b;
  a.rop4 = 0xAA00u | fg_rop3;
  a.clip = clip;
  return bit_blit(a);
}

}  // namespace plat::raster
