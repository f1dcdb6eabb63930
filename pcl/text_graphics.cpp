// Glyphs drawn as graphics by text output: a glyph whose download failed goes as its bitmap, a
// PCL raster image under source transparency, in its place in the run. (Strings that cannot go
// as printer text at all, simulated-bold faces among them, are drawn by the engine.)
#include "channel.h"
#include "raster.h"
#include "text.h"
#include "unicode_pages.h"
#include "vector.h"

BOOL pdlDrawGlyphAsGraphics(PDEV *pdev, TEXTRECORD *tr, const GLYPHPOS &gp) {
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
