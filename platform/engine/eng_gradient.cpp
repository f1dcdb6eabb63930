// EngGradientFill: rectangles shaded horizontally or vertically and triangles from TRIVERTEX
// colours, on bitmap surfaces, halftoned from the dither origin on 1-bpp targets; mesh
// entries naming vertices that do not exist fail the call before anything is drawn.
#include <windows.h>
#include <winddi.h>

#include "engine/ddi_objects.h"
#include "raster/gradient.h"

using namespace plat;
using namespace plat::engine;

namespace {

raster::GradientVertex vertex(const TRIVERTEX &v) {
  return raster::GradientVertex{v.x, v.y, v.Red, v.Green, v.Blue, v.Alpha};
}

}  // namespace

WINGDIAPI BOOL APIENTRY EngGradientFill(SURFOBJ *psoDest, CLIPOBJ *pco, XLATEOBJ *pxlo, TRIVERTEX *pVertex,
                                        ULONG nVertex, PVOID pMesh, ULONG nMesh, RECTL *prclExtents,
                                        POINTL *pptlDitherOrg, ULONG ulMode) {
  (void)pxlo, (void)prclExtents;
  raster::Surface dst;
  if (!surface_view(psoDest, &dst) || !pVertex || !pMesh || ulMode > GRADIENT_FILL_TRIANGLE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    raster::Region clip = clip_region(pco, dst.rect());
    raster::Point org = pptlDitherOrg ? raster::Point{pptlDitherOrg->x, pptlDitherOrg->y} : raster::Point{};
    if (ulMode == GRADIENT_FILL_TRIANGLE) {
      auto *m = static_cast<const GRADIENT_TRIANGLE *>(pMesh);
      for (ULONG i = 0; i < nMesh; ++i)
        if (m[i].Vertex1 >= nVertex || m[i].Vertex2 >= nVertex || m[i].Vertex3 >= nVertex) return FALSE;
      for (ULONG i = 0; i < nMesh; ++i)
        raster::gradient_triangle(dst, vertex(pVertex[m[i].Vertex1]), vertex(pVertex[m[i].Vertex2]),
                                  vertex(pVertex[m[i].Vertex3]), &clip, org);
    } else {
      auto *m = static_cast<const GRADIENT_RECT *>(pMesh);
      for (ULONG i = 0; i < nMesh; ++i)
        if (m[i].UpperLeft >= nVertex || m[i].LowerRight >= nVertex) return FALSE;
      for (ULONG i = 0; i < nMesh; ++i)
        raster::gradient_rect(dst, vertex(pVertex[m[i].UpperLeft]), vertex(pVertex[m[i].LowerRight]),
                              ulMode == GRADIENT_FILL_RECT_V, &clip, org);
    }
    return TRUE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
