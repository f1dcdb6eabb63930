// Blit hooks of the PCL core (see blit.h).
#include "hooks.h"

#include "lifecycle.h"
#include "pdev.h"

namespace {

PDEV *FromSurface(SURFOBJ *pso) {
  void *p = pso ? static_cast<void *>(pso->dhpdev) : nullptr;
  return pdlValidatePDEV(p) ? static_cast<PDEV *>(p) : nullptr;
}

}  // namespace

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


BOOL APIENTRY pdlGradientFill(SURFOBJ *psoDest, CLIPOBJ *, XLATEOBJ *, TRIVERTEX *, ULONG, PVOID, ULONG, RECTL *,
                              POINTL *, ULONG) {
  return FromSurface(psoDest) ? TRUE : FALSE;
}

BOOL APIENTRY pdlStretchBltROP(SURFOBJ *psoDest, SURFOBJ *, SURFOBJ *, CLIPOBJ *, XLATEOBJ *, COLORADJUSTMENT *,
                               POINTL *, RECTL *, RECTL *, POINTL *, ULONG, BRUSHOBJ *, DWORD) {
  return FromSurface(psoDest) ? TRUE : FALSE;
}


void pdlResetBlitState(PDEV *) {}
