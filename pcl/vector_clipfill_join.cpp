// The join store of the clipped polygon fill: the clipped pieces of a polygon collect as rings
// of edge records (one fixed block of 2799 records from the pool). A piece that touches itself
// along a clip border is split there; a piece is joined to the piece of the rectangle above it
// along their common border, so the printer gets one outline and no seam. Joining only ever
// removes pairs of overlapping edges of opposite direction, which leaves every point's winding
// number as it was: the fill stays exact under both fill rules. When the records run out the
// kept ring is sent unjoined (a seam, never a wrong fill).
#include "pool.h"
#include "vector_clipfill.h"

namespace {

bool Valid(LONG i) { return i >= 0 && i < JOIN_RECORDS; }

LONG Alloc(JOINSTORE *js) {
  const LONG i = js->iFree;
  if (!Valid(i)) return JOIN_NONE;
  js->iFree = js->aEdge[i].next;
  js->aEdge[i].next = JOIN_NONE;
  return i;
}

void Release(JOINSTORE *js, LONG i) {
  if (!Valid(i)) return;
  js->aEdge[i].next = js->iFree;
  js->iFree = i;
}

LONG FreeCount(const JOINSTORE *js, LONG atLeast) {
  LONG n = 0;
  for (LONG i = js->iFree; Valid(i) && n < atLeast; i = js->aEdge[i].next) ++n;
  return n;
}

void Clear(JOINRING &r) {
  r.iFirst = r.iLast = JOIN_NONE;
  r.cEdges = 0;
  r.fBroken = 0;
}

POINTL Start(const JOINEDGE &e) { return POINTL{e.xStart, e.yStart}; }
POINTL End(const JOINEDGE &e) { return POINTL{e.xEnd, e.yEnd}; }

bool Horizontal(LONG kind) { return kind == EDGE_TOP || kind == EDGE_BOTTOM; }

// Two border edges on one line, running in opposite directions with a common stretch: the
// coordinates along the line of that stretch (lo < hi).
bool Overlap(const JOINEDGE &a, const JOINEDGE &b, bool horizontal, long long *lo, long long *hi) {
  long long a0, a1, b0, b1;
  if (horizontal) {
    if (a.yStart != a.yEnd || b.yStart != b.yEnd || a.yStart != b.yStart) return false;
    a0 = a.xStart, a1 = a.xEnd, b0 = b.xStart, b1 = b.xEnd;
  } else {
    if (a.xStart != a.xEnd || b.xStart != b.xEnd || a.xStart != b.xStart) return false;
    a0 = a.yStart, a1 = a.yEnd, b0 = b.yStart, b1 = b.yEnd;
  }
  if (a0 == a1 || b0 == b1 || (a1 > a0) == (b1 > b0)) return false;
  const long long l = (a0 < a1 ? a0 : a1) > (b0 < b1 ? b0 : b1) ? (a0 < a1 ? a0 : a1) : (b0 < b1 ? b0 : b1);
  const long long h = (a0 > a1 ? a0 : a1) < (b0 > b1 ? b0 : b1) ? (a0 > a1 ? a0 : a1) : (b0 > b1 ? b0 : b1);
  if (h <= l) return false;
  *lo = l;
  *hi = h;
  return true;
}

POINTL OnLine(const JOINEDGE &e, bool horizontal, long long c) {
  return horizontal ? POINTL{static_cast<LONG>(c), e.yStart} : POINTL{e.xStart, static_cast<LONG>(c)};
}

// The ring as a cycle (its last record linked to its first).
void MakeCycle(JOINSTORE *js, JOINRING &r) {
  if (Valid(r.iLast) && Valid(r.iFirst)) js->aEdge[r.iLast].next = r.iFirst;
}

// The cycle through `start` as ring `r` again, its zero-length edges returned to the free list.
void FromCycle(JOINSTORE *js, JOINRING &r, LONG start) {
  Clear(r);
  LONG i = start;
  for (LONG guard = 0; Valid(i) && guard < JOIN_RECORDS; ++guard) {
    const LONG next = js->aEdge[i].next;
    JOINEDGE &e = js->aEdge[i];
    if (e.xStart == e.xEnd && e.yStart == e.yEnd) {
      Release(js, i);
    } else {
      e.next = JOIN_NONE;
      if (Valid(r.iLast)) js->aEdge[r.iLast].next = i;
      else r.iFirst = i;
      r.iLast = i;
      ++r.cEdges;
    }
    if (next == start) break;
    i = next;
  }
}

// Exchanges the successors of the cycle records x and y at their common stretch: x keeps its
// part up to the stretch and continues with y's part after it, and the other way round. Two
// cycles become one, one cycle becomes two. Needs two free records (checked by the caller).
void Splice(JOINSTORE *js, LONG ix, LONG iy, bool horizontal, long long lo, long long hi) {
  JOINEDGE &x = js->aEdge[ix];
  JOINEDGE &y = js->aEdge[iy];
  const bool xUp = horizontal ? x.xEnd > x.xStart : x.yEnd > x.yStart;
  // p: the end of the stretch met first along x; q: the other end.
  const POINTL p = OnLine(x, horizontal, xUp ? lo : hi), q = OnLine(x, horizontal, xUp ? hi : lo);
  const LONG ix2 = Alloc(js), iy2 = Alloc(js);
  JOINEDGE &x2 = js->aEdge[ix2];
  JOINEDGE &y2 = js->aEdge[iy2];
  x2 = JOINEDGE{x.next, x.kind, q.x, q.y, x.xEnd, x.yEnd};
  y2 = JOINEDGE{y.next, y.kind, p.x, p.y, y.xEnd, y.yEnd};
  x.xEnd = p.x, x.yEnd = p.y;
  y.xEnd = q.x, y.yEnd = q.y;
  x.next = iy2;
  y.next = ix2;
}

// A pair of edges of `kinds` (one from each ring, or both from `a` when b is a) meeting as a
// border stretch on the line `line` (any line when line is null).
bool FindPair(JOINSTORE *js, const JOINRING &a, LONG kindA, const JOINRING &b, LONG kindB, const LONG *line,
              LONG *ia, LONG *ib, long long *lo, long long *hi) {
  const bool horizontal = Horizontal(kindA);
  LONG guardA = 0;
  for (LONG i = a.iFirst; Valid(i) && guardA++ < JOIN_RECORDS; i = js->aEdge[i].next) {
    const JOINEDGE &e = js->aEdge[i];
    if (e.kind != kindA) continue;
    if (line && (horizontal ? e.yStart : e.xStart) != *line) continue;
    LONG guardB = 0;
    for (LONG k = b.iFirst; Valid(k) && guardB++ < JOIN_RECORDS; k = js->aEdge[k].next) {
      if (k == i || js->aEdge[k].kind != kindB) continue;
      if (Overlap(e, js->aEdge[k], horizontal, lo, hi)) {
        *ia = i;
        *ib = k;
        return true;
      }
    }
  }
  return false;
}

// Sends a ring as one subpolygon (the move to its start, the deltas to each following edge
// start and to the last edge's end) and returns its records.
void Send(JOINSTORE *js, JOINRING &r) {
  CLIPFILL *cf = js->pcf;
  bool sending = false;
  POINTL pen{0, 0};
  LONG guard = 0;
  for (LONG i = r.iFirst; Valid(i) && guard++ < JOIN_RECORDS;) {
    const JOINEDGE &e = js->aEdge[i];
    const LONG next = e.next;
    if (i == r.iFirst) {
      sending = cf && pdlStartSubpolygon(cf, Start(e)) != FALSE;
      pen = Start(e);
    } else if (sending && (e.xStart != pen.x || e.yStart != pen.y)) {
      pdlSendDelta(cf, Start(e), pen);
      pen = Start(e);
    }
    if (i == r.iLast) {
      if (sending && (e.xEnd != pen.x || e.yEnd != pen.y)) pdlSendDelta(cf, End(e), pen);
      Release(js, i);
      break;
    }
    Release(js, i);
    i = next;
  }
  Clear(r);
}

}  // namespace

