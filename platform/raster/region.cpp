// Region construction and algebra: canonical y-x bands, combination of two regions by a
// sweep over their band edges, offsets, bounds, point and rectangle tests, span clipping.
#include "raster/region.h"

#include <algorithm>
#include <limits>

namespace plat::raster {

namespace {

using Intervals = std::vector<int32_t>;

// Combines two canonical interval lists with a boolean operation on "in a" and "in b".
Intervals combine_intervals(const Intervals &a, const Intervals &b, CombineMode mode) {
  Intervals out;
  size_t i = 0, j = 0;
  bool in_a = false, in_b = false, in_out = false;
  auto op = [mode](bool p, bool q) {
    switch (mode) {
      case CombineMode::And: return p && q;
      case CombineMode::Or: return p || q;
      case CombineMode::Xor: return p != q;
      case CombineMode::Diff: return p && !q;
      case CombineMode::Copy: return p;
    }
    return false;
  };
  while (i < a.size() || j < b.size()) {
    int32_t x;
    if (j >= b.size() || (i < a.size() && a[i] <= b[j])) x = a[i]; else x = b[j];
    // Apply every wall at x at once so touching intervals coalesce.
    while (i < a.size() && a[i] == x) { in_a = !in_a; ++i; }
    while (j < b.size() && b[j] == x) { in_b = !in_b; ++j; }
    bool now = op(in_a, in_b);
    if (now != in_out) {
      if (!out.empty() && out.back() == x) out.pop_back();  // zero-width gap closes up
      else out.push_back(x);
      in_out = now;
    }
  }
  return out;
}

void append_band(std::vector<Band> &bands, int32_t top, int32_t bottom, Intervals x) {
  if (x.empty() || bottom <= top) return;
  if (!bands.empty() && bands.back().bottom == top && bands.back().x == x) {
    bands.back().bottom = bottom;
    return;
  }
  bands.push_back(Band{top, bottom, std::move(x)});
}

}  // namespace

Region::Region(const Rect &r) {
  if (!r.empty()) bands_.push_back(Band{r.top, r.bottom, {r.left, r.right}});
}

Region Region::from_bands(std::vector<Band> bands) {
  Region out;
  for (Band &b : bands) append_band(out.bands_, b.top, b.bottom, std::move(b.x));
  return out;
}

Region Region::from_rects(const Rect *rects, size_t count) {
  // Split every rectangle at all distinct y edges, then union the intervals per slab.
  std::vector<int32_t> ys;
  for (size_t i = 0; i < count; ++i) {
    if (rects[i].empty()) continue;
    ys.push_back(rects[i].top);
    ys.push_back(rects[i].bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  Region out;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    std::vector<std::pair<int32_t, int32_t>> iv;
    for (size_t i = 0; i < count; ++i) {
      const Rect &r = rects[i];
      if (r.empty() || r.top > ys[k] || r.bottom < ys[k + 1]) continue;
      iv.emplace_back(r.left, r.right);
    }
    std::sort(iv.begin(), iv.end());
    Intervals x;
    for (auto &p : iv) {
      if (!x.empty() && p.first <= x.back()) x.back() = std::max(x.back(), p.second);
      else { x.push_back(p.first); x.push_back(p.second); }
    }
    append_band(out.bands_, ys[k], ys[k + 1], std::move(x));
  }
  return out;
}

Region Region::from_spans(SpanList spans) {
  std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) {
    return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
  });
  Region out;
  size_t i = 0;
  while (i < spans.size()) {
    int32_t y = spans[i].y;
    Intervals x;
    for (; i < spans.size() && spans[i].y == y; ++i) {
      const Span &s = spans[i];
      if (s.x1 <= s.x0) continue;
      if (!x.empty() && s.x0 <= x.back()) x.back() = std::max(x.back(), s.x1);
      else { x.push_back(s.x0); x.push_back(s.x1); }
    }
    append_band(out.bands_, y, y + 1, std::move(x));
  }
  return out;
}

Rect Region::bounds() const {
  if (bands_.empty()) return Rect{};
  Rect r{std::numeric_limits<int32_t>::max(), bands_.front().top,
         std::numeric_limits<int32_t>::min(), bands_.back().bottom};
  for (const Band &b : bands_) {
    r.left = std::min(r.left, b.x.front());
    r.right = std::max(r.right, b.x.back());
  }
  return r;
}

int Region::complexity() const {
  if (bands_.empty()) return kNullRegion;
  if (bands_.size() == 1 && bands_[0].x.size() == 2) return kSimpleRegion;
  return kComplexRegion;
}

size_t Region::rect_count() const {
  size_t n = 0;
  for (const Band &b : bands_) n += b.x.size() / 2;
  return n;
}

