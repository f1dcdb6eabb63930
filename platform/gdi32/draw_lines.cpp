// Lines and curves on any DC: LineTo, Polyline, PolylineTo, PolyPolyline, PolyBezier,
// PolyBezierTo, PolyDraw, Arc and ArcTo, stroked with the selected pen (or added to an open
// path), the "To" forms moving the current position; and the elliptic arc geometry the shape
// calls share (arc_path).
#include <windows.h>

#include <cmath>

#include "gdi32/draw_dispatch.h"
#include "gdi32/metafile_record.h"
#include "gdi32/draw_geometry.h"

using namespace plat;
using namespace plat::gdi;

namespace {

template <class F>
BOOL with_points(HDC hdc, const POINT *pts, size_t count, size_t minimum, F f) {
  if ((!pts && count) || count < minimum || count > (1u << 24)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return with_dc(hdc, FALSE, [&](Dc &dc) { return f(dc) ? TRUE : FALSE; });
}

raster::PointFix pt(const Dc &dc, const POINT &p) { return dev_fix(dc, p.x, p.y); }

}  // namespace

WINGDIAPI BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  if (BOOL r; meta_line_to(hdc, x, y, &r)) return r;  // a metafile DC records the call
  return with_dc(hdc, FALSE, [&](Dc &dc) {
    raster::Path p;
    p.move_to(pt(dc, dc.attr.cur_pos));
    p.line_to(dev_fix(dc, x, y));
    dc.attr.cur_pos = POINT{x, y};
    return draw_or_add(dc, p, PathOp::Stroke, true, true) ? TRUE : FALSE;
  });
}

WINGDIAPI BOOL WINAPI Polyline(HDC hdc, const POINT *pts, int count) {
  if (BOOL r; meta_polyline(hdc, pts, count, &r)) return r;
  if (count < 0) count = 0;
  return with_points(hdc, pts, static_cast<size_t>(count), 2, [&](Dc &dc) {
    raster::Path p;
    p.move_to(pt(dc, pts[0]));
    for (int i = 1; i < count; ++i) p.line_to(pt(dc, pts[i]));
    return draw_or_add(dc, p, PathOp::Stroke);
  });
}

WINGDIAPI BOOL WINAPI PolylineTo(HDC hdc, const POINT *pts, DWORD count) {
  return with_points(hdc, pts, count, 1, [&](Dc &dc) {
    raster::Path p;
    p.move_to(pt(dc, dc.attr.cur_pos));
    for (DWORD i = 0; i < count; ++i) p.line_to(pt(dc, pts[i]));
    dc.attr.cur_pos = pts[count - 1];
    return draw_or_add(dc, p, PathOp::Stroke, true);
  });
}

WINGDIAPI BOOL WINAPI PolyPolyline(HDC hdc, const POINT *pts, const DWORD *counts, DWORD polys) {
  if (!counts || !polys) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  size_t total = 0;
  for (DWORD i = 0; i < polys; ++i) {
    if (counts[i] < 2) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    total += counts[i];
  }
  return with_points(hdc, pts, total, 2, [&](Dc &dc) {
    raster::Path p;
    size_t k = 0;
    for (DWORD i = 0; i < polys; ++i) {
      p.move_to(pt(dc, pts[k++]));
      for (DWORD j = 1; j < counts[i]; ++j) p.line_to(pt(dc, pts[k++]));
    }
    return draw_or_add(dc, p, PathOp::Stroke);
  });
}

WINGDIAPI BOOL WINAPI PolyBezier(HDC hdc, const POINT *pts, DWORD count) {
  // A start point and three points per curve.
  if (count < 1 || (count - 1) % 3) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return with_points(hdc, pts, count, 4, [&](Dc &dc) {
    raster::Path p;
    p.move_to(pt(dc, pts[0]));
    for (DWORD i = 1; i + 2 < count; i += 3) p.bezier_to(pt(dc, pts[i]), pt(dc, pts[i + 1]), pt(dc, pts[i + 2]));
    return draw_or_add(dc, p, PathOp::Stroke);
  });
}

