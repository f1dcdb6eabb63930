// Path hooks of the PCL core (DrvPaint, DrvStrokePath, DrvFillPath, DrvStrokeAndFillPath):
// HP-GL/2 vector graphics in vector render mode. In raster render mode they refuse, so the
// engine draws into the band bitmap instead. A call that cannot be drawn as asked (a curve
// batch of broken curves, a geometric pen under a transform that is not uniform, a brush
// without its realization) fails before anything is sent, so GDI's simpler fallback calls do
// not draw a part twice.
#include "channel.h"
#include "hooks.h"
#include "lifecycle.h"
#include "pdev.h"
#include "vector.h"
#include "vector_clip.h"
#include "vector_clipfill.h"

namespace {

PDEV *VectorPdev(SURFOBJ *pso) {
  void *p = pso ? static_cast<void *>(pso->dhpdev) : nullptr;
  if (!pdlValidatePDEV(p)) return nullptr;
  PDEV *pdev = static_cast<PDEV *>(p);
  if (pdev->iRenderMode != RENDER_VECTOR) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return pdev;
}

// Every way out of a drawing hook ends the drawing's raster operation.
BOOL Done(PDEV *pdev, BOOL result) {
  pdlEndVectorObject(pdev);
  return result;
}

BOOL Refuse(PDEV *pdev) {
  SetLastError(ERROR_INVALID_PARAMETER);
  return Done(pdev, FALSE);
}

bool Drawable(PATHOBJ *ppo, XFORMOBJ *pxo, const LINEATTRS *pla) {
  if (pla && (pla->fl & LA_GEOMETRIC) && !pdlIsUniformTransform(pxo)) return false;
  return pdlCheckPath(ppo) != FALSE;
}

// What a drawing sets before its first window: nothing at all is sent when no part of the
// clip is visible.
struct DRAWING {
  POLYGONPASS polygon;  // fills: the polygon and its fill commands
  STROKEPASS stroke;    // strokes
  XFORMOBJ *pxo;
  const LINEATTRS *pla;  // strokes and edges: the pen
  BRUSHOBJ *pboFill;     // fills: the brush (null: the colour without a brush)
  BRUSHOBJ *pboPen;      // strokes and edges: the pen's brush
  MIX mix;
  bool fill, pen;
};

BOOL SetFill(PDEV *pdev, BRUSHOBJ *pbo) {
  return pbo ? pdlSetFillType(pdev, pbo) : pdlSetFillTypeColour(pdev, pdlDefaultBrushColour(pdev));
}

BOOL Prepare(PDEV *pdev, void *context) {
  DRAWING *d = static_cast<DRAWING *>(context);
  pdlSetMixRop(pdev, d->mix);
  if (d->pen) pdlSetLineAttributes(pdev, d->pxo, d->pla);
  // Fill type and pen screen come before a polygon: a pattern they download switches the
  // printer to PCL for a moment, which must not fall inside the polygon's definition.
  if (d->fill && !SetFill(pdev, d->pboFill)) return FALSE;
  if (d->pen && !pdlSetPenScreen(pdev, d->pboPen, TRUE)) return FALSE;
  pdlSetPixelPlacement(pdev, TRUE);
  return d->fill ? pdlPolygonPrepare(pdev, &d->polygon) : TRUE;
}

// The state of a clipped fill: as above, without the polygon (the clipped fill sends its own).
BOOL PrepareClipped(PDEV *pdev, void *context) {
  DRAWING *d = static_cast<DRAWING *>(context);
  pdlSetMixRop(pdev, d->mix);
  if (!SetFill(pdev, d->pboFill)) return FALSE;
  pdlSetPixelPlacement(pdev, TRUE);
  return TRUE;
}

BOOL Stroke(PDEV *pdev, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pbo, const LINEATTRS *pla, MIX mix) {
  if (!Drawable(ppo, pxo, pla)) return Refuse(pdev);
  DRAWING d{POLYGONPASS{}, STROKEPASS{ppo, nullptr}, pxo, pla, nullptr, pbo, mix, false, true};
  const RECTL bounds = pdlPathBounds(ppo, pdlPenReach(pdev, pxo, pla), nullptr);
  return Done(pdev, pdlForEachClipWindow(pdev, pco, &bounds, Prepare, &d, pdlStrokeDraw, &d.stroke));
}

BOOL Fill(PDEV *pdev, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo, MIX mix, FLONG flOptions) {
  if (pdlInOutlineMode(pdev)) {
    // Outline mode draws the outline of a fill with a pen of the escape's width (1/720 inch).
    const LONG width = pdev->chan.iOutlinePenWidth;
    if (width != 0) {
      LINEATTRS la{};
      la.fl = LA_GEOMETRIC;
      la.elWidth.e = static_cast<FLOATL>(static_cast<double>(width) * pdev->ulXRes / 720.0);
      return Stroke(pdev, ppo, pco, nullptr, pbo, &la, pdlOutlineMix(pdev));
    }
    mix = pdlOutlineMix(pdev);
  }
  if (!Drawable(ppo, nullptr, nullptr)) return Refuse(pdev);
  DRAWING d{POLYGONPASS{ppo, nullptr, (flOptions & FP_WINDINGMODE) ? "FP1" : "FP", FALSE}, STROKEPASS{}, nullptr,
            nullptr, pbo, nullptr, mix, true, false};
  // When the model asks for it the polygon is clipped here and sent once; a path it cannot
  // take (curves, no memory) is filled per clip rectangle instead.
  if (pdlClippedFillEnabled(pdev) &&
      pdlFillPolygonClippedEx(pdev, ppo, pco, (flOptions & FP_WINDINGMODE) ? TRUE : FALSE, nullptr, PrepareClipped, &d))
    return Done(pdev, TRUE);
  const RECTL bounds = pdlPathBounds(ppo, 1, nullptr);
  return Done(pdev, pdlForEachClipWindow(pdev, pco, &bounds, Prepare, &d, pdlPolygonDraw, &d.polygon));
}

// The PDEV a path hook draws for, its vector object begun; null when the hook fails at once (a
// surface not of a vector page, or no path: refused, the object ended again).
PDEV *BeginPathHook(SURFOBJ *pso, PATHOBJ *ppo) {
  PDEV *pdev = VectorPdev(pso);
  if (!pdev) return nullptr;
  pdlBeginVectorObject(pdev);
  if (!ppo) {
    Refuse(pdev);
    return nullptr;
  }
  return pdev;
}

}  // namespace

