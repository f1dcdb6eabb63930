// The PCL core's document, drawing, font and escape hooks and its output entry (see hooks.h).
#include "hooks.h"

#include "lifecycle.h"
#include "pdev.h"

namespace {

PDEV *FromSurface(SURFOBJ *pso) {
  void *p = pso ? static_cast<void *>(pso->dhpdev) : nullptr;
  return pdlValidatePDEV(p) ? static_cast<PDEV *>(p) : nullptr;
}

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

ULONG APIENTRY pdlFontManagement(SURFOBJ *pso, FONTOBJ *, ULONG, ULONG, PVOID, ULONG, PVOID) {
  if (!FromSurface(pso)) return 0;
  return 0;  // no font-management mode is served yet
}

