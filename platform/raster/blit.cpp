// The blit engine: clipping to target, source and mask, then row by row either a packed
// 1-bpp path (eight pixels per step) or a general per-pixel path for every other case.
#include "raster/blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "raster/rop.h"

namespace plat::raster {

namespace {

int32_t pos_mod(int64_t a, int32_t m) {
  int64_t r = a % m;
  return static_cast<int32_t>(r < 0 ? r + m : r);
}

uint32_t value_mask(Format f) {
  int b = bits_per_pixel(f);
  return b >= 32 ? 0xFFFFFFFFu : ((1u << b) - 1);
}

// Everything one call needs, resolved once.
struct Job {
  const Surface *dst;
  const Surface *src;
  int32_t sdx = 0, sdy = 0;  // source pixel = target pixel + offset
  const Xlate *xlate;
  const Surface *mask;
  int32_t mdx = 0, mdy = 0;
  const Brush *brush;
  Point org;
  uint8_t fg, bg;
};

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

// Eight 1-bpp pixels starting at bit position pos of a row of n bytes (outside: zeros).
inline uint8_t get8(const uint8_t *row, int64_t n, int64_t pos) {
  int64_t b = pos >> 3;
  int off = static_cast<int>(pos & 7);
  unsigned hi = (b >= 0 && b < n) ? row[b] : 0;
  if (off == 0) return static_cast<uint8_t>(hi);
  unsigned lo = (b + 1 >= 0 && b + 1 < n) ? row[b + 1] : 0;
  return static_cast<uint8_t>(((hi << 8 | lo) << off) >> 8);
}

// How a 1-bpp value maps through a translation: f(0) and f(1) as bytes of 0x00 / 0xFF.
bool mono_map(const Xlate *x, uint8_t *f0, uint8_t *f1) {
  uint32_t a = x ? (*x)(0) : 0, b = x ? (*x)(1) : 1;
  if (a > 1 || b > 1) return false;
  *f0 = a ? 0xFF : 0x00;
  *f1 = b ? 0xFF : 0x00;
  return true;
}

struct Packed {
  bool ok = false;
  uint8_t s0 = 0, s1 = 0xFF;     // source byte translation
  bool solid = true;
  uint8_t pbyte = 0;
  std::vector<std::vector<uint8_t>> prow;  // pattern rows expanded over the target width
  std::vector<bool> prow_done;
};

void prepare_packed(const Job &j, Packed &pk) {
  pk.ok = false;
  if (j.dst->format != Format::Bpp1) return;
  bool use_s = j.src && (rop3_uses_source(j.fg) || rop3_uses_source(j.bg));
  if (use_s) {
    if (j.src->format != Format::Bpp1 || !mono_map(j.xlate, &pk.s0, &pk.s1)) return;
  }
  if (j.mask && j.mask->format != Format::Bpp1) return;
  if (j.brush) {
    if (!j.brush->pattern) {
      if (j.brush->color > 1) return;
      pk.pbyte = j.brush->color ? 0xFF : 0x00;
    } else {
      pk.solid = false;
      pk.prow.resize(static_cast<size_t>(j.brush->pattern->height));
      pk.prow_done.assign(pk.prow.size(), false);
    }
  }
  pk.ok = true;
}

const uint8_t *pattern_row(const Job &j, Packed &pk, int32_t y) {
  int32_t py = pos_mod(int64_t(y) - j.org.y, j.brush->pattern->height);
  if (!pk.prow_done[py]) {
    std::vector<uint8_t> &r = pk.prow[py];
    r.assign(row_bytes(Format::Bpp1, j.dst->width), 0);
    for (int32_t x = 0; x < j.dst->width; ++x)
      if (brush_value(j, x, y) & 1) r[x >> 3] = static_cast<uint8_t>(r[x >> 3] | (0x80 >> (x & 7)));
    pk.prow_done[py] = true;
  }
  return pk.prow[py].data();
}

void row_packed(const Job &j, Packed &pk, int32_t y, int32_t x0, int32_t x1) {
  uint8_t *d = j.dst->row(y);
  const uint8_t *srow = nullptr, *mrow = nullptr, *prow = nullptr;
  int64_t sn = 0, mn = 0;
  bool use_s = j.src && (rop3_uses_source(j.fg) || rop3_uses_source(j.bg));
  if (use_s) { srow = j.src->row(y + j.sdy); sn = static_cast<int64_t>(row_bytes(Format::Bpp1, j.src->width)); }
  if (j.mask) { mrow = j.mask->row(y + j.mdy); mn = static_cast<int64_t>(row_bytes(Format::Bpp1, j.mask->width)); }
  if (j.brush && !pk.solid) prow = pattern_row(j, pk, y);
  int32_t b0 = x0 >> 3, b1 = (x1 - 1) >> 3;
  for (int32_t b = b0; b <= b1; ++b) {
    uint8_t em = 0xFF;
    if (b == b0) em &= static_cast<uint8_t>(0xFF >> (x0 & 7));
    if (b == b1) em &= static_cast<uint8_t>(0xFF << (7 - ((x1 - 1) & 7)));
    int64_t px = int64_t(b) * 8;
    uint8_t s = 0;
    if (srow) {
      uint8_t raw = get8(srow, sn, px + j.sdx);
      s = static_cast<uint8_t>((raw & pk.s1) | (~raw & pk.s0));
    }
    uint8_t p = prow ? prow[b] : pk.pbyte;
    uint8_t dv = d[b];
    uint8_t r;
    if (mrow) {
      uint8_t m = get8(mrow, mn, px + j.mdx);
      r = static_cast<uint8_t>((rop3_apply<uint8_t>(j.fg, p, s, dv) & m) |
                               (rop3_apply<uint8_t>(j.bg, p, s, dv) & ~m));
    } else {
      r = rop3_apply<uint8_t>(j.fg, p, s, dv);
    }
    d[b] = static_cast<uint8_t>((dv & ~em) | (r & em));
  }
}

bool surface_ok(const Surface *s) {
  return s && s->scan0 && s->width > 0 && s->height > 0 && bits_per_pixel(s->format) > 0;
}

Rect intersect(const Rect &a, const Rect &b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

void run(const Job &j, const Region &area) {
  Packed pk;
  prepare_packed(j, pk);
  for (const Band &band : area.bands())
    for (int32_t y = band.top; y < band.bottom; ++y)
      for (size_t k = 0; k + 1 < band.x.size(); k += 2) {
        if (pk.ok) row_packed(j, pk, y, band.x[k], band.x[k + 1]);
        else row_general(j, y, band.x[k], band.x[k + 1]);
      }
}

}  // namespace

bool bit_blit(const BlitArgs &a) {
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
  Region area = a.clip ? a.clip->intersect(r) : Region(r);
  if (area.empty()) return true;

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
  run(j, area);
  return true;
}

void fill_spans(const Surface &dst, const SpanList &spans, const Brush &brush, Point brush_origin, uint8_t rop3) {
  if (!surface_ok(&dst)) return;
  Job j{};
  j.dst = &dst;
  j.fg = j.bg = rop3;
  j.brush = &brush;
  j.org = brush_origin;
  if (brush.pattern && !surface_ok(brush.pattern)) return;
  Packed pk;
  prepare_packed(j, pk);
  for (const Span &s : spans) {
    int32_t x0 = std::max(s.x0, 0), x1 = std::min(s.x1, dst.width);
    if (s.y < 0 || s.y >= dst.height || x0 >= x1) continue;
    if (pk.ok) row_packed(j, pk, s.y, x0, x1);
    else row_general(j, s.y, x0, x1);
  }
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
