// EngTextOut: the engine draws a string's glyph bitmaps, its opaque rectangle and its extra
// rectangles (underline and strike-out) into a bitmap surface of 1, 4, 8, 16, 24 or 32 bpp,
// clipped; and render_string, the same drawing for gdi32's own fallback with a real region.
#include <winddi.h>

#include <cstring>

#include "engine/text_objects.h"
#include "raster/blit.h"

namespace plat::engine {

bool glyph_target_view(SURFOBJ *pso, raster::Surface *out) {
  if (!pso || !pso->pvScan0 || pso->iType != STYPE_BITMAP) return false;
  if (pso->iBitmapFormat < BMF_1BPP || pso->iBitmapFormat > BMF_32BPP) return false;
  if (pso->sizlBitmap.cx <= 0 || pso->sizlBitmap.cy <= 0) return false;
  raster::Surface s;
  s.scan0 = static_cast<uint8_t *>(pso->pvScan0);
  s.width = pso->sizlBitmap.cx;
  s.height = pso->sizlBitmap.cy;
  s.stride = pso->lDelta;
  s.format = static_cast<raster::Format>(pso->iBitmapFormat);
  *out = s;
  return true;
}

bool render_string(SURFOBJ *pso, EngString &str, const RECTL *opaque, uint32_t opaque_value, uint32_t fore_value,
                   const raster::Region *clip) {
  raster::Surface dst;
  if (!glyph_target_view(pso, &dst)) return false;
  return render_string_to(dst, str, opaque, opaque_value, fore_value, clip);
}

bool render_string_to(const raster::Surface &dst, EngString &str, const RECTL *opaque, uint32_t opaque_value,
                      uint32_t fore_value, const raster::Region *clip) {
  raster::Region whole(dst.rect());
  const raster::Region *c = clip ? clip : &whole;
  if (opaque) {
    raster::Brush b;
    b.color = opaque_value;
    raster::pat_blt(dst, raster::Rect{opaque->left, opaque->top, opaque->right, opaque->bottom}, b, {}, 0xF0, c);
  }
  if (!str.font) return true;
  for (const GLYPHPOS &gp : str.pos) {
    EngFont::Glyph *g = font_glyph(*str.font, gp.hg, true);
    if (!g || !g->have_bits) continue;
    const GLYPHBITS *gb = g->gd.gdf.pgb;
    if (!gb || gb->sizlBitmap.cx <= 0 || gb->sizlBitmap.cy <= 0) continue;
    raster::Surface glyph;
    glyph.scan0 = const_cast<uint8_t *>(gb->aj);
    glyph.width = gb->sizlBitmap.cx;
    glyph.height = gb->sizlBitmap.cy;
    glyph.stride = (gb->sizlBitmap.cx + 7) / 8;
    glyph.format = raster::Format::Bpp1;
    raster::blit_glyph(dst, glyph, raster::Point{gp.ptl.x + gb->ptlOrigin.x, gp.ptl.y + gb->ptlOrigin.y}, fore_value,
                       c);
  }
  return true;
}

}  // namespace plat::engine

using namespace plat;
using namespace plat::engine;

namespace {

// BRUSHOBJ and CLIPOBJ are read through their documented leading fields: the brush's solid
// colour (iSolidColor, the first ULONG) and the clip's bounds and complexity (iUniq, then
// rclBounds, then iDComplexity).
bool brush_color(BRUSHOBJ *pbo, uint32_t *value) {
  if (!pbo) return false;
  ULONG c;
  std::memcpy(&c, reinterpret_cast<const void *>(pbo), sizeof c);
  if (c == 0xFFFFFFFF) return false;
  *value = c;
  return true;
}

bool clip_region(CLIPOBJ *pco, raster::Region *out) {
  if (!pco) return false;
  const auto *p = reinterpret_cast<const uint8_t *>(reinterpret_cast<const void *>(pco));
  RECTL r;
  BYTE complexity;
  std::memcpy(&r, p + sizeof(ULONG), sizeof r);
  std::memcpy(&complexity, p + sizeof(ULONG) + sizeof(RECTL), 1);
  if (complexity == 0) return false;  // DC_TRIVIAL
  // DC_RECT exactly; DC_COMPLEX by its bounds (its rectangles come from the clip object's
  // own enumeration, which the graphics engine provides).
  *out = raster::Region(raster::Rect{r.left, r.top, r.right, r.bottom});
  return true;
}

}  // namespace

WINGDIAPI BOOL APIENTRY EngTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra,
                                   RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg,
                                   MIX mix) {
  (void)pptlOrg;
  (void)mix;
  EngString *s = eng_string(pstro);
  if (!pso || !s) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    if (EngFont *f = eng_font(pfo)) s->font = f;
    raster::Region clip;
    bool clipped = clip_region(pco, &clip);
    uint32_t fore = 0, opaque = 0xFFFFFF;
    brush_color(pboFore, &fore);
    bool has_opaque = prclOpaque && brush_color(pboOpaque, &opaque);
    if (!render_string(pso, *s, has_opaque ? prclOpaque : nullptr, opaque, fore, clipped ? &clip : nullptr)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // Extra rectangles (underline, strike-out): a list ended by an empty one.
    raster::Surface dst;
    if (prclExtra && glyph_target_view(pso, &dst)) {
      raster::Brush b;
      b.color = fore;
      raster::Region whole(dst.rect());
      for (int i = 0; i < 64 && (prclExtra[i].right > prclExtra[i].left || prclExtra[i].bottom > prclExtra[i].top);
           ++i)
        raster::pat_blt(dst, raster::Rect{prclExtra[i].left, prclExtra[i].top, prclExtra[i].right, prclExtra[i].bottom},
                        b, {}, 0xF0, clipped ? &clip : &whole);
    }
    return TRUE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
