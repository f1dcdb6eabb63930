// EngTextOut: the engine draws a string's opaque rectangle with the opaque brush, then its
// glyph bitmaps and extra rectangles (underline and strike-out) with the foreground brush
// under the mix, into a bitmap surface of 1, 4, 8, 16, 24 or 32 bpp, through the clip object
// exactly (a complex clip by its own rectangles); render_text is the same drawing for gdi32
// with a clip region.
#include <winddi.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "engine/ddi_objects.h"
#include "engine/glyph_cache.h"
#include "engine/text_objects.h"
#include "raster/blit.h"

namespace plat::engine {

namespace {

// A glyph's 1 bits painted with the brush under the foreground ROP3, through the clip, the
// glyph's mask serving as the blit's mask. False when the glyph's rectangle does not fit the
// target's coordinates.
bool blit_glyph_mask(const raster::Surface &dst, const GlyphMask &g, int64_t x0, int64_t y0, const ResolvedBrush &fore,
                     raster::Point org, uint8_t fg, const raster::Region &clip) {
  const int64_t x1 = x0 + g.mask.width, y1 = y0 + g.mask.height;
  if (x0 < INT32_MIN || y0 < INT32_MIN || x1 > INT32_MAX || y1 > INT32_MAX) return false;
  if (fg == 0xAA) return true;  // the target stays as it is
  raster::BlitArgs a;
  a.dst = &dst;
  a.dst_rect = raster::Rect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                            static_cast<int32_t>(y1)};
  a.mask = &g.mask;
  a.brush = &fore.rb;
  a.brush_origin = org;
  a.rop4 = 0xAA00u | fg;
  a.clip = &clip;
  raster::bit_blit(a);
  return true;
}

// The glyph's 1 bits as runs, each a span painted with the foreground brush under the mix,
// through the clip exactly.
void paint_glyph_runs(const raster::Surface &dst, const GlyphMask &g, int64_t x0, int64_t y0,
                      const ResolvedBrush &fore, raster::Point org, MIX mix, const raster::Region &c,
                      const raster::Rect &cb) {
  raster::SpanList spans;
  for (int32_t y = 0; y < g.mask.height; ++y) {
    int64_t py = y0 + y;
    if (py < cb.top || py >= cb.bottom) continue;
    const uint8_t *row = g.mask.row(y);
    int32_t run = -1;
    for (int32_t x = 0; x <= g.mask.width; ++x) {
      bool on = x < g.mask.width && ((row[x / 8] >> (7 - x % 8)) & 1);
      if (on && run < 0) run = x;
      if (!on && run >= 0) {
        int64_t a = x0 + run, b = x0 + x;
        if (b > INT32_MIN && a < INT32_MAX)
          spans.push_back(raster::Span{static_cast<int32_t>(py), static_cast<int32_t>(std::max<int64_t>(a, INT32_MIN)),
                                       static_cast<int32_t>(std::min<int64_t>(b, INT32_MAX))});
        run = -1;
      }
    }
  }
  raster::SpanList visible = c.clip_spans(spans);
  if (!visible.empty()) paint_spans(dst, visible, fore, org, mix);
}

}  // namespace

bool render_text(const raster::Surface &dst, EngString &str, const raster::Region &clip, const RECTL *opaque,
                 BRUSHOBJ *pbo_opaque, BRUSHOBJ *pbo_fore, const RECTL *extra, raster::Point org, MIX mix,
                 raster::Point shift) {
  raster::Region c = clip.intersect(dst.rect());
  org = raster::Point{org.x + shift.x, org.y + shift.y};
  ResolvedBrush fore;
  if (!resolve_brush(pbo_fore, &fore)) return false;
  if (opaque && pbo_opaque) {
    // The opaque brush always draws with R2_COPYPEN, whatever the mix of the glyphs.
    raster::Rect r{std::min(opaque->left, opaque->right), std::min(opaque->top, opaque->bottom),
                   std::max(opaque->left, opaque->right), std::max(opaque->top, opaque->bottom)};
    r = raster::Rect{r.left + shift.x, r.top + shift.y, r.right + shift.x, r.bottom + shift.y};
    if (!render_paint(dst, c.intersect(r), pbo_opaque, org, static_cast<MIX>(R2_COPYPEN | (R2_COPYPEN << 8))))
      return false;
  }
  if (c.empty()) return true;
  const raster::Rect cb = c.bounds();
  if (str.font) {
    // Glyphs are blitted from the glyph cache as masks of the foreground ROP over the
    // target, unless the brush is a monochrome pattern with a background mix of its own,
    // which paints by the glyph's runs.
    const bool as_mask = paints_with_one_rop(fore, mix);
    const uint8_t fg = mix_rops(mix).fg;
    for (const GLYPHPOS &gp : str.pos) {
      const std::shared_ptr<const GlyphMask> g = glyph_mask(*str.font, gp.hg);
      if (!g) continue;
      const int64_t x0 = int64_t(gp.ptl.x) + g->origin.x + shift.x;
      const int64_t y0 = int64_t(gp.ptl.y) + g->origin.y + shift.y;
      if (as_mask && blit_glyph_mask(dst, *g, x0, y0, fore, org, fg, c)) continue;
      paint_glyph_runs(dst, *g, x0, y0, fore, org, mix, c, cb);
    }
  }
  // Extra rectangles (underline, strike-out): a list ended by an empty one.
  if (extra) {
    for (int i = 0; i < 64 && (extra[i].right > extra[i].left || extra[i].bottom > extra[i].top); ++i) {
      raster::Region area = c.intersect(raster::Rect{extra[i].left + shift.x, extra[i].top + shift.y,
                                                     extra[i].right + shift.x, extra[i].bottom + shift.y});
      if (!area.empty()) paint_spans(dst, area.spans(), fore, org, mix);
    }
  }
  return true;
}

