// Drawing modes of the HP-GL/2 vector graphics: the raster operation (shared with the PCL
// logical operation) and its derivation from GDI mixes, pixel placement, the input window,
// the reset of the remembered state, and two geometric predicates.
#include "channel.h"
#include "graphics_state.h"
#include "vector.h"

namespace {

// Model flags: the model wants no raster operations, no pixel placement.
constexpr DWORD MODEL_FLAG_NO_ROP = 0x1000;
constexpr DWORD MODEL_FLAG_NO_PIXEL_PLACEMENT = 0x2000;

// The printer's default raster operation: source or pattern (252).
constexpr ULONG kRopDefault = 252;

// R2 codes 1 to 16 as raster operations: for paths pattern against destination, for glyph
// bitmaps source against destination (R2_COPYPEN as 0xB8, the transparent source).
constexpr BYTE kPathRop[16] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                               0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
constexpr BYTE kTextRop[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                               0x88, 0x99, 0xAA, 0xBB, 0xB8, 0xDD, 0xEE, 0xFF};

bool InHpgl(const PDEV *pdev) {
  const LONG lang = pdev->iLanguage & 0xFF;
  return lang == LANG_HPGL2 || lang == LANG_LABEL;
}

// An R2 code outside 1 to 16 is taken as R2_COPYPEN.
int Code(ULONG c) { return (c >= 1 && c <= 16) ? static_cast<int>(c) - 1 : 12; }

}  // namespace

ULONG pdlMixToRop(MIX mix) { return kPathRop[Code(mix & 0xFF)] & kPathRop[Code((mix >> 8) & 0xFF)]; }

ULONG pdlMixToTextRop(MIX mix) {
  return static_cast<ULONG>((kTextRop[Code(mix & 0xFF)] & 0x0F) | (kTextRop[Code((mix >> 8) & 0xFF)] & 0xF0));
}

void pdlSetRop(PDEV *pdev, ULONG rop) {
  if (!pdev || (pdev->dwModelFlags & MODEL_FLAG_NO_ROP)) return;
  VECTORSTATE &vs = pdlVectorState(pdev);
  if (vs.fObjectOpen) {
    if (vs.fRopThisObject) return;
    vs.fRopThisObject = 1;
  }
  const DWORD value = rop == 1 ? kRopDefault : (rop & 0xFF);
  DWORD &remembered = pdev->chan.adwRemembered[REMEMBERED_ROP];
  if (remembered == value) return;
  if (InHpgl(pdev)) {
    if (rop == 1) pdlOutputString(pdev, LANG_HPGL2, "MC0");
    else pdlWriteFormat(pdev, LANG_HPGL2, "MC1,%d", value);
  } else {
    pdlWriteFormat(pdev, LANG_PCL, "\x1b*l%dO", value);
  }
  remembered = value;
}

void pdlBeginVectorObject(PDEV *pdev) {
  if (!pdev) return;
  VECTORSTATE &vs = pdlVectorState(pdev);
  vs.fObjectOpen = 1;
  vs.fRopThisObject = 0;
}

void pdlEndVectorObject(PDEV *pdev) {
  if (!pdev) return;
  VECTORSTATE &vs = pdlVectorState(pdev);
  vs.fObjectOpen = 0;
  vs.fRopThisObject = 0;
}

void pdlSetMixRop(PDEV *pdev, MIX mix) { pdlSetRop(pdev, pdlMixToRop(mix)); }

void pdlSetTextMixRop(PDEV *pdev, MIX mix) { pdlSetRop(pdev, pdlMixToTextRop(mix)); }

void pdlSetPixelPlacement(PDEV *pdev, BOOL on) {
  if (!pdev || (pdev->dwModelFlags & MODEL_FLAG_NO_PIXEL_PLACEMENT)) return;
  VECTORSTATE &vs = pdlVectorState(pdev);
  const LONG value = on ? 1 : 0;
  if (vs.iPixelPlacement == value) return;
  if (InHpgl(pdev)) pdlWriteFormat(pdev, LANG_HPGL2, "PP%d", value);
  else pdlWriteFormat(pdev, LANG_PCL, "\x1b*l%dR", value);
  vs.iPixelPlacement = value;
}

void pdlSetInputWindow(PDEV *pdev, const RECTL *rc) {
  if (!pdev) return;
  VECTORSTATE &vs = pdlVectorState(pdev);
  if (!rc) {
    if (vs.fWindow) pdlOutputString(pdev, LANG_HPGL2, "IW");
    vs.fWindow = 0;
    return;
  }
  RECTL w{rc->left < rc->right ? rc->left : rc->right, rc->top < rc->bottom ? rc->top : rc->bottom,
          rc->left < rc->right ? rc->right : rc->left, rc->top < rc->bottom ? rc->bottom : rc->top};
  if (vs.iPixelPlacement != 1) {
    // Grid-centred pixels: the window takes the row above and the column to the right too.
    w.top -= 1;
    w.right += 1;
  }
  if (vs.fWindow && vs.rcWindow.left == w.left && vs.rcWindow.top == w.top && vs.rcWindow.right == w.right &&
      vs.rcWindow.bottom == w.bottom)
    return;
  pdlWriteFormat(pdev, LANG_HPGL2, "IW%d,%d,%d,%d", w.left, w.top, w.right, w.bottom);
  vs.fWindow = 1;
  vs.rcWindow = w;
}

VECTORSTATE &pdlVectorState(PDEV *pdev) {
  VECTORSTATE &vs = PdevGraphics(pdev)->vector;
  if (!vs.fReady) {
    pdlResetVectorState(pdev);
    pdev->chan.adwRemembered[REMEMBERED_ROP] = 0xFFFFFFFF;
  }
  return vs;
}

void pdlResetVectorState(PDEV *pdev) {
  if (!pdev) return;
  VECTORSTATE &vs = PdevGraphics(pdev)->vector;
  vs = VECTORSTATE{};
  vs.fReady = 1;
  vs.iPixelPlacement = VECTOR_UNSET;
  vs.iFillKind = VECTOR_UNSET;
  vs.iFillId = VECTOR_UNSET;
  vs.iScreenKind = VECTOR_UNSET;
  vs.iScreenId = VECTOR_UNSET;
  vs.iLastSlot = 1;  // so the first pattern brush goes to pattern 300
  vs.iCap = VECTOR_UNSET;
  vs.iJoin = VECTOR_UNSET;
  vs.iMiter = VECTOR_UNSET;
  vs.iPenWidth = VECTOR_UNSET;
  vs.iLineType = 0;
  vs.iLastUserType = 0;
}

BOOL pdlIsUniformTransform(XFORMOBJ *pxo) {
  if (!pxo) return TRUE;
  // Vectors, not points: the offset of the transform drops out.
  POINTL in[2] = {{0, 0}, {1000, 1000}};
  POINTL out[2];
  if (!XFORMOBJ_bApplyXform(pxo, XF_LTOL, 2, in, out)) return FALSE;
  long long dx = static_cast<long long>(out[1].x) - out[0].x, dy = static_cast<long long>(out[1].y) - out[0].y;
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  return dx == dy ? TRUE : FALSE;
}

BOOL pdlRectsIntersect(const RECTL *a, const RECTL *b) {
  if (!a || !b) return FALSE;
  return (a->left <= b->right && b->left <= a->right && a->top <= b->bottom && b->top <= a->bottom) ? TRUE : FALSE;
}
