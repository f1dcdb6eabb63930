// Basic geometry of the rasteriser: integer device rectangles and points, 28.4 fixed-point
// points, and the horizontal pixel spans every fill and stroke produces.
#pragma once

#include <cstdint>
#include <vector>

namespace plat::raster {

// A device rectangle. Right and bottom are exclusive, as in RECTL.
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return right <= left || bottom <= top; }
  bool operator==(const Rect &o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const Rect &o) const { return !(*this == o); }
};

struct Point {
  int32_t x = 0, y = 0;
  bool operator==(const Point &o) const { return x == o.x && y == o.y; }
};

// FIX: a LONG with 4 fractional bits (28.4). Device pixel n is the value n << 4.
using Fix = int32_t;
constexpr int kFixShift = 4;
constexpr Fix kFixOne = 1 << kFixShift;

struct PointFix {
  Fix x = 0, y = 0;
  bool operator==(const PointFix &o) const { return x == o.x && y == o.y; }
  bool operator!=(const PointFix &o) const { return !(*this == o); }
};

inline Fix to_fix(int32_t v) { return static_cast<Fix>(static_cast<uint32_t>(v) << kFixShift); }
inline PointFix to_fix(Point p) { return {to_fix(p.x), to_fix(p.y)}; }

struct RectFix {
  Fix left = 0, top = 0, right = 0, bottom = 0;
};

// Pixels [x0, x1) of row y.
struct Span {
  int32_t y = 0, x0 = 0, x1 = 0;
  bool operator==(const Span &o) const { return y == o.y && x0 == o.x0 && x1 == o.x1; }
};
using SpanList = std::vector<Span>;

// Polygon fill modes, with the values of ALTERNATE and WINDING.
enum class FillMode : int { Alternate = 1, Winding = 2 };

// Division rounding towards minus and plus infinity, for exact edge arithmetic.
inline int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
inline int64_t ceil_div(int64_t a, int64_t b) { return -floor_div(-a, b); }

}  // namespace plat::raster