JOINSTORE *pdlInitJoinStore(CLIPFILL *cf) {
  if (!cf || !cf->pdev) return nullptr;
  JOINSTORE *js = static_cast<JOINSTORE *>(pdlPoolAlloc(cf->pdev->pPool, sizeof(JOINSTORE)));
  if (!js) return nullptr;
  js->pcf = cf;
  for (LONG i = 0; i < JOIN_RECORDS; ++i) js->aEdge[i].next = i + 1 < JOIN_RECORDS ? i + 1 : JOIN_NONE;
  js->iFree = 0;
  js->iCurrent = 0;
  for (JOINRING &r : js->ring) {
    Clear(r);
    r.lBottom = 0;
  }
  return js;
}

void pdlFreeJoinStore(JOINSTORE *js) {
  if (js && js->pcf && js->pcf->pdev) pdlPoolFree(js->pcf->pdev->pPool, js);
}

void pdlSendRing(JOINSTORE *js, int ring) {
  if (js && ring >= 0 && ring <= 1) Send(js, js->ring[ring]);
}

void pdlFlushRing(JOINSTORE *js) {
  if (js) pdlSendRing(js, 1 - js->iCurrent);
}

void pdlAddJoinEdge(JOINSTORE *js, LONG kind, POINTL p, POINTL q) {
  if (!js || (p.x == q.x && p.y == q.y)) return;
  JOINRING &r = js->ring[js->iCurrent];
  LONG i = Alloc(js);
  if (!Valid(i)) {
    // Out of records: the kept ring goes unjoined; failing that the piece so far is sent as
    // a subpolygon of its own (closed by the printer; the rest of the piece closes back
    // along the same chord, so the two cancel there).
    pdlFlushRing(js);
    i = Alloc(js);
    if (!Valid(i) && Valid(r.iFirst)) {
      pdlSendRing(js, js->iCurrent);
      r.fBroken = 1;
      i = Alloc(js);
    }
    if (!Valid(i)) return;
  }
  js->aEdge[i] = JOINEDGE{JOIN_NONE, kind, p.x, p.y, q.x, q.y};
  if (Valid(r.iLast)) js->aEdge[r.iLast].next = i;
  else r.iFirst = i;
  r.iLast = i;
  ++r.cEdges;
}

