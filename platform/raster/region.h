// Regions: sets of device pixels kept as y-x banded lists of disjoint rectangles, with the
// region algebra GDI's CombineRgn documents, offsets, tests, and the exports the engine's
// CLIPOBJ and GetRegionData need (banded enumeration, outline path, RGNDATA bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/types.h"

namespace plat::raster {

// Values of RGN_AND ... RGN_COPY.
enum class CombineMode : int { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };

// Values of NULLREGION, SIMPLEREGION, COMPLEXREGION (ERROR is 0 and is the caller's).
enum RegionComplexity : int { kNullRegion = 1, kSimpleRegion = 2, kComplexRegion = 3 };

// One band: rows [top, bottom) covered by the x intervals [x[0],x[1]), [x[2],x[3]) ...
// sorted, disjoint and not touching. Consecutive bands never carry identical intervals
// while touching vertically (they are merged), and no band is empty.
struct Band {
  int32_t top = 0, bottom = 0;
  std::vector<int32_t> x;
  bool operator==(const Band &o) const { return top == o.top && bottom == o.bottom && x == o.x; }
};

class Region {
 public:
  Region() = default;
  explicit Region(const Rect &r);
  // Union of any rectangles (they may overlap or be empty).
  static Region from_rects(const Rect *rects, size_t count);
  // Union of spans in any order; overlapping spans are allowed.
  static Region from_spans(SpanList spans);
  // Takes bands already in canonical form except for merging; used by the builders.
  static Region from_bands(std::vector<Band> bands);

  bool empty() const { return bands_.empty(); }
  Rect bounds() const;
  int complexity() const;
  size_t rect_count() const;
  std::vector<Rect> rects() const;  // top to bottom, left to right
  const std::vector<Band> &bands() const { return bands_; }

  bool contains(int32_t x, int32_t y) const;
  // Whether any pixel of r is in the region (RectInRegion).
  bool intersects(const Rect &r) const;
  // Whether every pixel of r is in the region.
  bool covers(const Rect &r) const;
  // Moves the region; false (region unchanged) when a coordinate would overflow.
  bool offset(int32_t dx, int32_t dy);

  static Region combine(const Region &a, const Region &b, CombineMode mode);
  Region intersect(const Rect &r) const { return combine(*this, Region(r), CombineMode::And); }

  // Appends the parts of the span [x0, x1) of row y that lie in the region.
  void clip_span(int32_t y, int32_t x0, int32_t x1, SpanList &out) const;
  SpanList clip_spans(const SpanList &spans) const;
  // The region's pixels as spans, row by row.
  SpanList spans() const;

  bool operator==(const Region &o) const { return bands_ == o.bands_; }
  bool operator!=(const Region &o) const { return !(*this == o); }

 private:
  const Band *band_at(int32_t y) const;
  std::vector<Band> bands_;
};

// Enumeration orders of CLIPOBJ_cEnumStart (CD_RIGHTDOWN 0 ... CD_ANY 4).
enum class EnumOrder : int { RightDown = 0, LeftDown = 1, RightUp = 2, LeftUp = 3, Any = 4 };

// Walks a region's rectangles band by band in one of the four orders. Start may be called
// any number of times; the region must outlive the enumerator and stay unchanged.
class RectEnumerator {
 public:
  explicit RectEnumerator(const Region &rgn) : rgn_(&rgn) { start(EnumOrder::Any); }
  void start(EnumOrder order);
  // Fills up to capacity rectangles; returns how many, and sets more to whether any remain.
  size_t next(Rect *out, size_t capacity, bool *more);
  size_t total() const { return rgn_->rect_count(); }

 private:
  const Region *rgn_;
  bool down_ = true, right_ = true;
  size_t band_ = 0, item_ = 0;
};

// The region's outline as closed polygons in 28.4 whose even-odd fill (with the fill
// convention of the scan converter) is exactly the region. Each vertical boundary run is
// traced, so adjacent bands share edges instead of repeating rectangles.
std::vector<std::vector<PointFix>> region_outline(const Region &rgn);

// RGNDATA bytes: the 32-byte RGNDATAHEADER (dwSize 32, iType RDH_RECTANGLES 1, nCount,
// nRgnSize = nCount * 16, rcBound) followed by the rectangles, little-endian.
std::vector<uint8_t> region_data(const Region &rgn);
// Reads RGNDATA bytes back (ExtCreateRegion); false for a malformed block.
bool region_from_data(const uint8_t *data, size_t size, Region *out);

}  // namespace plat::raster
