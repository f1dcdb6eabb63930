// Rectangle and path fills of the HP-GL/2 vector graphics (see vector.h).
#include "vector.h"

void pdlEncodePE(PDEV *, POINTL) {}
void pdlMovePen(PDEV *, LONG, POINTL) {}
BOOL pdlSendPath(PDEV *, PATHOBJ *, BOOL, const POINTL *) { return FALSE; }
void pdlSetInputWindow(PDEV *, const RECTL *) {}
void pdlSetPixelPlacement(PDEV *, BOOL) {}
void pdlSetRop(PDEV *, ULONG) {}
void pdlSetMixRop(PDEV *, MIX) {}
void pdlSetTextMixRop(PDEV *, MIX) {}
BOOL pdlSetFillType(PDEV *, BRUSHOBJ *) { return FALSE; }
BOOL pdlSetPenScreen(PDEV *, BRUSHOBJ *, BOOL) { return FALSE; }
void pdlSetLineAttributes(PDEV *, XFORMOBJ *, const LINEATTRS *) {}
BOOL pdlFillRectangle(PDEV *, const RECTL *, BRUSHOBJ *, ULONG, CLIPOBJ *) { return FALSE; }
BOOL pdlFillAndEdgePath(PDEV *, ULONG, PATHOBJ *, CLIPOBJ *, XFORMOBJ *, BRUSHOBJ *, const LINEATTRS *,
                        const POINTL *) {
  return FALSE;
}
BOOL pdlIsUniformTransform(XFORMOBJ *) { return FALSE; }
BOOL pdlRectsIntersect(const RECTL *, const RECTL *) { return FALSE; }
void pdlResetVectorState(PDEV *) {}