BOOL APIENTRY pdlPaint(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg, MIX mix) {
  (void)pptlBrushOrg;
  PDEV *pdev = VectorPdev(pso);
  if (!pdev) return FALSE;
  pdlBeginVectorObject(pdev);
  if (!pco) return Refuse(pdev);
  PATHOBJ *ppo = CLIPOBJ_ppoGetPath(pco);
  if (!ppo) return Done(pdev, FALSE);
  // The path is the clip region's outline, so its even-odd fill is the region itself and
  // needs no input windows.
  const BOOL ok = Fill(pdev, ppo, nullptr, pbo, mix, FP_ALTERNATEMODE);
  EngDeletePath(ppo);
  return ok;
}

BOOL APIENTRY pdlStrokePath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pbo,
                            POINTL *pptlBrushOrg, LINEATTRS *plineattrs, MIX mix) {
  (void)pptlBrushOrg;
  PDEV *pdev = BeginPathHook(pso, ppo);
  if (!pdev) return FALSE;
  if (pdlInOutlineMode(pdev)) mix = pdlOutlineMix(pdev);
  return Stroke(pdev, ppo, pco, pxo, pbo, plineattrs, mix);
}

BOOL APIENTRY pdlFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg, MIX mix,
                          FLONG flOptions) {
  (void)pptlBrushOrg;
  PDEV *pdev = BeginPathHook(pso, ppo);
  if (!pdev) return FALSE;
  return Fill(pdev, ppo, pco, pbo, mix, flOptions);
}

BOOL APIENTRY pdlStrokeAndFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pboStroke,
                                   LINEATTRS *plineattrs, BRUSHOBJ *pboFill, POINTL *pptlBrushOrg, MIX mixFill,
                                   FLONG flOptions) {
  (void)pptlBrushOrg;
  PDEV *pdev = BeginPathHook(pso, ppo);
  if (!pdev) return FALSE;
  // Outline mode changes fills into outlines: GDI's fallback of a fill and a stroke of their
  // own lets each of them follow it.
  if (pdlInOutlineMode(pdev)) return Refuse(pdev);
  if (!Drawable(ppo, pxo, plineattrs)) return Refuse(pdev);
  DRAWING d{POLYGONPASS{ppo, nullptr, (flOptions & FP_WINDINGMODE) ? "FP1EP" : "FPEP", FALSE}, STROKEPASS{}, pxo,
            plineattrs, pboFill, pboStroke, mixFill, true, true};
  const RECTL bounds = pdlPathBounds(ppo, pdlPenReach(pdev, pxo, plineattrs), nullptr);
  return Done(pdev, pdlForEachClipWindow(pdev, pco, &bounds, Prepare, &d, pdlPolygonDraw, &d.polygon));
}
