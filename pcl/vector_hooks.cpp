// Path hooks of the PCL core: HP-GL/2 vector graphics (see vector.h).
#include "hooks.h"

#include "lifecycle.h"
#include "pdev.h"

namespace {

PDEV *FromSurface(SURFOBJ *pso) {
  void *p = pso ? static_cast<void *>(pso->dhpdev) : nullptr;
  return pdlValidatePDEV(p) ? static_cast<PDEV *>(p) : nullptr;
}

}  // namespace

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

