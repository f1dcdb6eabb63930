// Paths of a DC: the bracket (BeginPath, EndPath, AbortPath, CloseFigure) during which lines
// and shapes are added to the path in device coordinates instead of being drawn; using the
// path (FillPath, StrokePath, StrokeAndFillPath, which consume it); changing it (FlattenPath,
// WidenPath with the selected pen); reading it back in logical units (GetPath); and turning
// it into a region (PathToRegion, SelectClipPath with the DC's fill mode).
#include <windows.h>

#include "engine/ddi_objects.h"
#include "gdi32/draw_dispatch.h"
#include "raster/scan_fill.h"

#include <cmath>

using namespace plat;
using namespace plat::gdi;

namespace {

BOOL fail(DWORD err) {
  SetLastError(err);
  return FALSE;
}

// Runs f on a DC whose path is complete (EndPath done).
template <class F>
BOOL with_closed_path(HDC hdc, F f) {
  return with_dc(hdc, FALSE, [&](Dc &dc) {
    DcPath &p = dc_drawing(dc).path;
    if (!p.closed || p.open) return fail(ERROR_CAN_NOT_COMPLETE);
    return f(dc, p) ? TRUE : FALSE;
  });
}

void discard(DcPath &p) { p = DcPath{}; }

raster::FillMode fill_mode(const Dc &dc) {
  return dc.attr.poly_fill_mode == WINDING ? raster::FillMode::Winding : raster::FillMode::Alternate;
}

BOOL use_path(HDC hdc, PathOp::Kind kind) {
  return with_closed_path(hdc, [&](Dc &dc, DcPath &p) {
    raster::Path path = std::move(p.path);
    discard(p);
    // Filled figures are closed.
    if (kind != PathOp::Stroke)
      for (auto &f : path.figures()) f.closed = true;
    return submit_op(dc, path_op(dc, std::move(path), kind));
  });
}

}  // namespace

WINGDIAPI BOOL WINAPI BeginPath(HDC hdc) {
  return with_dc(hdc, FALSE, [&](Dc &dc) {
    DcPath &p = dc_drawing(dc).path;
    discard(p);
    p.open = true;
    return TRUE;
  });
}

WINGDIAPI BOOL WINAPI EndPath(HDC hdc) {
  return with_dc(hdc, FALSE, [&](Dc &dc) {
    DcPath &p = dc_drawing(dc).path;
    if (!p.open) return fail(ERROR_CAN_NOT_COMPLETE);
    p.open = false;
    p.closed = true;
    return TRUE;
  });
}

WINGDIAPI BOOL WINAPI AbortPath(HDC hdc) {
  return with_dc(hdc, FALSE, [&](Dc &dc) {
    discard(dc_drawing(dc).path);
    return TRUE;
  });
}

WINGDIAPI BOOL WINAPI CloseFigure(HDC hdc) {
  return with_dc(hdc, FALSE, [&](Dc &dc) {
    DcPath &p = dc_drawing(dc).path;
    if (!p.open || !p.fig_open) return fail(ERROR_CAN_NOT_COMPLETE);
    p.path.close_figure();
    p.fig_open = false;
    if (!p.path.figures().empty()) p.pos = p.path.figures().back().pts.front();
    return TRUE;
  });
}

WINGDIAPI BOOL WINAPI FillPath(HDC hdc) { return use_path(hdc, PathOp::Fill); }
WINGDIAPI BOOL WINAPI StrokePath(HDC hdc) { return use_path(hdc, PathOp::Stroke); }
WINGDIAPI BOOL WINAPI StrokeAndFillPath(HDC hdc) { return use_path(hdc, PathOp::StrokeAndFill); }

WINGDIAPI BOOL WINAPI FlattenPath(HDC hdc) {
  return with_closed_path(hdc, [](Dc &, DcPath &p) {
    p.path = p.path.flattened();
    return true;
  });
}

