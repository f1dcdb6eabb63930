// The clipped polygon fill: the clipper's stages (left, top, right and bottom edge of a clip
// rectangle, then output), the walk over the point list, direct output in subpolygons of
// bounded length, and the fill itself: unclipped when one rectangle holds the whole polygon,
// else clipped against every merged clip rectangle into the join store.
#include "channel.h"
#include "vector.h"
#include "vector_clipfill.h"
#include "vector_state.h"

namespace {

bool Same(const POINTL &a, const POINTL &b) { return a.x == b.x && a.y == b.y; }

// Whether p lies inside the edge of stage d (0 left, 1 top, 2 right, 3 bottom).
bool Inside(const RECTL &r, int d, const POINTL &p) {
  switch (d) {
    case 0: return p.x >= r.left;
    case 1: return p.y >= r.top;
    case 2: return p.x <= r.right;
    default: return p.y <= r.bottom;
  }
}

// The crossing of p -> q with the edge of stage d, rounded to the nearest dot.
POINTL Crossing(const RECTL &r, int d, const POINTL &p, const POINTL &q) {
  if (d == 0 || d == 2) {
    const long long xe = d == 0 ? r.left : r.right;
    const long long dx = static_cast<long long>(q.x) - p.x, dy = static_cast<long long>(q.y) - p.y;
    long long h = dx / 2;
    if (p.y >= q.y) h = -h;
    const long long y = p.y + ((xe - p.x) * dy + h) / dx;
    return POINTL{static_cast<LONG>(xe), static_cast<LONG>(y)};
  }
  const long long ye = d == 1 ? r.top : r.bottom;
  const long long dx = static_cast<long long>(q.x) - p.x, dy = static_cast<long long>(q.y) - p.y;
  long long h = dy / 2;
  if (p.x >= q.x) h = -h;
  const long long x = p.x + ((ye - p.y) * dx + h) / dy;
  return POINTL{static_cast<LONG>(x), static_cast<LONG>(ye)};
}

// The output stage: direct output or the join store.
void Output(CLIPFILL *cf, LONG kind, const POINTL &p, const POINTL &q) {
  if (cf->store) {
    pdlAddJoinEdge(cf->store, kind, p, q);
    return;
  }
  if (!cf->fRunOpen || cf->cRunPoints >= CLIPFILL_RUN_POINTS) {
    if (!pdlStartSubpolygon(cf, p)) return;
    cf->fRunOpen = 1;
    cf->cRunPoints = 1;
    cf->ptPen = p;
  }
  if (Same(q, cf->ptPen)) return;
  pdlSendDelta(cf, q, cf->ptPen);
  cf->ptPen = q;
  ++cf->cRunPoints;
}

// Passes a segment from stage d on to stage d + 1, first joining it to what the stage passed
// before along the stage's edge when the two do not meet.
void Pass(CLIPFILL *cf, int d, LONG kind, const POINTL &p, const POINTL &q) {
  CLIPSTAGE &s = cf->stage[d];
  if (s.fSeen && !Same(s.ptLast, p)) pdlClipSegment(cf, d + 1, -d, s.ptLast, p);
  if (!s.fSeen) {
    s.fSeen = 1;
    s.ptFirst = p;
  }
  s.ptLast = q;
  pdlClipSegment(cf, d + 1, kind, p, q);
}

void ClearStages(CLIPFILL *cf) {
  for (CLIPSTAGE &s : cf->stage) s = CLIPSTAGE{0, {0, 0}, {0, 0}};
}

}  // namespace

BOOL pdlStartSubpolygon(CLIPFILL *cf, POINTL start) {
  if (cf->fPrepareFailed) return FALSE;
  if (!cf->fStarted) {
    // The state commands may leave HP-GL/2 for a moment (a pattern download): they come
    // before the polygon, never inside it.
    if (cf->prepare && !cf->prepare(cf->pdev, cf->prepareContext)) {
      cf->fPrepareFailed = 1;
      return FALSE;
    }
    pdlSetInputWindow(cf->pdev, nullptr);
  } else {
    pdlHpglText(cf->buf, ";PM1");
  }
  pdlHpglText(cf->buf, "PE=<");
  pdlHpglPoint(cf->buf, start.x, start.y);
  pdlHpglText(cf->buf, ";");
  if (!cf->fStarted) pdlHpglText(cf->buf, "PM");
  pdlHpglText(cf->buf, "PE");
  cf->fStarted = 1;
  return TRUE;
}

void pdlSendDelta(CLIPFILL *cf, POINTL to, POINTL from) {
  pdlHpglPoint(cf->buf, static_cast<LONG>(static_cast<long long>(to.x) - from.x),
               static_cast<LONG>(static_cast<long long>(to.y) - from.y));
}

void pdlClipSegment(CLIPFILL *cf, int d, LONG kind, POINTL p, POINTL q) {
  if (!cf || d < 0 || d >= CLIP_STAGES) return;
  if (d == CLIP_STAGES - 1) {
    Output(cf, kind, p, q);
    return;
  }
  const bool pin = Inside(cf->rcClip, d, p), qin = Inside(cf->rcClip, d, q);
  if (!pin && !qin) return;
  if (!pin) p = Crossing(cf->rcClip, d, p, q);
  else if (!qin) q = Crossing(cf->rcClip, d, p, q);
  Pass(cf, d, kind, p, q);
}

