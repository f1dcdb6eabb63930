// Rectangle and path fills of the HP-GL/2 vector graphics for the other drawing code (opaque
// and extra rectangles of text, brush fills of blits, simulated-bold glyph outlines): "RR"
// rectangles, or a PCL rectangle outside HP-GL/2 when nothing clips it, and filled and edged
// polygons, each once per visible clip rectangle.
#include "brush.h"
#include "channel.h"
#include "graphics_state.h"
#include "vector.h"
#include "vector_clip.h"

namespace {

// Model flags: rectangles start at their bottom edge.
constexpr DWORD MODEL_FLAG_RECT_FROM_BOTTOM = 0x800;

bool InHpgl(const PDEV *pdev) {
  const LONG lang = pdev->iLanguage & 0xFF;
  return lang == LANG_HPGL2 || lang == LANG_LABEL;
}

BOOL SetBrush(PDEV *pdev, BRUSHOBJ *pbo, bool screen) {
  if (!pbo) {
    const ULONG colour = pdlDefaultBrushColour(pdev);
    return pdlSetFillTypeColour(pdev, colour) && (!screen || pdlSetPenScreenColour(pdev, colour));
  }
  return pdlSetFillType(pdev, pbo) && (!screen || pdlSetPenScreen(pdev, pbo, TRUE));
}

// What a fill sets before its first window, so a clip that hides it sends nothing.
struct FILLSETUP {
  ULONG rop;
  BRUSHOBJ *pbo;
  XFORMOBJ *pxo;
  const LINEATTRS *pla;
  bool screen;  // the pen screen too (rectangles, edges)
};

BOOL SetUp(PDEV *pdev, const FILLSETUP &f) {
  pdlSetRop(pdev, f.rop);
  if (f.pla) pdlSetLineAttributes(pdev, f.pxo, f.pla);
  if (!SetBrush(pdev, f.pbo, f.screen)) return FALSE;
  pdlSetPixelPlacement(pdev, TRUE);
  return TRUE;
}

struct RECTPASS {
  FILLSETUP setup;
  RECTL rc;
  bool fromBottom;
};

BOOL RectPrepare(PDEV *pdev, void *context) {
  const RECTPASS *p = static_cast<const RECTPASS *>(context);
  if (!SetUp(pdev, p->setup)) return FALSE;
  pdlMovePen(pdev, PEN_MOVE_ABSOLUTE, POINTL{p->rc.left, p->fromBottom ? p->rc.bottom : p->rc.top});
  return TRUE;
}

BOOL RectDraw(PDEV *pdev, void *context) {
  const RECTPASS *p = static_cast<const RECTPASS *>(context);
  const LONG height = p->rc.bottom - p->rc.top;
  pdlWriteFormat(pdev, LANG_HPGL2, "RR%d,%d", p->rc.right - p->rc.left, p->fromBottom ? -height : height);
  return TRUE;
}

struct EDGEPASS {
  FILLSETUP setup;
  POLYGONPASS polygon;
};

BOOL EdgePrepare(PDEV *pdev, void *context) {
  EDGEPASS *p = static_cast<EDGEPASS *>(context);
  return SetUp(pdev, p->setup) && pdlPolygonPrepare(pdev, &p->polygon);
}

}  // namespace

BOOL pdlInOutlineMode(const PDEV *pdev) {
  return pdev && (pdev->chan.iOutlineMode == 1 || pdev->chan.iOutlineMode == 10) ? TRUE : FALSE;
}

MIX pdlOutlineMix(const PDEV *pdev) {
  return static_cast<MIX>(pdev->chan.abOutlineRop[0] | (pdev->chan.abOutlineRop[1] << 8));
}

BOOL pdlFillRectangle(PDEV *pdev, const RECTL *rc, BRUSHOBJ *pbo, ULONG rop, CLIPOBJ *pco) {
  if (!pdev || !rc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pdlInOutlineMode(pdev)) rop = pdlMixToRop(pdlOutlineMix(pdev));
  RECTPASS pass{FILLSETUP{rop, pbo, nullptr, nullptr, true},
                RECTL{rc->left < rc->right ? rc->left : rc->right, rc->top < rc->bottom ? rc->top : rc->bottom,
                      rc->left < rc->right ? rc->right : rc->left, rc->top < rc->bottom ? rc->bottom : rc->top},
                (pdev->dwModelFlags & MODEL_FLAG_RECT_FROM_BOTTOM) != 0};
  if (pass.rc.left == pass.rc.right || pass.rc.top == pass.rc.bottom) return TRUE;
  BOOL ok = TRUE;
  if (!InHpgl(pdev) && (!pco || pco->iDComplexity == DC_TRIVIAL)) {
    // Nothing clips it and PCL is current: a PCL rectangle needs no language switch.
    pdlSetRop(pdev, rop);
    const ULONG colour = pbo ? pbo->iSolidColor : pdlDefaultBrushColour(pdev);
    pdlFillRectanglePcl(pdev, &pass.rc, colour == 0xFFFFFFFF ? 0 : colour);
  } else {
    const RECTL bounds{pass.rc.left, pass.rc.top, pass.rc.right - 1, pass.rc.bottom - 1};
    ok = pdlForEachClipWindow(pdev, pco, &bounds, RectPrepare, &pass, RectDraw, &pass);
    pdev->chan.fPenSet = 0;
  }
  return ok;
}

BOOL pdlFillAndEdgePath(PDEV *pdev, ULONG rop, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pbo,
                        const LINEATTRS *pla, const POINTL *offset) {
  if (!pdev || !ppo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  BOOL ok = pdlCheckPath(ppo);
  if (ok && pla && (pla->fl & LA_GEOMETRIC) && !pdlIsUniformTransform(pxo)) ok = FALSE;
  if (!ok) {
    SetLastError(ERROR_INVALID_PARAMETER);
  } else {
    EDGEPASS pass{FILLSETUP{rop, pbo, pxo, pla, pla != nullptr}, POLYGONPASS{ppo, offset, pla ? "FP1EP" : "FP1", FALSE}};
    const RECTL bounds = pdlPathBounds(ppo, pla ? pdlPenReach(pdev, pxo, pla) : 1, offset);
    ok = pdlForEachClipWindow(pdev, pco, &bounds, EdgePrepare, &pass, pdlPolygonDraw, &pass.polygon);
  }
  return ok;
}
