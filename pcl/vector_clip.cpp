// Clipping of the HP-GL/2 vector graphics by input windows (see vector_clip.h).
#include "vector_clip.h"

#include <cstddef>

#include "channel.h"
#include "clip_rects.h"
#include "vector.h"

namespace {

struct WALK {
  PDEV *pdev;
  const RECTL *bounds;
  PFN_VECTORPASS prepare;
  void *prepareContext;
  PFN_VECTORPASS draw;
  void *drawContext;
  bool prepared;
};

BOOL Visit(WALK &w, const RECTL *window) {
  if (!w.prepared) {
    if (w.prepare && !w.prepare(w.pdev, w.prepareContext)) return FALSE;
    w.prepared = true;
  }
  pdlSetInputWindow(w.pdev, window);
  return w.draw(w.pdev, w.drawContext);
}

BOOL Emit(WALK &w, const RECTL &r) {
  if (!pdlRectsIntersect(&r, w.bounds)) return TRUE;
  return Visit(w, &r);
}

LONG Add(LONG a, long long b) {
  long long v = static_cast<long long>(a) + b;
  if (v > 0x7FFFFFFFLL) v = 0x7FFFFFFFLL;
  if (v < -0x7FFFFFFFLL) v = -0x7FFFFFFFLL;
  return static_cast<LONG>(v);
}

}  // namespace

BOOL pdlForEachClipWindow(PDEV *pdev, CLIPOBJ *pco, const RECTL *bounds, PFN_VECTORPASS prepare,
                          void *prepareContext, PFN_VECTORPASS draw, void *drawContext) {
  if (!pdev || !bounds || !draw) return FALSE;
  WALK w{pdev, bounds, prepare, prepareContext, draw, drawContext, false};
  if (!pco || pco->iDComplexity == DC_TRIVIAL) return Visit(w, nullptr);
  if (pco->iDComplexity == DC_RECT) return Emit(w, pco->rclBounds);
  // The rectangles come in bands from the top; a rectangle directly below a pending one with
  // the same left and right edges extends it, so a region of scan lines costs few passes.
  RECTL pending[clipwalk::kBatch];
  ULONG cPending = 0;
  const bool walked = pdlForEachClipRectangle(pco, CD_ANY, [&](const RECTL &e) {
    for (ULONG k = 0; k < cPending; ++k) {
      RECTL &p = pending[k];
      if (p.left == e.left && p.right == e.right && p.bottom == e.top) {
        p.bottom = e.bottom;
        return true;
      }
    }
    if (cPending == clipwalk::kBatch) {
      if (!Emit(w, pending[0])) return false;
      for (ULONG k = 1; k < cPending; ++k) pending[k - 1] = pending[k];
      --cPending;
    }
    pending[cPending++] = e;
    return true;
  });
  if (!walked) return FALSE;
  for (ULONG k = 0; k < cPending; ++k)
    if (!Emit(w, pending[k])) return FALSE;
  return TRUE;
}

RECTL pdlPathBounds(PATHOBJ *ppo, LONG grow, const POINTL *offset) {
  RECTFX fx{0, 0, 0, 0};
  if (ppo) PATHOBJ_vGetBounds(ppo, &fx);
  const long long ox = offset ? offset->x : 0, oy = offset ? offset->y : 0;
  return RECTL{Add(pdlFixToDot(fx.xLeft), ox - grow), Add(pdlFixToDot(fx.yTop), oy - grow),
               Add(pdlFixToDot(fx.xRight), ox + grow), Add(pdlFixToDot(fx.yBottom), oy + grow)};
}

BOOL pdlPolygonPrepare(PDEV *pdev, void *context) {
  POLYGONPASS *p = static_cast<POLYGONPASS *>(context);
  return pdlSendPathEx(pdev, p->ppo, FALSE, p->offset, &p->fDrew);
}

BOOL pdlPolygonDraw(PDEV *pdev, void *context) {
  const POLYGONPASS *p = static_cast<const POLYGONPASS *>(context);
  // The polygon stays in the printer's buffer: each window fills it again.
  if (p->fDrew) pdlOutputString(pdev, LANG_HPGL2, p->pszDraw);
  return TRUE;
}

BOOL pdlStrokeDraw(PDEV *pdev, void *context) {
  const STROKEPASS *p = static_cast<const STROKEPASS *>(context);
  return pdlSendPath(pdev, p->ppo, TRUE, p->offset);
}
