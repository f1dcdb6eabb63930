// The PCL rectangle fill (see brush.h): the cursor at the rectangle's top-left corner, the
// foreground colour, then a solid rectangle of the rectangle's size.
#include "brush.h"
#include "channel.h"
#include "colour.h"
#include "sequencing.h"

namespace {

// Rectangle sizes go in the same PCL units as the cursor moves: the larger resolution.
LONG ToPclUnits(LONG v, ULONG res, ULONG larger) {
  if (res == 0 || res == larger) return v;
  return static_cast<LONG>(static_cast<long long>(v) * larger / res);
}

}  // namespace

void pdlFillRectanglePcl(PDEV *pdev, const RECTL *rc, ULONG colour) {
  if (!pdev || !rc) return;
  const LONG left = rc->left < rc->right ? rc->left : rc->right;
  const LONG right = rc->left < rc->right ? rc->right : rc->left;
  const LONG top = rc->top < rc->bottom ? rc->top : rc->bottom;
  const LONG bottom = rc->top < rc->bottom ? rc->bottom : rc->top;
  const long long width = static_cast<long long>(right) - left, height = static_cast<long long>(bottom) - top;
  if (width <= 0 || height <= 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return;
  // The rectangle and the cursor move are in the unrotated page.
  pdlSetPrintDirection(pdev, 0);
  pdlMoveCursor(pdev, CURSOR_ABSOLUTE, left, top);
  pdlSetPositionMemory(pdev, POINTL{left, top}, LANG_PCL);
  pdlSetForegroundColour(pdev, colour == 0xFFFFFFFF ? 0 : colour);
  const ULONG larger = pdev->ulXRes > pdev->ulYRes ? pdev->ulXRes : pdev->ulYRes;
  pdlWriteFormat(pdev, LANG_PCL, "\x1b*c%da%db0P", ToPclUnits(static_cast<LONG>(width), pdev->ulXRes, larger),
                 ToPclUnits(static_cast<LONG>(height), pdev->ulYRes, larger));
}
