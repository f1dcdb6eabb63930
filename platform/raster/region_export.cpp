// What a region hands to others: its rectangles in the four banded enumeration orders of
// CLIPOBJ_bEnum, its outline as closed 28.4 polygons for CLIPOBJ_ppoGetPath, and its
// RGNDATA bytes for GetRegionData (and back, for ExtCreateRegion).
#include <algorithm>
#include <cstring>
#include <map>

#include "raster/region.h"

namespace plat::raster {

void RectEnumerator::start(EnumOrder order) {
  down_ = order == EnumOrder::RightDown || order == EnumOrder::LeftDown || order == EnumOrder::Any;
  right_ = order == EnumOrder::RightDown || order == EnumOrder::RightUp || order == EnumOrder::Any;
  band_ = 0;
  item_ = 0;
}

size_t RectEnumerator::next(Rect *out, size_t capacity, bool *more) {
  const std::vector<Band> &bands = rgn_->bands();
  size_t n = 0;
  while (band_ < bands.size() && n < capacity) {
    const Band &b = bands[down_ ? band_ : bands.size() - 1 - band_];
    size_t count = b.x.size() / 2;
    size_t k = right_ ? item_ : count - 1 - item_;
    out[n++] = Rect{b.x[2 * k], b.top, b.x[2 * k + 1], b.bottom};
    if (++item_ >= count) {
      item_ = 0;
      ++band_;
    }
  }
  if (more) *more = band_ < bands.size();
  return n;
}

namespace {

struct Edge {
  Point a, b;
  bool used = false;
};

std::vector<int32_t> minus(const std::vector<int32_t> &a, const std::vector<int32_t> &b) {
  Region ra = Region::from_bands({Band{0, 1, a}});
  Region rb = Region::from_bands({Band{0, 1, b}});
  Region d = Region::combine(ra, rb, CombineMode::Diff);
  return d.empty() ? std::vector<int32_t>{} : d.bands()[0].x;
}

}  // namespace

std::vector<std::vector<PointFix>> region_outline(const Region &rgn) {
  // Directed boundary edges, clockwise on the screen: tops run right, right walls down,
  // bottoms left, left walls up. Even-odd filling depends only on the set of edges, so
  // however the edges are chained below, the fill is the region.
  std::vector<Edge> edges;
  const std::vector<Band> &bands = rgn.bands();
  static const std::vector<int32_t> kNone;
  for (size_t i = 0; i < bands.size(); ++i) {
    const Band &b = bands[i];
    for (size_t k = 0; k + 1 < b.x.size(); k += 2) {
      edges.push_back(Edge{{b.x[k], b.bottom}, {b.x[k], b.top}});
      edges.push_back(Edge{{b.x[k + 1], b.top}, {b.x[k + 1], b.bottom}});
    }
    // Horizontal boundary at the band's top: against the band above when they touch.
    const std::vector<int32_t> &above = (i > 0 && bands[i - 1].bottom == b.top) ? bands[i - 1].x : kNone;
    std::vector<int32_t> tops = minus(b.x, above), bottoms = minus(above, b.x);
    for (size_t k = 0; k + 1 < tops.size(); k += 2) edges.push_back(Edge{{tops[k], b.top}, {tops[k + 1], b.top}});
    for (size_t k = 0; k + 1 < bottoms.size(); k += 2)
      edges.push_back(Edge{{bottoms[k + 1], b.top}, {bottoms[k], b.top}});
    // The band's bottom when nothing touches it below.
    if (i + 1 == bands.size() || bands[i + 1].top != b.bottom)
      for (size_t k = 0; k + 1 < b.x.size(); k += 2)
        edges.push_back(Edge{{b.x[k + 1], b.bottom}, {b.x[k], b.bottom}});
  }
  std::multimap<std::pair<int32_t, int32_t>, size_t> from;
  for (size_t i = 0; i < edges.size(); ++i) from.emplace(std::make_pair(edges[i].a.x, edges[i].a.y), i);

  std::vector<std::vector<PointFix>> out;
  for (size_t s = 0; s < edges.size(); ++s) {
    if (edges[s].used) continue;
    std::vector<Point> loop;
    size_t e = s;
    while (!edges[e].used) {
      edges[e].used = true;
      loop.push_back(edges[e].a);
      auto range = from.equal_range(std::make_pair(edges[e].b.x, edges[e].b.y));
      size_t nextEdge = SIZE_MAX;
      for (auto it = range.first; it != range.second; ++it)
        if (!edges[it->second].used) { nextEdge = it->second; break; }
      if (nextEdge == SIZE_MAX) break;
      e = nextEdge;
    }
    // Drop vertices in the middle of a straight run (walls of stacked bands).
    std::vector<PointFix> poly;
    size_t n = loop.size();
    for (size_t k = 0; k < n; ++k) {
      const Point &p = loop[(k + n - 1) % n], &c = loop[k], &q = loop[(k + 1) % n];
      bool straight = (p.x == c.x && c.x == q.x) || (p.y == c.y && c.y == q.y);
      if (!straight) poly.push_back(to_fix(c));
    }
    if (poly.size() >= 3) out.push_back(std::move(poly));
  }
  return out;
}

namespace {
void put32(std::vector<uint8_t> &v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}
uint32_t get32(const uint8_t *p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void put_rect(std::vector<uint8_t> &v, size_t at, const Rect &r) {
  put32(v, at, static_cast<uint32_t>(r.left));
  put32(v, at + 4, static_cast<uint32_t>(r.top));
  put32(v, at + 8, static_cast<uint32_t>(r.right));
  put32(v, at + 12, static_cast<uint32_t>(r.bottom));
}
}  // namespace

std::vector<uint8_t> region_data(const Region &rgn) {
  std::vector<Rect> rects = rgn.rects();
  std::vector<uint8_t> out(32 + 16 * rects.size());
  put32(out, 0, 32);
  put32(out, 4, 1);
  put32(out, 8, static_cast<uint32_t>(rects.size()));
  put32(out, 12, static_cast<uint32_t>(16 * rects.size()));
  put_rect(out, 16, rgn.bounds());
  for (size_t i = 0; i < rects.size(); ++i) put_rect(out, 32 + 16 * i, rects[i]);
  return out;
}

bool region_from_data(const uint8_t *data, size_t size, Region *out) {
  if (!data || !out || size < 32) return false;
  uint32_t header = get32(data), type = get32(data + 4), count = get32(data + 8);
  if (header < 32 || type != 1 || header > size) return false;
  if (count > (size - header) / 16) return false;
  std::vector<Rect> rects(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t *p = data + header + 16 * size_t(i);
    rects[i] = Rect{static_cast<int32_t>(get32(p)), static_cast<int32_t>(get32(p + 4)),
                    static_cast<int32_t>(get32(p + 8)), static_cast<int32_t>(get32(p + 12))};
  }
  *out = Region::from_rects(rects.data(), rects.size());
  return true;
}

}  // namespace plat::raster
