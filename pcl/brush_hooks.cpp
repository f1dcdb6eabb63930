// Brush realisation and dithering hooks of the PCL core (see brush.h).
#include "hooks.h"

#include "lifecycle.h"
#include "pdev.h"

namespace {

PDEV *FromSurface(SURFOBJ *pso) {
  void *p = pso ? static_cast<void *>(pso->dhpdev) : nullptr;
  return pdlValidatePDEV(p) ? static_cast<PDEV *>(p) : nullptr;
}

}  // namespace

BOOL APIENTRY pdlRealizeBrush(BRUSHOBJ *, SURFOBJ *psoTarget, SURFOBJ *, SURFOBJ *, XLATEOBJ *, ULONG) {
  return FromSurface(psoTarget) ? TRUE : FALSE;
}

ULONG APIENTRY pdlDitherColor(DHPDEV, ULONG, ULONG, ULONG *) { return 2; /* DCR_HALFTONE */ }