void pdlCloseStages(CLIPFILL *cf, int d) {
  if (!cf || d < 0) return;
  for (int k = d; k < CLIP_STAGES - 1; ++k) {
    CLIPSTAGE &s = cf->stage[k];
    if (s.fSeen && !Same(s.ptLast, s.ptFirst)) pdlClipSegment(cf, k + 1, -k, s.ptLast, s.ptFirst);
    s.fSeen = 0;
  }
  // The output stage: a direct run ends with its subpath; a piece in the store is closed.
  cf->fRunOpen = 0;
  if (cf->store) pdlJoinRings(cf->store);
}

DWORD pdlClipPolygon(CLIPFILL *cf, const RECTL *rc, JOINSTORE *store, DWORD position) {
  DWORD n = 0;
  const LONG *w = cf ? pdlPointListWords(cf->pdev, &n) : nullptr;
  if (!w) return position;
  cf->fClip = rc ? 1 : 0;
  if (rc) cf->rcClip = *rc;
  cf->store = store;
  cf->fRunOpen = 0;
  ClearStages(cf);
  // Unclipped polygons skip the four edge stages.
  const int entry = rc ? 0 : CLIP_STAGES - 1;
  bool open = false;
  POINTL first{0, 0}, prev{0, 0};
  auto CloseSubpath = [&]() {
    if (!open) return;
    if (!Same(prev, first)) pdlClipSegment(cf, entry, ++cf->iEdge, prev, first);
    if (rc) pdlCloseStages(cf, 0);
    else pdlCloseStages(cf, CLIP_STAGES - 1);
    if (store) pdlJoinRectangles(store, rc);
    open = false;
  };
  DWORD i = position;
  while (i < n) {
    const LONG v = w[i];
    if (v == POINTLIST_END) {
      CloseSubpath();
      return i + 1;
    }
    if (v == POINTLIST_SUBPATH) {
      CloseSubpath();
      if (i + 2 >= n) break;
      first = prev = POINTL{w[i + 1], w[i + 2]};
      open = true;
      i += 3;
      continue;
    }
    if (i + 1 >= n) break;
    const POINTL q{w[i], w[i + 1]};
    i += 2;
    // Points before any subpath marker have no figure to belong to.
    if (!open) continue;
    pdlClipSegment(cf, entry, ++cf->iEdge, prev, q);
    prev = q;
  }
  CloseSubpath();
  return n;
}

BOOL pdlFillPolygonClippedEx(PDEV *pdev, PATHOBJ *ppo, CLIPOBJ *pco, BOOL winding, const POINTL *offset,
                             PFN_VECTORPASS prepare, void *prepareContext) {
  if (!pdev || !ppo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  VECTORSTATE &vs = pdlVectorState(pdev);
  auto Finish = [&](BOOL result) {
    vs.fRopThisObject = 0;
    return result;
  };
  if (!pdlClippedFillEnabled(pdev) || !pdlBuildPointList(pdev, ppo, offset)) return Finish(FALSE);
  const POINTLISTHEAD head = *pdlPointListHead(pdev);
  // An empty path fills nothing.
  if (head.xMin > head.xMax) return Finish(TRUE);
  const RECTL box{head.xMin, head.yMin, head.xMax, head.yMax};
  HPGLBUF buf{pdev, 0, {}};
  CLIPFILL cf{};
  cf.pdev = pdev;
  cf.buf = &buf;
  cf.prepare = prepare;
  cf.prepareContext = prepareContext;
  bool clipped = false;
  RECTL rects[CLIPFILL_BATCH];
  ULONG cRects = 0;
  if (pco && (pco->iDComplexity == DC_RECT || pco->iDComplexity == DC_COMPLEX)) {
    if (pco->iDComplexity == DC_RECT) {
      const RECTL &r = pco->rclBounds;
      if (r.right > r.left && r.bottom > r.top) rects[cRects++] = r;
    } else {
      cRects = pdlGetMergedClipRects(pco, 1, CLIPFILL_BATCH, rects);
    }
    if (cRects == 0) return Finish(TRUE);  // nothing visible
    const RECTL &r = rects[0];
    clipped = !(cRects == 1 && r.left <= box.left && r.top <= box.top && r.right >= box.right &&
                r.bottom >= box.bottom);
  }
  if (clipped) {
    JOINSTORE *js = pdlInitJoinStore(&cf);
    if (!js) return Finish(FALSE);
    ULONG next = 1;
    while (cRects) {
      for (ULONG k = 0; k < cRects && !cf.fPrepareFailed; ++k)
        if (pdlRectsIntersect(&rects[k], &box)) pdlClipPolygon(&cf, &rects[k], js, 0);
      if (pco->iDComplexity != DC_COMPLEX || cRects < CLIPFILL_BATCH || cf.fPrepareFailed) break;
      next += cRects;
      cRects = pdlGetMergedClipRects(pco, next, CLIPFILL_BATCH, rects);
    }
    pdlSendRing(js, 0);
    pdlSendRing(js, 1);
    pdlFreeJoinStore(js);
  } else {
    pdlClipPolygon(&cf, nullptr, nullptr, 0);
  }
  if (cf.fPrepareFailed) {
    pdlHpglFlush(&buf);
    return Finish(FALSE);
  }
  if (cf.fStarted) {
    pdlHpglText(&buf, winding ? ";PM2FP1" : ";PM2FP");
    pdlHpglFlush(&buf);
    pdev->chan.fPenSet = 0;
  }
  return Finish(TRUE);
}

BOOL pdlFillPolygonClipped(PDEV *pdev, PATHOBJ *ppo, CLIPOBJ *pco, BOOL winding, const POINTL *offset) {
  return pdlFillPolygonClippedEx(pdev, ppo, pco, winding, offset, nullptr, nullptr);
}
