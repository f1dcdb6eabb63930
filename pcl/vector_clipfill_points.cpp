// The inputs of the clipped polygon fill: the point list a path is flattened into (kept in the
// device context's polygon buffer with its bounding box) and the clip rectangles, vertically
// stacked ones of (nearly) equal width merged so a region of scan lines costs few passes.
#include <cstring>

#include "clip_rects.h"
#include "pool.h"
#include "vector.h"
#include "vector_clipfill.h"

namespace {

constexpr DWORD kGrowStep = 1024;
// The list never grows beyond this (a path of millions of points goes the ordinary way).
constexpr DWORD kMaxCapacity = 64u * 1024u * 1024u;
constexpr DWORD kHeadWords = sizeof(POINTLISTHEAD) / sizeof(LONG);
static_assert(sizeof(POINTLISTHEAD) % sizeof(LONG) == 0, "the header is whole words");

POINTLISTHEAD *Head(PDEV *pdev) { return reinterpret_cast<POINTLISTHEAD *>(pdev->defer.pPolygonBuffer); }

bool Usable(const PDEV *pdev) {
  return pdev && pdev->defer.pPolygonBuffer && pdev->defer.cbPolygonCapacity >= sizeof(POINTLISTHEAD) &&
         pdev->defer.cbPolygonLength >= sizeof(POINTLISTHEAD) &&
         pdev->defer.cbPolygonLength <= pdev->defer.cbPolygonCapacity;
}

bool Grow(PDEV *pdev) {
  PDEVDEFER &d = pdev->defer;
  if (d.cbPolygonCapacity > kMaxCapacity - kGrowStep) return false;
  const DWORD capacity = d.cbPolygonCapacity + kGrowStep;
  BYTE *p = static_cast<BYTE *>(pdlPoolAlloc(pdev->pPool, capacity));
  if (!p) return false;
  std::memcpy(p, d.pPolygonBuffer, d.cbPolygonLength);
  pdlPoolFree(pdev->pPool, d.pPolygonBuffer);
  d.pPolygonBuffer = p;
  d.cbPolygonCapacity = capacity;
  return true;
}

bool Put(PDEV *pdev, LONG word) {
  PDEVDEFER &d = pdev->defer;
  if (d.cbPolygonCapacity - d.cbPolygonLength < sizeof(LONG) && !Grow(pdev)) return false;
  std::memcpy(d.pPolygonBuffer + d.cbPolygonLength, &word, sizeof word);
  d.cbPolygonLength += sizeof(LONG);
  return true;
}

LONG Clamp(long long v) {
  if (v > POINTLIST_LIMIT) return POINTLIST_LIMIT;
  if (v < -POINTLIST_LIMIT) return -POINTLIST_LIMIT;
  return static_cast<LONG>(v);
}

bool PutPoint(PDEV *pdev, LONG x, LONG y) {
  x = Clamp(x);
  y = Clamp(y);
  // Room for both words first, so a failed growth leaves no half point.
  PDEVDEFER &d = pdev->defer;
  while (d.cbPolygonCapacity - d.cbPolygonLength < 2 * sizeof(LONG))
    if (!Grow(pdev)) return false;
  Put(pdev, x);
  Put(pdev, y);
  POINTLISTHEAD *h = Head(pdev);
  h->xLast = x;
  h->yLast = y;
  if (x < h->xMin) h->xMin = x;
  if (y < h->yMin) h->yMin = y;
  if (x > h->xMax) h->xMax = x;
  if (y > h->yMax) h->yMax = y;
  return true;
}

bool Near(LONG a, LONG b) { return (a > b ? static_cast<long long>(a) - b : static_cast<long long>(b) - a) <= 1; }

}  // namespace

BOOL pdlClippedFillEnabled(const PDEV *pdev) {
  return pdev && pdev->defer.fClippedPolygonFill && pdev->defer.pPolygonBuffer &&
         pdev->defer.cbPolygonCapacity >= sizeof(POINTLISTHEAD);
}

BOOL pdlResetPointList(PDEV *pdev) {
  if (!pdev || !pdev->defer.pPolygonBuffer || pdev->defer.cbPolygonCapacity < sizeof(POINTLISTHEAD)) return FALSE;
  POINTLISTHEAD *h = Head(pdev);
  h->xLast = h->yLast = POINTLIST_SUBPATH;
  // The box starts empty (minimum above any point, maximum below any), so a path wholly at
  // negative coordinates gets its true box.
  h->xMin = h->yMin = 0x7FFFFFFF;
  h->xMax = h->yMax = static_cast<LONG>(0x80000000u);
  pdev->defer.cbPolygonLength = sizeof(POINTLISTHEAD);
  return TRUE;
}

BOOL pdlAddPoint(PDEV *pdev, LONG x, LONG y) {
  if (!Usable(pdev)) return FALSE;
  const POINTLISTHEAD *h = Head(pdev);
  if (Clamp(x) == h->xLast && Clamp(y) == h->yLast) return TRUE;
  return PutPoint(pdev, x, y) ? TRUE : FALSE;
}

