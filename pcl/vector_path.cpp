// Paths of the HP-GL/2 vector graphics: the encoded polyline form of coordinates, pen moves,
// and a GDI path sent as lines and curves (strokes) or as a polygon (fills). Points arrive in
// 28.4 fixed point and go out as device dots.
#include "graphics_state.h"
#include "vector.h"
#include "vector_stream.h"

namespace {

POINTL Dot(const POINTFIX &p, LONG ox, LONG oy) { return POINTL{pdlFixToDot(p.x) + ox, pdlFixToDot(p.y) + oy}; }

bool Same(const POINTL &a, const POINTL &b) { return a.x == b.x && a.y == b.y; }

void PutDelta(HPGLBUF *buf, const POINTL &to, const POINTL &from) {
  pdlHpglPoint(buf, static_cast<LONG>(static_cast<long long>(to.x) - from.x),
               static_cast<LONG>(static_cast<long long>(to.y) - from.y));
}

}  // namespace

DWORD pdlEncodeCoordinate(BYTE *out, LONG v) {
  // Sign in the lowest bit: 2v for v >= 0, 1 - 2v below; then base-64 digits, lowest first,
  // the last one marked by its range (191 up) so that no separator is needed.
  unsigned long long z = v >= 0 ? 2ull * static_cast<unsigned long long>(v)
                                : 1ull + 2ull * static_cast<unsigned long long>(-static_cast<long long>(v));
  DWORD n = 0;
  while (z >= 64) {
    out[n++] = static_cast<BYTE>(z % 64 + 63);
    z /= 64;
  }
  out[n++] = static_cast<BYTE>(z + 191);
  return n;
}

void pdlHpglPoint(HPGLBUF *buf, LONG x, LONG y) {
  BYTE b[16];
  DWORD n = pdlEncodeCoordinate(b, x);
  n += pdlEncodeCoordinate(b + n, y);
  pdlHpglBytes(buf, b, n);
}

void pdlEncodePE(PDEV *pdev, POINTL pt) {
  if (!pdev) return;
  BYTE b[16];
  DWORD n = pdlEncodeCoordinate(b, pt.x);
  n += pdlEncodeCoordinate(b + n, pt.y);
  pdlOutput(pdev, LANG_HPGL2, b, n);
}

void pdlForcePenMove(PDEV *pdev) {
  if (pdev) pdlVectorState(pdev).fForceMove = 1;
}

void pdlMovePen(PDEV *pdev, LONG kind, POINTL pt) {
  if (!pdev) return;
  VECTORSTATE &vs = pdlVectorState(pdev);
  PDEVCHANNEL &c = pdev->chan;
  HPGLBUF buf{pdev, 0, {}};
  if (kind == PEN_MOVE_ABSOLUTE) {
    if (!vs.fForceMove && c.fPenSet && Same(c.ptPen, pt)) return;
    pdlHpglText(&buf, "PE=<");
    pdlHpglPoint(&buf, pt.x, pt.y);
    pdlHpglText(&buf, ";");
    pdlHpglFlush(&buf);
    c.ptPen = pt;
    c.fPenSet = 1;
    vs.fForceMove = 0;
  } else if (kind == PEN_MOVE_RELATIVE) {
    if (pt.x == 0 && pt.y == 0) return;
    pdlHpglText(&buf, "PE<");
    pdlHpglPoint(&buf, pt.x, pt.y);
    pdlHpglText(&buf, ";");
    pdlHpglFlush(&buf);
    if (c.fPenSet) {
      c.ptPen.x += pt.x;
      c.ptPen.y += pt.y;
    }
  }
}

BOOL pdlCheckPath(PATHOBJ *ppo) {
  if (!ppo) return FALSE;
  PATHDATA pd;
  BOOL more;
  PATHOBJ_vEnumStart(ppo);
  do {
    more = PATHOBJ_bEnum(ppo, &pd);
    if (!pd.pptfx || !pd.count || !(pd.flags & PD_BEZIERS)) continue;
    const ULONG curvePoints = (pd.flags & PD_BEGINSUBPATH) ? pd.count - 1 : pd.count;
    if (curvePoints % 3) return FALSE;
  } while (more);
  PATHOBJ_vEnumStart(ppo);
  return TRUE;
}

