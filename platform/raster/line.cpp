// Cosmetic line stepping with exact rational arithmetic, dash styling and clipping.
#include "raster/line.h"

#include <algorithm>
#include <cstdlib>

namespace plat::raster {

namespace {

__extension__ typedef __int128 Wide;

Wide wide_floor_div(Wide a, Wide b) {  // b > 0
  Wide q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}

// Nearest integer pixel of a 28.4 value, halves towards minus infinity.
int64_t round_fix(int64_t v) { return floor_div(v + 7, kFixOne); }

struct Emitter {
  SpanList &out;
  const LineStyle *style;
  StyleState *state;
  const Region *clip;
  uint64_t period = 0;

  bool on_now() {
    if (!style || style->dashes.empty() || period == 0) return true;
    uint64_t p = state->pos % period;
    size_t i = 0;
    while (p >= style->dashes[i]) { p -= style->dashes[i]; ++i; }
    bool on = (i % 2) == 0;
    return style->start_gap ? !on : on;
  }
  void skip(uint64_t n) { if (state) state->pos += n; }
  void pixel(int64_t x, int64_t y) {
    bool on = on_now();
    skip(1);
    if (!on) return;
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return;
    int32_t xi = static_cast<int32_t>(x), yi = static_cast<int32_t>(y);
    if (clip && !clip->contains(xi, yi)) return;
    if (!out.empty() && out.back().y == yi) {
      if (out.back().x1 == xi) { out.back().x1 = xi + 1; return; }
      if (out.back().x0 == xi + 1) { out.back().x0 = xi; return; }
    }
    out.push_back(Span{yi, xi, xi + 1});
  }
};

}  // namespace

std::vector<uint32_t> cosmetic_style(int pen_style) {
  switch (pen_style) {
    case 1: return {18, 6};
    case 2: return {3, 3};
    case 3: return {9, 6, 3, 6};
    case 4: return {9, 3, 3, 3, 3, 3};
    case 8: return {1, 1};
    default: return {};
  }
}

void cosmetic_line(PointFix a, PointFix b, SpanList &out, const LineStyle *style, StyleState *state,
                   const Region *clip) {
  StyleState local;
  Emitter em{out, style, state ? state : &local, clip};
  if (style)
    for (uint32_t d : style->dashes) em.period += d;
  int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  if (dx == 0 && dy == 0) return;
  bool xmajor = std::llabs(dx) >= std::llabs(dy);
  // Work in (major, minor) coordinates.
  int64_t m0 = xmajor ? a.x : a.y, n0 = xmajor ? a.y : a.x;
  int64_t dm = xmajor ? dx : dy, dn = xmajor ? dy : dx;
  int64_t c0 = round_fix(m0), c1 = round_fix(m0 + dm);
  if (c0 == c1) return;
  int64_t step = c1 > c0 ? 1 : -1;
  int64_t count = (c1 - c0) * step;
  int64_t first = 0, last = count;  // indices [first, last) are computed
  if (clip) {
    if (clip->empty()) { em.skip(uint64_t(count)); return; }
    Rect cb = clip->bounds();
    int64_t lo = xmajor ? cb.left : cb.top, hi = (xmajor ? cb.right : cb.bottom) - 1;
    // Indices i with c0 + i*step in [lo, hi].
    int64_t i_lo = step > 0 ? lo - c0 : c0 - hi, i_hi = step > 0 ? hi - c0 : c0 - lo;
    first = std::max<int64_t>(0, i_lo);
    last = std::min<int64_t>(count, i_hi + 1);
    if (first >= last) { em.skip(uint64_t(count)); return; }
  }
  em.skip(uint64_t(first));
  Wide den = Wide(dm) * kFixOne;
  Wide sign = dm > 0 ? 1 : -1;
  for (int64_t i = first; i < last; ++i) {
    int64_t c = c0 + i * step;
    // Minor coordinate at major = 16c, rounded with halves up: floor((n + 7) / 16).
    Wide num = Wide(n0) * dm + (Wide(c) * kFixOne - m0) * dn + Wide(7) * dm;
    int64_t r = static_cast<int64_t>(wide_floor_div(num * sign, den * sign));
    if (xmajor) em.pixel(c, r); else em.pixel(r, c);
  }
  em.skip(uint64_t(count - last));
}

SpanList stroke_cosmetic(const Path &path, const LineStyle *style, StyleState *state, const Region *clip) {
  SpanList out;
  StyleState local;
  StyleState *st = state ? state : &local;
  Path flat = path.has_curves() ? path.flattened() : path;
  for (const Figure &f : flat.figures()) {
    if (f.reset_style) st->pos = 0;
    for (size_t i = 1; i < f.pts.size(); ++i) cosmetic_line(f.pts[i - 1], f.pts[i], out, style, st, clip);
    if (f.closed && f.pts.size() > 1) cosmetic_line(f.pts.back(), f.pts.front(), out, style, st, clip);
  }
  return out;
}

}  // namespace plat::raster