namespace {

raster::Rect united(const raster::Rect &a, const raster::Rect &b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return raster::Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                      std::max(a.bottom, b.bottom)};
}

raster::Rect ordered(const RECTL &r) {
  return raster::Rect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                      std::max(r.top, r.bottom)};
}

// Every pixel the text may touch: the background box, the glyphs' own cells (an overhang can
// leave the box), the opaque rectangle and the extra rectangles.
raster::Rect text_area(EngString &str, const RECTL *opaque, const RECTL *extra) {
  raster::Rect area = ordered(str.so.rclBkGround);
  if (str.font) {
    for (const GLYPHPOS &gp : str.pos) {
      const std::shared_ptr<const GlyphMask> g = glyph_mask(*str.font, gp.hg);
      if (!g) continue;
      const int64_t x = int64_t(gp.ptl.x) + g->origin.x, y = int64_t(gp.ptl.y) + g->origin.y;
      if (x < INT32_MIN / 2 || y < INT32_MIN / 2 || x > INT32_MAX / 2 || y > INT32_MAX / 2) continue;
      area = united(area, raster::Rect{int32_t(x), int32_t(y), int32_t(x + g->mask.width),
                                       int32_t(y + g->mask.height)});
    }
  }
  if (opaque) area = united(area, ordered(*opaque));
  for (int i = 0; extra && i < 64 && (extra[i].right > extra[i].left || extra[i].bottom > extra[i].top); ++i)
    area = united(area, ordered(extra[i]));
  return area;
}

// Text on a device surface: the engine draws it into pixels of the text's area and hands
// them to the driver. Text without an opaque rectangle must leave what lies under it alone,
// so it goes as a mask of its ink with the foreground brush as the pattern of ROP 0xB8B8;
// text with one covers its area anyway and goes as a plain copy.
bool device_text(SURFOBJ *pso, EngString &str, CLIPOBJ *pco, RECTL *extra, RECTL *opaque, BRUSHOBJ *fore,
                 BRUSHOBJ *pbo_opaque, POINTL *org, MIX mix, bool *ok) {
  DeviceTarget t;
  if (!device_target(pso, pco, text_area(str, opaque, extra), &t)) return false;
  *ok = true;
  if (t.r.empty()) return true;
  raster::Region inner = t.visible;
  inner.offset(-t.r.left, -t.r.top);
  const raster::Point shift{-t.r.left, -t.r.top};
  const raster::Point o = org ? raster::Point{org->x, org->y} : raster::Point{};
  const bool masked = !(opaque && pbo_opaque);
  BRUSHOBJ ink{};
  ink.iSolidColor = 0;  // black in the temporary's palette: the mask's ink
  *ok = render_text(t.bits.surface(), str, inner, opaque, pbo_opaque, masked ? &ink : fore, extra, o,
                    masked ? static_cast<MIX>(R2_COPYPEN | (R2_COPYPEN << 8)) : mix, shift) &&
        (masked ? device_flush(pso, t, fore, 0xB8B8, org) : device_flush(pso, t));
  return true;
}

}  // namespace

}  // namespace plat::engine

using namespace plat;
using namespace plat::engine;

WINGDIAPI BOOL APIENTRY EngTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra,
                                   RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg,
                                   MIX mix) {
  EngString *s = eng_string(pstro);
  raster::Surface dst;
  if (!pso || !s || !pboFore) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    if (EngFont *f = eng_font(pfo)) s->font = f;
    bool ok = false;
    if (!surface_view(pso, &dst)) {
      if (device_text(pso, *s, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix, &ok) && ok)
        return TRUE;
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // The clip object as the engine knows it: a complex clip through its own rectangles.
    raster::Region clip = clip_region(pco, dst.rect());
    raster::Point org = pptlOrg ? raster::Point{pptlOrg->x, pptlOrg->y} : raster::Point{};
    if (!render_text(dst, *s, clip, prclOpaque, pboOpaque, pboFore, prclExtra, org, mix)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    return TRUE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
