// Clipping of the HP-GL/2 vector graphics: a drawing is repeated inside one input window per
// visible clip rectangle (vertically stacked rectangles of equal width merged first), and the
// bounds a drawing covers, which decide whether a clip rectangle is visible at all.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "pdev.h"

// One pass of a drawing; FALSE stops the walk with failure.
typedef BOOL (*PFN_VECTORPASS)(PDEV *pdev, void *context);

// `prepare` (may be null) runs once, before the first window is set, and only when some part
// of the clip meets `bounds`; `draw` runs inside each window (no window for no clip or a
// trivial one). A clip that misses the bounds draws nothing and succeeds.
BOOL pdlForEachClipWindow(PDEV *pdev, CLIPOBJ *pco, const RECTL *bounds, PFN_VECTORPASS prepare,
                          void *prepareContext, PFN_VECTORPASS draw, void *drawContext);

// The dots a path covers (edges inclusive), grown by `grow` on every side and moved by
// `offset` (may be null).
RECTL pdlPathBounds(PATHOBJ *ppo, LONG grow, const POINTL *offset);
// How far a stroke's ink reaches from its path, in dots.
LONG pdlPenReach(PDEV *pdev, XFORMOBJ *pxo, const LINEATTRS *pla);

// The passes of a polygon: defined once (prepare), then filled or edged per window with the
// commands in `pszDraw` ("FP", "FP1", "FP1EP" ...). An empty path defines no polygon and
// draws nothing.
struct POLYGONPASS {
  PATHOBJ *ppo;
  const POINTL *offset;
  const char *pszDraw;
  BOOL fDrew;
};
BOOL pdlPolygonPrepare(PDEV *pdev, void *context);
BOOL pdlPolygonDraw(PDEV *pdev, void *context);

// The pass of a stroke: the path sent again in each window.
struct STROKEPASS {
  PATHOBJ *ppo;
  const POINTL *offset;
};
BOOL pdlStrokeDraw(PDEV *pdev, void *context);