BOOL pdlAddSubpathStart(PDEV *pdev, LONG x, LONG y) {
  if (!Usable(pdev)) return FALSE;
  PDEVDEFER &d = pdev->defer;
  while (d.cbPolygonCapacity - d.cbPolygonLength < 3 * sizeof(LONG))
    if (!Grow(pdev)) return FALSE;
  Put(pdev, POINTLIST_SUBPATH);
  return PutPoint(pdev, x, y) ? TRUE : FALSE;
}

BOOL pdlEndPointList(PDEV *pdev) {
  if (!Usable(pdev)) return FALSE;
  DWORD n = 0;
  const LONG *w = pdlPointListWords(pdev, &n);
  if (n && w[n - 1] == POINTLIST_END) return TRUE;
  return Put(pdev, POINTLIST_END) ? TRUE : FALSE;
}

const LONG *pdlPointListWords(const PDEV *pdev, DWORD *count) {
  if (count) *count = 0;
  if (!Usable(pdev)) return nullptr;
  if (count) *count = pdev->defer.cbPolygonLength / sizeof(LONG) - kHeadWords;
  return reinterpret_cast<const LONG *>(pdev->defer.pPolygonBuffer) + kHeadWords;
}

const POINTLISTHEAD *pdlPointListHead(const PDEV *pdev) {
  return Usable(pdev) ? reinterpret_cast<const POINTLISTHEAD *>(pdev->defer.pPolygonBuffer) : nullptr;
}

BOOL pdlBuildPointList(PDEV *pdev, PATHOBJ *ppo, const POINTL *offset) {
  if (!pdlResetPointList(pdev) || !ppo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const long long ox = offset ? offset->x : 0, oy = offset ? offset->y : 0;
  auto X = [&](const POINTFIX &p) { return Clamp(pdlFixToDot(p.x) + ox); };
  auto Y = [&](const POINTFIX &p) { return Clamp(pdlFixToDot(p.y) + oy); };
  bool inSubpath = false;
  POINTL first{0, 0};
  PATHDATA pd;
  BOOL more;
  BOOL ok = TRUE;
  PATHOBJ_vEnumStart(ppo);
  do {
    more = PATHOBJ_bEnum(ppo, &pd);
    if (!pd.pptfx || !pd.count) continue;
    if (pd.flags & PD_BEZIERS) {
      // Curves are not flattened here: the ordinary fill sends them as curves.
      SetLastError(ERROR_INVALID_PARAMETER);
      ok = FALSE;
      break;
    }
    ULONG i = 0;
    if ((pd.flags & PD_BEGINSUBPATH) || !inSubpath) {
      first = POINTL{X(pd.pptfx[0]), Y(pd.pptfx[0])};
      if (!pdlAddSubpathStart(pdev, first.x, first.y)) {
        ok = FALSE;
        break;
      }
      inSubpath = true;
      i = 1;
    }
    for (; i < pd.count && ok; ++i) ok = pdlAddPoint(pdev, X(pd.pptfx[i]), Y(pd.pptfx[i]));
    if (ok && (pd.flags & PD_CLOSEFIGURE) && (pd.flags & PD_ENDSUBPATH)) ok = pdlAddPoint(pdev, first.x, first.y);
    if (!ok) break;
    if (pd.flags & PD_ENDSUBPATH) inSubpath = false;
  } while (more);
  PATHOBJ_vEnumStart(ppo);
  if (!ok) return FALSE;
  return pdlEndPointList(pdev);
}

ULONG pdlGetMergedClipRects(CLIPOBJ *pco, ULONG first, ULONG maximum, RECTL *out) {
  if (!pco || !out || !maximum || first < 1) return 0;
  RECTL window[CLIPFILL_WINDOW];
  ULONG cWindow = 0, iOldest = 0;  // a ring: iOldest is the slot of the oldest rectangle
  ULONG number = 0, written = 0;
  auto Leave = [&](const RECTL &r) {
    ++number;
    if (number >= first && written < maximum) out[written++] = r;
  };
  pdlForEachClipRectangle(pco, CD_ANY, [&](const RECTL &e) {
    for (ULONG k = 0; k < cWindow; ++k) {
      RECTL &w = window[(iOldest + k) % CLIPFILL_WINDOW];
      if (Near(w.left, e.left) && Near(w.right, e.right) && w.bottom == e.top) {
        w.bottom = e.bottom;
        return true;
      }
    }
    if (cWindow == CLIPFILL_WINDOW) {
      Leave(window[iOldest]);
      window[iOldest] = e;
      iOldest = (iOldest + 1) % CLIPFILL_WINDOW;
    } else {
      window[(iOldest + cWindow) % CLIPFILL_WINDOW] = e;
      ++cWindow;
    }
    // Later rectangles only matter while the answer is not full.
    return written < maximum;
  });
  for (ULONG k = 0; k < cWindow && written < maximum; ++k) Leave(window[(iOldest + k) % CLIPFILL_WINDOW]);
  return written;
}