BOOL pdlSendPathEx(PDEV *pdev, PATHOBJ *ppo, BOOL stroke, const POINTL *offset, BOOL *drew) {
  if (drew) *drew = FALSE;
  if (!pdev || !ppo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  VECTORSTATE &vs = pdlVectorState(pdev);
  PDEVCHANNEL &c = pdev->chan;
  HPGLBUF buf{pdev, 0, {}};
  const LONG ox = offset ? offset->x : 0, oy = offset ? offset->y : 0;
  bool anySubpath = false, inSubpath = false, curveRun = false, ok = true;
  POINTL first{0, 0}, pen{0, 0};
  PATHDATA pd;
  BOOL more;
  PATHOBJ_vEnumStart(ppo);
  do {
    more = PATHOBJ_bEnum(ppo, &pd);
    if (!pd.pptfx || !pd.count) continue;
    const POINTFIX *p = pd.pptfx;
    ULONG n = pd.count;
    if ((pd.flags & PD_BEGINSUBPATH) || !inSubpath) {
      // A new subpath: in polygon mode each one after the first is a subpolygon.
      const POINTL start = Dot(p[0], ox, oy);
      if (!stroke && anySubpath) pdlHpglText(&buf, "PM1");
      pdlHpglText(&buf, "PE=<");
      pdlHpglPoint(&buf, start.x, start.y);
      pdlHpglText(&buf, ";");
      if (!stroke && !anySubpath) pdlHpglText(&buf, "PM");
      pen = first = start;
      anySubpath = inSubpath = true;
      curveRun = false;
      ++p;
      --n;
    }
    const bool closing = stroke && (pd.flags & PD_CLOSEFIGURE) && (pd.flags & PD_ENDSUBPATH);
    if (pd.flags & PD_BEZIERS) {
      if (n % 3) {
        SetLastError(ERROR_INVALID_PARAMETER);
        ok = false;
        break;
      }
      if (n && !curveRun) {
        pdlHpglText(&buf, "PD");
        curveRun = true;
      }
      for (ULONG i = 0; i + 2 < n; i += 3) {
        const POINTL a = Dot(p[i], ox, oy), b = Dot(p[i + 1], ox, oy), e = Dot(p[i + 2], ox, oy);
        pdlHpglFormat(&buf, "BZ%d,%d,%d,%d,%d,%d", a.x, a.y, b.x, b.y, e.x, e.y);
        pen = e;
      }
      if (closing && !Same(pen, first)) {
        pdlHpglText(&buf, "PE");
        PutDelta(&buf, first, pen);
        pdlHpglText(&buf, ";");
        pen = first;
        curveRun = false;
      }
    } else if (n || (closing && !Same(pen, first))) {
      curveRun = false;
      pdlHpglText(&buf, "PE");
      for (ULONG i = 0; i < n; ++i) {
        const POINTL q = Dot(p[i], ox, oy);
        // A zero delta draws nothing, except at the end, where it leaves a dot.
        if (!Same(q, pen) || i + 1 == n) PutDelta(&buf, q, pen);
        pen = q;
      }
      if (closing && !Same(pen, first)) {
        PutDelta(&buf, first, pen);
        pen = first;
      }
      pdlHpglText(&buf, ";");
    }
    if (pd.flags & PD_ENDSUBPATH) inSubpath = false;
  } while (more);
  // A polygon begun is always ended, also after a malformed batch, so the printer leaves
  // polygon mode.
  if (!stroke && anySubpath) pdlHpglText(&buf, "PM2");
  pdlHpglFlush(&buf);
  vs.fForceMove = 0;
  if (stroke && anySubpath && ok) {
    c.ptPen = pen;
    c.fPenSet = 1;
  } else if (anySubpath) {
    c.fPenSet = 0;
  }
  if (drew) *drew = anySubpath ? TRUE : FALSE;
  return ok ? TRUE : FALSE;
}

BOOL pdlSendPath(PDEV *pdev, PATHOBJ *ppo, BOOL stroke, const POINTL *offset) {
  return pdlSendPathEx(pdev, ppo, stroke, offset, nullptr);
}