std::vector<Rect> Region::rects() const {
  std::vector<Rect> out;
  out.reserve(rect_count());
  for (const Band &b : bands_)
    for (size_t i = 0; i + 1 < b.x.size(); i += 2) out.push_back(Rect{b.x[i], b.top, b.x[i + 1], b.bottom});
  return out;
}

const Band *Region::band_at(int32_t y) const {
  auto it = std::upper_bound(bands_.begin(), bands_.end(), y,
                             [](int32_t v, const Band &b) { return v < b.bottom; });
  if (it == bands_.end() || it->top > y) return nullptr;
  return &*it;
}

bool Region::contains(int32_t x, int32_t y) const {
  const Band *b = band_at(y);
  if (!b) return false;
  auto it = std::upper_bound(b->x.begin(), b->x.end(), x);
  return ((it - b->x.begin()) & 1) != 0;
}

bool Region::intersects(const Rect &r) const {
  if (r.empty()) return false;
  for (const Band &b : bands_) {
    if (b.bottom <= r.top) continue;
    if (b.top >= r.bottom) break;
    for (size_t i = 0; i + 1 < b.x.size(); i += 2)
      if (b.x[i] < r.right && b.x[i + 1] > r.left) return true;
  }
  return false;
}

bool Region::covers(const Rect &r) const {
  if (r.empty()) return true;
  return combine(Region(r), *this, CombineMode::Diff).empty();
}

bool Region::offset(int32_t dx, int32_t dy) {
  if (bands_.empty()) return true;
  Rect b = bounds();
  auto fits = [](int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
  };
  if (!fits(int64_t(b.left) + dx) || !fits(int64_t(b.right) + dx) || !fits(int64_t(b.top) + dy) ||
      !fits(int64_t(b.bottom) + dy))
    return false;
  for (Band &band : bands_) {
    band.top += dy;
    band.bottom += dy;
    for (int32_t &x : band.x) x += dx;
  }
  return true;
}

Region Region::combine(const Region &a, const Region &b, CombineMode mode) {
  if (mode == CombineMode::Copy) return a;
  Region out;
  static const Intervals kNone;
  size_t i = 0, j = 0;
  // Sweep the y axis; y is the start of the next slab, bounded by the next edge of either.
  int64_t y = std::numeric_limits<int64_t>::min();
  while (i < a.bands_.size() || j < b.bands_.size()) {
    while (i < a.bands_.size() && a.bands_[i].bottom <= y) ++i;
    while (j < b.bands_.size() && b.bands_[j].bottom <= y) ++j;
    if (i >= a.bands_.size() && j >= b.bands_.size()) break;
    const Band *ba = i < a.bands_.size() ? &a.bands_[i] : nullptr;
    const Band *bb = j < b.bands_.size() ? &b.bands_[j] : nullptr;
    int64_t start = std::numeric_limits<int64_t>::max();
    if (ba) start = std::min<int64_t>(start, std::max<int64_t>(y, ba->top));
    if (bb) start = std::min<int64_t>(start, std::max<int64_t>(y, bb->top));
    bool a_in = ba && ba->top <= start;
    bool b_in = bb && bb->top <= start;
    int64_t end = std::numeric_limits<int64_t>::max();
    if (ba) end = std::min<int64_t>(end, a_in ? ba->bottom : ba->top);
    if (bb) end = std::min<int64_t>(end, b_in ? bb->bottom : bb->top);
    Intervals x = combine_intervals(a_in ? ba->x : kNone, b_in ? bb->x : kNone, mode);
    append_band(out.bands_, static_cast<int32_t>(start), static_cast<int32_t>(end), std::move(x));
    y = end;
  }
  return out;
}

void Region::clip_span(int32_t y, int32_t x0, int32_t x1, SpanList &out) const {
  if (x1 <= x0) return;
  const Band *b = band_at(y);
  if (!b) return;
  auto it = std::upper_bound(b->x.begin(), b->x.end(), x0);
  size_t k = static_cast<size_t>(it - b->x.begin());
  if (k & 1) --k;  // x0 lies inside interval k/2
  for (; k + 1 < b->x.size() && b->x[k] < x1; k += 2) {
    int32_t l = std::max(x0, b->x[k]), r = std::min(x1, b->x[k + 1]);
    if (l < r) out.push_back(Span{y, l, r});
  }
}

SpanList Region::clip_spans(const SpanList &spans) const {
  SpanList out;
  out.reserve(spans.size());
  for (const Span &s : spans) clip_span(s.y, s.x0, s.x1, out);
  return out;
}

SpanList Region::spans() const {
  SpanList out;
  for (const Band &b : bands_)
    for (int32_t y = b.top; y < b.bottom; ++y)
      for (size_t i = 0; i + 1 < b.x.size(); i += 2) out.push_back(Span{y, b.x[i], b.x[i + 1]});
  return out;
}

}  // namespace plat::raster