WINGDIAPI BOOL WINAPI WidenPath(HDC hdc) {
  return with_closed_path(hdc, [](Dc &dc, DcPath &p) {
    PenSpec pen = pen_spec(dc);
    if (pen.null) return fail(ERROR_CAN_NOT_COMPLETE) != FALSE;
    engine::StrokeStyle st;
    st.geometric = true;
    double scale = std::sqrt(std::fabs(pen.linear.m11 * pen.linear.m22 - pen.linear.m12 * pen.linear.m21));
    st.width = pen.geometric ? pen.width * scale : 1.0;
    st.cap = pen.cap == PS_ENDCAP_SQUARE ? 1 : pen.cap == PS_ENDCAP_FLAT ? 2 : 0;
    st.join = pen.join == PS_JOIN_BEVEL ? 1 : pen.join == PS_JOIN_MITER ? 2 : 0;
    st.miter = pen.miter;
    p.path = engine::widen_to_path(p.path, st);
    return true;
  });
}

WINGDIAPI int WINAPI GetPath(HDC hdc, LPPOINT pts, LPBYTE types, int count) {
  return with_dc(hdc, -1, [&](Dc &dc) -> int {
    DcPath &p = dc_drawing(dc).path;
    if (!p.closed || p.open) {
      SetLastError(ERROR_CAN_NOT_COMPLETE);
      return -1;
    }
    std::vector<POINT> out_pts;
    std::vector<BYTE> out_types;
    Matrix inv;
    if (!dc_transform(dc).invert(&inv)) {
      SetLastError(ERROR_CAN_NOT_COMPLETE);
      return -1;
    }
    for (const auto &f : p.path.figures()) {
      for (size_t i = 0; i < f.pts.size(); ++i) {
        double x, y;
        inv.apply(f.pts[i].x / 16.0, f.pts[i].y / 16.0, &x, &y);
        out_pts.push_back(POINT{round_coord(x), round_coord(y)});
        out_types.push_back(i == 0 ? PT_MOVETO : f.bezier[i] ? PT_BEZIERTO : PT_LINETO);
      }
      if (f.closed && !out_types.empty()) out_types.back() |= PT_CLOSEFIGURE;
    }
    int n = static_cast<int>(out_pts.size());
    if (count == 0) return n;
    if (count < n || !pts || !types) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return -1;
    }
    std::copy(out_pts.begin(), out_pts.end(), pts);
    std::copy(out_types.begin(), out_types.end(), types);
    return n;
  });
}

WINGDIAPI HRGN WINAPI PathToRegion(HDC hdc) {
  auto dc = dc_get(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  raster::Region rgn;
  {
    std::lock_guard<std::recursive_mutex> g(dc->mu);
    DcPath &p = dc_drawing(*dc).path;
    if (!p.closed || p.open) {
      SetLastError(ERROR_CAN_NOT_COMPLETE);
      return nullptr;
    }
    try {
      rgn = raster::path_region(p.path, fill_mode(*dc));
    } catch (...) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    discard(p);
  }
  try {
    auto obj = std::make_shared<RegionObj>();
    obj->rgn = std::move(rgn);
    return static_cast<HRGN>(insert_object(obj));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

WINGDIAPI BOOL WINAPI SelectClipPath(HDC hdc, int mode) {
  if (mode < RGN_AND || mode > RGN_COPY) return fail(ERROR_INVALID_PARAMETER);
  return with_closed_path(hdc, [&](Dc &dc, DcPath &p) {
    raster::Region path_rgn = raster::path_region(p.path, fill_mode(dc));
    raster::Region current = dc.attr.has_clip ? dc.attr.clip : raster::Region(dc.device_rect());
    raster::Region next = mode == RGN_COPY ? path_rgn
                                           : raster::Region::combine(current, path_rgn,
                                                                     static_cast<raster::CombineMode>(mode));
    dc.attr.clip = std::move(next);
    dc.attr.has_clip = true;
    discard(p);
    return true;
  });
}
