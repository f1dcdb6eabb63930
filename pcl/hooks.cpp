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

// No device or downloaded font is offered yet, so every glyph GDI hands over is a graphics
// glyph: the engine draws it, into the band bitmap of a raster page or, on the device surface
// of a vector page, into pixels it gives back to the blit hooks as an image.
BOOL APIENTRY pdlTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra,
                         RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg, MIX mix) {
  if (!FromSurface(pso)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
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

ULONG APIENTRY pdlGetGlyphMode(DHPDEV dhpdev, FONTOBJ *) {
  // The mode is an answer, not a success: a device context that is no sound one gets the same
  // answer and the error, and nothing of it is read.
  pdlValidatePDEV(dhpdev);
  return 0; /* FO_GLYPHBITS */
}

BOOL APIENTRY pdlQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ *, ULONG, HGLYPH *, PVOID, ULONG) {
  if (FromHandle(dhpdev)) SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

ULONG APIENTRY pdlFontManagement(SURFOBJ *pso, FONTOBJ *, ULONG, ULONG, PVOID, ULONG, PVOID) {
  if (!FromSurface(pso)) return 0;
  return 0;  // no font-management mode is served yet
}

