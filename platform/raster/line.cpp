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

uint64_t pattern_length(const std::vector<uint32_t> &d) {
  uint64_t n = 0;
  for (uint32_t v : d) n += v;
  return n;
}

uint64_t gcd64(uint64_t a, uint64_t b) {
  while (b) {
    uint64_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

struct Emitter {
  SpanList &out;
  const LineStyle *style;
  StyleState *state;
  const Region *clip;
  const std::vector<uint32_t> *dashes = nullptr;  // this segment's pattern
  uint64_t period = 0;  // ticks of one repeat (0: solid)
  uint64_t weight = 1;  // ticks per pixel
  bool ticks = false;   // the two directions' patterns differ in length: pos counts ticks

  // Picks the pattern of an x-major or y-major segment. When the two patterns differ in
  // length, a pixel of each weighs the other's length (over their common divisor), so one
  // repeat of either is the same number of ticks and the phase carries over between them.
  void choose(bool xmajor) {
    if (!style || style->dashes.empty()) return;
    uint64_t px = pattern_length(style->dashes);
    if (px == 0) return;
    const bool own_y = !style->dashes_y.empty() && pattern_length(style->dashes_y) != 0;
    uint64_t py = own_y ? pattern_length(style->dashes_y) : px;
    dashes = xmajor || !own_y ? &style->dashes : &style->dashes_y;
    uint64_t g = gcd64(px, py);
    uint64_t wx = py / g, wy = px / g;
    if (wx > (uint64_t(1) << 32) / px) {
      // Patterns too long to share a tick: each keeps its own pixel count.
      weight = 1;
      period = xmajor ? px : py;
      return;
    }
    weight = xmajor ? wx : wy;
    period = px * wx;
    ticks = px != py;
  }
  bool on_now() {
    if (!dashes || period == 0) return true;
    uint64_t p = (state->pos % period) / weight;
    size_t i = 0;
    while (i < dashes->size() && p >= (*dashes)[i]) { p -= (*dashes)[i]; ++i; }
    bool on = (i % 2) == 0;
    return style->start_gap ? !on : on;
  }
  void skip(uint64_t n) {
    if (!state) return;
    if (!ticks) {
      state->pos += n;
      return;
    }
    // Kept within one repeat (at most 2^32 ticks) so the products cannot overflow.
    state->pos = (state->pos % period + (n % period) * weight % period) % period;
  }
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

std::vector<uint32_t> cosmetic_style_units(int pen_style) {
  switch (pen_style) {
    case 1: return {6, 2};
    case 2: return {1, 1};
    case 3: return {3, 2, 1, 2};
    case 4: return {3, 1, 1, 1, 1, 1};
    default: return {};
  }
}

std::vector<uint32_t> cosmetic_style(int pen_style) {
  if (pen_style == 8) return {1, 1};
  std::vector<uint32_t> v = cosmetic_style_units(pen_style);
  for (uint32_t &d : v) d *= 3;
  return v;
}

void cosmetic_line(PointFix a, PointFix b, SpanList &out, const LineStyle *style, StyleState *state,
                   const Region *clip) {
  StyleState local;
  Emitter em{out, style, state ? state : &local, clip};
  int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  if (dx == 0 && dy == 0) return;
  bool xmajor = std::llabs(dx) >= std::llabs(dy);
  em.choose(xmajor);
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
