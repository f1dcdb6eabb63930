// The scan converter: an active-edge sweep sampling each pixel row at its integer y, with
// exact 128-bit crossing arithmetic so the top-left rule holds for any 28.4 input.
#include "raster/scan_fill.h"

#include <algorithm>
#include <limits>

namespace plat::raster {

namespace {

__extension__ typedef __int128 Wide;

Wide wide_ceil_div(Wide a, Wide b) {  // b > 0
  Wide q = a / b;
  if (a % b != 0 && a > 0) ++q;
  return q;
}

struct Edge {
  int64_t x0, y0, x1, y1;  // y0 < y1
  int dir;                 // +1 downwards in the original figure, -1 upwards
  int64_t row0, row1;      // sampled rows [row0, row1]
};

struct Crossing {
  int64_t x;  // first pixel at or right of the crossing
  int dir;
};

}  // namespace

SpanList fill_polygons(const std::vector<Polygon> &polys, FillMode mode, const Region *clip) {
  SpanList out;
  std::vector<Edge> edges;
  for (const Polygon &poly : polys) {
    size_t n = poly.size();
    if (n < 2) continue;
    for (size_t i = 0; i < n; ++i) {
      PointFix a = poly[i], b = poly[(i + 1) % n];
      if (a.y == b.y) continue;  // horizontal edges never cross a sample row
      Edge e;
      e.dir = a.y < b.y ? 1 : -1;
      if (a.y > b.y) std::swap(a, b);
      e.x0 = a.x; e.y0 = a.y; e.x1 = b.x; e.y1 = b.y;
      // Rows whose sample y = 16*row satisfies y0 <= y < y1: top included, bottom excluded.
      e.row0 = ceil_div(e.y0, kFixOne);
      e.row1 = ceil_div(e.y1, kFixOne) - 1;
      if (e.row1 < e.row0) continue;
      edges.push_back(e);
    }
  }
  if (edges.empty()) return out;
  int64_t lo = std::numeric_limits<int64_t>::max(), hi = std::numeric_limits<int64_t>::min();
  for (const Edge &e : edges) { lo = std::min(lo, e.row0); hi = std::max(hi, e.row1); }
  if (clip) {
    if (clip->empty()) return out;
    Rect cb = clip->bounds();
    lo = std::max<int64_t>(lo, cb.top);
    hi = std::min<int64_t>(hi, cb.bottom - 1);
  }
  std::sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) { return a.row0 < b.row0; });
  std::vector<const Edge *> active;
  std::vector<Crossing> xs;
  size_t next = 0;
  while (next < edges.size() && edges[next].row1 < lo) ++next;
  for (int64_t row = lo; row <= hi; ++row) {
    active.erase(std::remove_if(active.begin(), active.end(), [row](const Edge *e) { return e->row1 < row; }),
                 active.end());
    for (; next < edges.size() && edges[next].row0 <= row; ++next)
      if (edges[next].row1 >= row) active.push_back(&edges[next]);
    if (active.empty()) {
      if (next >= edges.size()) break;
      row = std::max(row, edges[next].row0 - 1);  // jump over empty rows
      continue;
    }
    xs.clear();
    Wide y = Wide(row) * kFixOne;
    for (const Edge *e : active) {
      Wide dy = e->y1 - e->y0;
      Wide num = Wide(e->x0) * dy + (y - e->y0) * Wide(e->x1 - e->x0);
      xs.push_back(Crossing{static_cast<int64_t>(wide_ceil_div(num, dy * kFixOne)), e->dir});
    }
    std::sort(xs.begin(), xs.end(), [](const Crossing &a, const Crossing &b) { return a.x < b.x; });
    auto emit = [&](int64_t x0, int64_t x1) {
      if (x1 <= x0) return;
      int32_t l = static_cast<int32_t>(std::max<int64_t>(x0, std::numeric_limits<int32_t>::min()));
      int32_t r = static_cast<int32_t>(std::min<int64_t>(x1, std::numeric_limits<int32_t>::max()));
      if (!clip && !out.empty() && out.back().y == row && out.back().x1 == l) { out.back().x1 = r; return; }
      if (clip) clip->clip_span(static_cast<int32_t>(row), l, r, out);
      else out.push_back(Span{static_cast<int32_t>(row), l, r});
    };
    if (mode == FillMode::Alternate) {
      for (size_t i = 0; i + 1 < xs.size(); i += 2) emit(xs[i].x, xs[i + 1].x);
    } else {
      int wind = 0;
      int64_t start = 0;
      for (const Crossing &c : xs) {
        int before = wind;
        wind += c.dir;
        if (before == 0 && wind != 0) start = c.x;
        else if (before != 0 && wind == 0) emit(start, c.x);
      }
    }
  }
  return out;
}

SpanList fill_path(const Path &path, FillMode mode, const Region *clip, Fix flatness) {
  return fill_polygons(path.polygons(flatness), mode, clip);
}

Region polygon_region(const std::vector<std::vector<Point>> &polys, FillMode mode) {
  std::vector<Polygon> fixed;
  for (const auto &poly : polys) {
    Polygon p;
    for (Point q : poly) p.push_back(to_fix(q));
    fixed.push_back(std::move(p));
  }
  return Region::from_spans(fill_polygons(fixed, mode));
}

Region path_region(const Path &path, FillMode mode, Fix flatness) {
  return Region::from_spans(fill_path(path, mode, nullptr, flatness));
}

}  // namespace plat::raster
