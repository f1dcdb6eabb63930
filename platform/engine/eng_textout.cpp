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
#include "engine/text_objects.h"
#include "raster/blit.h"

namespace plat::engine {

bool render_text(const raster::Surface &dst, EngString &str, const raster::Region &clip, const RECTL *opaque,
                 BRUSHOBJ *pbo_opaque, BRUSHOBJ *pbo_fore, const RECTL *extra, raster::Point org, MIX mix) {
  raster::Region c = clip.intersect(dst.rect());
  ResolvedBrush fore;
  if (!resolve_brush(pbo_fore, &fore)) return false;
  if (opaque && pbo_opaque) {
    // The opaque brush always draws with R2_COPYPEN, whatever the mix of the glyphs.
    raster::Rect r{std::min(opaque->left, opaque->right), std::min(opaque->top, opaque->bottom),
                   std::max(opaque->left, opaque->right), std::max(opaque->top, opaque->bottom)};
    if (!render_paint(dst, c.intersect(r), pbo_opaque, org, static_cast<MIX>(R2_COPYPEN | (R2_COPYPEN << 8))))
      return false;
  }
  if (c.empty()) return true;
  const raster::Rect cb = c.bounds();
  if (str.font) {
    for (const GLYPHPOS &gp : str.pos) {
      EngFont::Glyph *g = font_glyph(*str.font, gp.hg, true);
      if (!g || !g->have_bits) continue;
      const GLYPHBITS *gb = g->gd.gdf.pgb;
      if (!gb || gb->sizlBitmap.cx <= 0 || gb->sizlBitmap.cy <= 0) continue;
      // The glyph's 1 bits are its foreground: runs of them become spans painted with the
      // foreground brush under the mix, through the clip exactly.
      const int64_t x0 = int64_t(gp.ptl.x) + gb->ptlOrigin.x, y0 = int64_t(gp.ptl.y) + gb->ptlOrigin.y;
      const size_t stride = (static_cast<size_t>(gb->sizlBitmap.cx) + 7) / 8;
      raster::SpanList spans;
      for (LONG y = 0; y < gb->sizlBitmap.cy; ++y) {
        int64_t py = y0 + y;
        if (py < cb.top || py >= cb.bottom) continue;
        const BYTE *row = gb->aj + static_cast<size_t>(y) * stride;
        LONG run = -1;
        for (LONG x = 0; x <= gb->sizlBitmap.cx; ++x) {
          bool on = x < gb->sizlBitmap.cx && ((row[x / 8] >> (7 - x % 8)) & 1);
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
  }
  // Extra rectangles (underline, strike-out): a list ended by an empty one.
  if (extra) {
    for (int i = 0; i < 64 && (extra[i].right > extra[i].left || extra[i].bottom > extra[i].top); ++i) {
      raster::Region area = c.intersect(raster::Rect{extra[i].left, extra[i].top, extra[i].right, extra[i].bottom});
      if (!area.empty()) paint_spans(dst, area.spans(), fore, org, mix);
    }
  }
  return true;
}

}  // namespace plat::engine

using namespace plat;
using namespace plat::engine;

WINGDIAPI BOOL APIENTRY EngTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra,
                                   RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg,
                                   MIX mix) {
  EngString *s = eng_string(pstro);
  raster::Surface dst;
  if (!pso || !s || !pboFore || !surface_view(pso, &dst)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    if (EngFont *f = eng_font(pfo)) s->font = f;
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