WINGDIAPI BOOL WINAPI PolyBezierTo(HDC hdc, const POINT *pts, DWORD count) {
  if (count % 3) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return with_points(hdc, pts, count, 3, [&](Dc &dc) {
    raster::Path p;
    p.move_to(pt(dc, dc.attr.cur_pos));
    for (DWORD i = 0; i + 2 < count; i += 3) p.bezier_to(pt(dc, pts[i]), pt(dc, pts[i + 1]), pt(dc, pts[i + 2]));
    dc.attr.cur_pos = pts[count - 1];
    return draw_or_add(dc, p, PathOp::Stroke, true);
  });
}

WINGDIAPI BOOL WINAPI PolyDraw(HDC hdc, const POINT *pts, const BYTE *types, int count) {
  if (count <= 0 || !types) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Every type is checked before anything is drawn: Béziers come in threes.
  for (int i = 0; i < count; ++i) {
    BYTE t = types[i] & ~PT_CLOSEFIGURE;
    if (t == PT_BEZIERTO) {
      if (i + 2 >= count || (types[i + 1] & ~PT_CLOSEFIGURE) != PT_BEZIERTO ||
          (types[i + 2] & ~PT_CLOSEFIGURE) != PT_BEZIERTO) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      i += 2;
    } else if (t != PT_MOVETO && t != PT_LINETO) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  return with_points(hdc, pts, static_cast<size_t>(count), 1, [&](Dc &dc) {
    raster::Path p;
    raster::PointFix start = pt(dc, dc.attr.cur_pos);
    p.move_to(start);
    POINT last = dc.attr.cur_pos;
    for (int i = 0; i < count; ++i) {
      BYTE t = types[i] & ~PT_CLOSEFIGURE;
      if (t == PT_MOVETO) {
        start = pt(dc, pts[i]);
        p.move_to(start);
        last = pts[i];
      } else if (t == PT_LINETO) {
        p.line_to(pt(dc, pts[i]));
        last = pts[i];
      } else {
        p.bezier_to(pt(dc, pts[i]), pt(dc, pts[i + 1]), pt(dc, pts[i + 2]));
        last = pts[i + 2];
        i += 2;
      }
      if (types[i] & PT_CLOSEFIGURE) p.close_figure();
    }
    dc.attr.cur_pos = last;
    return draw_or_add(dc, p, PathOp::Stroke, true);
  });
}

WINGDIAPI BOOL WINAPI Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return with_dc(hdc, FALSE, [&](Dc &dc) {
    raster::Path p = arc_path(dc, RECT{l, t, r, b}, POINT{xs, ys}, POINT{xe, ye}, ArcKind::Arc);
    return draw_or_add(dc, p, PathOp::Stroke) ? TRUE : FALSE;
  });
}

WINGDIAPI BOOL WINAPI ArcTo(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return with_dc(hdc, FALSE, [&](Dc &dc) {
    raster::PointFix end;
    raster::Path arc = arc_path(dc, RECT{l, t, r, b}, POINT{xs, ys}, POINT{xe, ye}, ArcKind::Arc, &end);
    raster::Path p;
    p.move_to(pt(dc, dc.attr.cur_pos));
    for (const auto &f : arc.figures()) {
      for (size_t i = 0; i < f.pts.size();) {
        if (i > 0 && f.bezier[i]) {
          p.bezier_to(f.pts[i], f.pts[i + 1], f.pts[i + 2]);
          i += 3;
        } else {
          p.line_to(f.pts[i]);
          ++i;
        }
      }
    }
    // The current position becomes the arc's end, in logical units.
    Matrix inv;
    if (dc_transform(dc).invert(&inv)) {
      double x, y;
      inv.apply(end.x / 16.0, end.y / 16.0, &x, &y);
      dc.attr.cur_pos = POINT{round_coord(x), round_coord(y)};
    }
    return draw_or_add(dc, p, PathOp::Stroke, true) ? TRUE : FALSE;
  });
}