void pdlJoinRings(JOINSTORE *js) {
  if (!js) return;
  const int c = js->iCurrent;
  JOINRING &r = js->ring[c];
  r.lBottom = js->pcf ? js->pcf->rcClip.bottom : 0;
  if (!Valid(r.iFirst)) return;
  if (r.fBroken) {
    // Part of the piece is out already; the rest goes as it is.
    pdlSendRing(js, c);
    return;
  }
  static const LONG kKinds[] = {EDGE_LEFT, EDGE_TOP, EDGE_RIGHT, EDGE_BOTTOM};
  for (LONG kind : kKinds) {
    LONG ix, iy;
    long long lo, hi;
    if (!FindPair(js, r, kind, r, kind, nullptr, &ix, &iy, &lo, &hi)) continue;
    if (FreeCount(js, 2) < 2) return;
    const bool horizontal = Horizontal(kind);
    MakeCycle(js, r);
    Splice(js, ix, iy, horizontal, lo, hi);
    // The two rings the piece fell into go out one after the other; the kept ring stays.
    JOINRING split{};
    FromCycle(js, split, iy);
    FromCycle(js, r, ix);
    Send(js, split);
    Send(js, r);
    return;
  }
}

void pdlJoinRectangles(JOINSTORE *js, const RECTL *rc) {
  if (!js) return;
  const int c = js->iCurrent, k = 1 - c;
  JOINRING &cur = js->ring[c];
  JOINRING &kept = js->ring[k];
  if (!Valid(cur.iFirst)) return;  // nothing new: the kept ring may still meet the next piece
  if (Valid(kept.iFirst)) {
    LONG ia, ib;
    long long lo, hi;
    bool joined = false;
    if (rc && !kept.fBroken && !cur.fBroken && kept.lBottom == rc->top &&
        FindPair(js, kept, EDGE_BOTTOM, cur, EDGE_TOP, &rc->top, &ia, &ib, &lo, &hi) && FreeCount(js, 2) >= 2) {
      const LONG bottom = cur.lBottom;
      MakeCycle(js, kept);
      MakeCycle(js, cur);
      Splice(js, ia, ib, true, lo, hi);
      Clear(kept);
      FromCycle(js, cur, ib);
      cur.lBottom = bottom;
      joined = true;
    }
    if (!joined) pdlSendRing(js, k);
  }
  // The piece just made is kept for the next one.
  js->iCurrent = k;
}
