// The PCL core's document, drawing, font and escape hooks and its output entry (see hooks.h).
#include "hooks.h"

#include "lifecycle.h"
#include "pdev.h"

namespace {

PDEV *FromSurface(SURFOBJ *pso) {
  void *p = pso ? static_cast<void *>(pso->dhpdev) : nullptr;
  return pdlValidatePDEV(p) ? static_cast<PDEV *>(p) : nullptr;
}
PDEV *FromHandle(DHPDEV dhpdev) { return pdlValidatePDEV(dhpdev) ? AsPdev(dhpdev) : nullptr; }

}  // namespace

BOOL APIENTRY pdlTextOut(SURFOBJ *pso, STROBJ *, FONTOBJ *, CLIPOBJ *, RECTL *, RECTL *, BRUSHOBJ *, BRUSHOBJ *,
                         POINTL *, MIX) {
  return FromSurface(pso) ? TRUE : FALSE;
}

PIFIMETRICS APIENTRY pdlQueryFont(DHPDEV dhpdev, ULONG_PTR, ULONG iFace, ULONG_PTR *pid) {
  PDEV *pdev = FromHandle(dhpdev);
  if (!pdev) return nullptr;
  if (pid) *pid = 0;
  // iFace 0 asks for the number of fonts; no device font is listed yet.
  if (iFace == 0) return reinterpret_cast<PIFIMETRICS>(static_cast<ULONG_PTR>(pdev->cDeviceFonts + pdev->cFileFonts));
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

PVOID APIENTRY pdlQueryFontTree(DHPDEV dhpdev, ULONG_PTR, ULONG, ULONG, ULONG_PTR *pid) {
  if (pid) *pid = 0;
  if (!FromHandle(dhpdev)) return nullptr;
  SetLastError(ERROR_INVALID_PARAMETER);  // there is no device font to describe
  return nullptr;
}

LONG APIENTRY pdlQueryFontData(DHPDEV dhpdev, FONTOBJ *, ULONG, HGLYPH, GLYPHDATA *, PVOID, ULONG) {
  if (FromHandle(dhpdev)) SetLastError(ERROR_INVALID_PARAMETER);
  return -1;  // FD_ERROR
}

ULONG APIENTRY pdlGetGlyphMode(DHPDEV, FONTOBJ *) { return 0; /* FO_GLYPHBITS */ }

BOOL APIENTRY pdlQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ *, ULONG, HGLYPH *, PVOID, ULONG) {
  if (FromHandle(dhpdev)) SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

BOOL APIENTRY pdlRealizeBrush(BRUSHOBJ *, SURFOBJ *psoTarget, SURFOBJ *, SURFOBJ *, XLATEOBJ *, ULONG) {
  return FromSurface(psoTarget) ? TRUE : FALSE;
}

ULONG APIENTRY pdlDitherColor(DHPDEV, ULONG, ULONG, ULONG *) { return 2; /* DCR_HALFTONE */ }

BOOL APIENTRY pdlBitBlt(SURFOBJ *psoTrg, SURFOBJ *, SURFOBJ *, CLIPOBJ *, XLATEOBJ *, RECTL *, POINTL *, POINTL *,
                        BRUSHOBJ *, POINTL *, ROP4) {
  return FromSurface(psoTrg) ? TRUE : FALSE;
}

BOOL APIENTRY pdlStretchBlt(SURFOBJ *psoDest, SURFOBJ *, SURFOBJ *, CLIPOBJ *, XLATEOBJ *, COLORADJUSTMENT *,
                            POINTL *, RECTL *, RECTL *, POINTL *, ULONG) {
  return FromSurface(psoDest) ? TRUE : FALSE;
}

BOOL APIENTRY pdlCopyBits(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *, XLATEOBJ *, RECTL *, POINTL *) {
  return (FromSurface(psoDest) || FromSurface(psoSrc)) ? TRUE : FALSE;
}

BOOL APIENTRY pdlPaint(SURFOBJ *pso, CLIPOBJ *, BRUSHOBJ *, POINTL *, MIX) { return FromSurface(pso) ? TRUE : FALSE; }

BOOL APIENTRY pdlStrokePath(SURFOBJ *pso, PATHOBJ *, CLIPOBJ *, XFORMOBJ *, BRUSHOBJ *, POINTL *, LINEATTRS *, MIX) {
  return FromSurface(pso) ? TRUE : FALSE;
}

BOOL APIENTRY pdlFillPath(SURFOBJ *pso, PATHOBJ *, CLIPOBJ *, BRUSHOBJ *, POINTL *, MIX, FLONG) {
  return FromSurface(pso) ? TRUE : FALSE;
}

BOOL APIENTRY pdlStrokeAndFillPath(SURFOBJ *pso, PATHOBJ *, CLIPOBJ *, XFORMOBJ *, BRUSHOBJ *, LINEATTRS *,
                                   BRUSHOBJ *, POINTL *, MIX, FLONG) {
  return FromSurface(pso) ? TRUE : FALSE;
}

ULONG APIENTRY pdlFontManagement(SURFOBJ *pso, FONTOBJ *, ULONG, ULONG, PVOID, ULONG, PVOID) {
  if (!FromSurface(pso)) return 0;
  return 0;  // no font-management mode is served yet
}

BOOL APIENTRY pdlGradientFill(SURFOBJ *psoDest, CLIPOBJ *, XLATEOBJ *, TRIVERTEX *, ULONG, PVOID, ULONG, RECTL *,
                              POINTL *, ULONG) {
  return FromSurface(psoDest) ? TRUE : FALSE;
}

BOOL APIENTRY pdlStretchBltROP(SURFOBJ *psoDest, SURFOBJ *, SURFOBJ *, CLIPOBJ *, XLATEOBJ *, COLORADJUSTMENT *,
                               POINTL *, RECTL *, RECTL *, POINTL *, ULONG, BRUSHOBJ *, DWORD) {
  return FromSurface(psoDest) ? TRUE : FALSE;
}

