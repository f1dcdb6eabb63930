// Glyphs drawn as graphics by text output: a glyph whose download failed, or every glyph of a
// string that cannot go as printer text on a vector page. A simulated-bold glyph goes as its
// outline, stroked and filled through HP-GL/2 with a pen 2 % of the em; other glyphs as their
// bitmap, a PCL raster image under source transparency.
#include <cmath>

#include "channel.h"
#include "raster.h"
#include "text.h"
#include "unicode_pages.h"
#include "vector.h"

namespace {

BOOL DrawOutline(PDEV *pdev, TEXTRECORD *tr, const GLYPHPOS &gp) {
  HGLYPH hg = gp.hg;
  GLYPHDATA *gd = nullptr;
  if (FONTOBJ_cGetGlyphs(tr->pfo, FO_PATHOBJ, 1, &hg, reinterpret_cast<void **>(&gd)) != 1 || !gd || !gd->gdf.ppo)
    return FALSE;
  LINEATTRS la{};
  la.fl = LA_GEOMETRIC;
  la.iJoin = JOIN_MITER;
  la.iEndCap = ENDCAP_SQUARE;
  la.eMiterLimit = 5.0f;
  la.elWidth.e = static_cast<FLOATL>(0.02 * tr->emPixels);
  BRUSHOBJ bo{};
  bo.iSolidColor = tr->ulColour;
  POINTL offset{gp.ptl.x, gp.ptl.y + pdlTextBandOffset(pdev)};
  return pdlFillAndEdgePath(pdev, 0xF0F0, gd->gdf.ppo, nullptr, nullptr, &bo, &la, &offset);
}

}  // namespace

BOOL pdlDrawGlyphAsGraphics(PDEV *pdev, TEXTRECORD *tr, const GLYPHPOS &gp) {
  if (tr->fSimBold && pdev->iRenderMode == RENDER_VECTOR) return DrawOutline(pdev, tr, gp);
  HGLYPH hg = gp.hg;
  GLYPHDATA *gd = nullptr;
  if (FONTOBJ_cGetGlyphs(tr->pfo, FO_GLYPHBITS, 1, &hg, reinterpret_cast<void **>(&gd)) != 1 || !gd || !gd->gdf.pgb)
    return FALSE;
  const GLYPHBITS *gb = gd->gdf.pgb;
  const LONG w = gb->sizlBitmap.cx, h = gb->sizlBitmap.cy;
  if (w <= 1 && h <= 1) return TRUE;
  pdlFlushTextRun(pdev);
  PDEVTEXTRUN &t = pdev->textRun;
  if (!t.fSourceTransparent) {
    pdlOutputString(pdev, LANG_PCL, "\x1b*v1N");
    t.fSourceTransparent = 1;
  }
  pdlSetRop(pdev, pdlInOutlineMode(pdev) ? pdlMixToTextRop(pdlOutlineMix(pdev)) : 184);
  const LONG x = gp.ptl.x + gb->ptlOrigin.x, y = gp.ptl.y + gb->ptlOrigin.y + pdlTextBandOffset(pdev);
  const BOOL ok = pdlSendBand(pdev, gb->aj, w, (w + 7) / 8, h, x, y, FALSE, 0, tr->ulColour, TRUE);
  // Raster graphics leave the source transparency for the next glyph; a run resets it.
  t.cRunBytes = 0;
  return ok;
}
