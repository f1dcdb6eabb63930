// Region objects: rectangles, polygons with either fill mode, region data blocks, the
// combinations of CombineRgn, offsets and the questions asked of a region. The region
// algebra itself is the rasteriser's (raster::Region).
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi32/gdi_objects.h"
#include "raster/scan_fill.h"

using namespace plat;
using namespace plat::gdi;

namespace {

raster::Rect normalized(int l, int t, int r, int b) {
  return raster::Rect{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

HRGN new_region(raster::Region r) {
  auto o = std::make_shared<RegionObj>();
  o->rgn = std::move(r);
  return static_cast<HRGN>(insert_object(o));
}

template <class R, class F>
R with_region(HRGN h, R fail, F f) {
  std::lock_guard<std::recursive_mutex> g(objects_mutex());
  auto r = region_get(h);
  if (!r) {
    SetLastError(ERROR_INVALID_HANDLE);
    return fail;
  }
  try {
    return f(*r);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return fail;
  }
}

// Polygons of a polygon region: at most this many points in all.
constexpr int64_t kMaxPoints = 1 << 24;

HRGN polygon_region(const POINT *pts, const INT *counts, int polys, int mode) {
  if (!pts || !counts || polys <= 0 || (mode != ALTERNATE && mode != WINDING)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int64_t total = 0;
  for (int i = 0; i < polys; ++i) {
    if (counts[i] < 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    total += counts[i];
    if (total > kMaxPoints) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  }
  try {
    std::vector<std::vector<raster::Point>> list;
    const POINT *p = pts;
    for (int i = 0; i < polys; ++i) {
      std::vector<raster::Point> poly;
      for (int k = 0; k < counts[i]; ++k, ++p) poly.push_back(raster::Point{p->x, p->y});
      // Fewer than three points enclose nothing.
      if (poly.size() >= 3) list.push_back(std::move(poly));
    }
    return new_region(raster::polygon_region(
        list, mode == WINDING ? raster::FillMode::Winding : raster::FillMode::Alternate));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

}  // namespace

WINGDIAPI HRGN WINAPI CreateRectRgn(int l, int t, int r, int b) {
  try {
    return new_region(raster::Region(normalized(l, t, r, b)));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

WINGDIAPI HRGN WINAPI CreateRectRgnIndirect(const RECT *r) {
  if (!r) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(r->left, r->top, r->right, r->bottom);
}

WINGDIAPI HRGN WINAPI CreatePolygonRgn(const POINT *pts, int count, int mode) {
  if (count < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  INT n = count;
  return polygon_region(pts, &n, 1, mode);
}

WINGDIAPI HRGN WINAPI CreatePolyPolygonRgn(const POINT *pts, const INT *counts, int polys, int mode) {
  return polygon_region(pts, counts, polys, mode);
}

WINGDIAPI HRGN WINAPI ExtCreateRegion(const XFORM *xf, DWORD size, const RGNDATA *data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    raster::Region r;
    if (!raster::region_from_data(reinterpret_cast<const uint8_t *>(data), size, &r)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    if (xf && !(xf->eM11 == 1 && xf->eM12 == 0 && xf->eM21 == 0 && xf->eM22 == 1 && xf->eDx == 0 &&
                xf->eDy == 0)) {
      // Each rectangle through the transform: axis-aligned ones stay rectangles, others
      // become polygons.
      std::vector<std::vector<raster::Point>> polys;
      std::vector<raster::Rect> rects;
      auto tx = [&](double x, double y) {
        return raster::Point{static_cast<int32_t>(std::floor(x * xf->eM11 + y * xf->eM21 + xf->eDx + 0.5)),
                             static_cast<int32_t>(std::floor(x * xf->eM12 + y * xf->eM22 + xf->eDy + 0.5))};
      };
      for (const raster::Rect &q : r.rects()) {
        raster::Point a = tx(q.left, q.top), b = tx(q.right, q.top), c = tx(q.right, q.bottom),
                      d = tx(q.left, q.bottom);
        if (xf->eM12 == 0 && xf->eM21 == 0)
          rects.push_back(raster::Rect{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)});
        else
          polys.push_back({a, b, c, d});
      }
      r = raster::Region::from_rects(rects.data(), rects.size());
      if (!polys.empty())
        r = raster::Region::combine(r, raster::polygon_region(polys, raster::FillMode::Winding),
                                    raster::CombineMode::Or);
    }
    return new_region(std::move(r));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

WINGDIAPI int WINAPI CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  std::lock_guard<std::recursive_mutex> g(objects_mutex());
  auto d = region_get(dest), a = region_get(src1);
  if (!d || !a) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  if (mode < RGN_AND || mode > RGN_COPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  try {
    if (mode == RGN_COPY) {
      d->rgn = a->rgn;
    } else {
      auto b = region_get(src2);
      if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR;
      }
      d->rgn = raster::Region::combine(a->rgn, b->rgn, static_cast<raster::CombineMode>(mode));
    }
    return d->rgn.complexity();
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return ERROR;
  }
}

WINGDIAPI int WINAPI OffsetRgn(HRGN h, int dx, int dy) {
  return with_region(h, ERROR, [&](RegionObj &r) {
    if (!r.rgn.offset(dx, dy)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return ERROR;
    }
    return r.rgn.complexity();
  });
}

WINGDIAPI int WINAPI GetRgnBox(HRGN h, LPRECT out) {
  return with_region(h, ERROR, [&](RegionObj &r) {
    if (!out) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return ERROR;
    }
    if (r.rgn.empty()) {
      *out = RECT{0, 0, 0, 0};
      return NULLREGION;
    }
    raster::Rect b = r.rgn.bounds();
    *out = RECT{b.left, b.top, b.right, b.bottom};
    return r.rgn.complexity();
  });
}

WINGDIAPI DWORD WINAPI GetRegionData(HRGN h, DWORD size, LPRGNDATA data) {
  return with_region(h, DWORD{0}, [&](RegionObj &r) -> DWORD {
    std::vector<uint8_t> bytes = raster::region_data(r.rgn);
    auto need = static_cast<DWORD>(bytes.size());
    if (!data) return need;
    if (size < need) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(data, bytes.data(), bytes.size());
    return size;
  });
}

WINGDIAPI BOOL WINAPI PtInRegion(HRGN h, int x, int y) {
  return with_region(h, FALSE, [&](RegionObj &r) { return r.rgn.contains(x, y) ? TRUE : FALSE; });
}

WINGDIAPI BOOL WINAPI RectInRegion(HRGN h, const RECT *rc) {
  return with_region(h, FALSE, [&](RegionObj &r) -> BOOL {
    if (!rc) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    return r.rgn.intersects(normalized(rc->left, rc->top, rc->right, rc->bottom)) ? TRUE : FALSE;
  });
}

WINGDIAPI BOOL WINAPI EqualRgn(HRGN a, HRGN b) {
  std::lock_guard<std::recursive_mutex> g(objects_mutex());
  auto ra = region_get(a), rb = region_get(b);
  if (!ra || !rb) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  return ra->rgn == rb->rgn ? TRUE : FALSE;
}

WINGDIAPI BOOL WINAPI SetRectRgn(HRGN h, int l, int t, int r, int b) {
  return with_region(h, FALSE, [&](RegionObj &o) {
    o.rgn = raster::Region(normalized(l, t, r, b));
    return TRUE;
  });
}
