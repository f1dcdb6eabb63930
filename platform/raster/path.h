// Paths in 28.4 device coordinates: figures of lines and cubic Béziers with a close flag,
// their bounds, and flattening of the curves into lines.
#pragma once

#include <vector>

#include "raster/types.h"

namespace plat::raster {

// Flatness used when none is given: no point of the flattened polyline lies farther than a
// quarter pixel (4 in 28.4) from the true curve; the subdivision stops at 16 levels.
constexpr Fix kDefaultFlatness = 4;

struct Figure {
  // pts[0] is the start point; every later point is reached by a line, except that runs of
  // three points flagged as Bézier (control, control, end) form one cubic segment.
  std::vector<PointFix> pts;
  std::vector<bool> bezier;  // per point; false for pts[0]
  bool closed = false;
  bool reset_style = false;  // PD_RESETSTYLE: styled strokes restart their pattern here
};

class Path {
 public:
  void move_to(PointFix p);
  void line_to(PointFix p);
  void bezier_to(PointFix c1, PointFix c2, PointFix end);
  void close_figure();
  void clear() { figs_.clear(); }

  bool empty() const { return figs_.empty(); }
  const std::vector<Figure> &figures() const { return figs_; }
  std::vector<Figure> &figures() { return figs_; }
  bool has_curves() const;
  // Bounds of every point (control points included, as PATHOBJ_vGetBounds), inclusive.
  RectFix bounds() const;
  // The same path with every Bézier replaced by lines within the flatness.
  Path flattened(Fix flatness = kDefaultFlatness) const;
  // Each figure as a polygon (flattened), for filling; figures are implicitly closed.
  std::vector<std::vector<PointFix>> polygons(Fix flatness = kDefaultFlatness) const;
  void offset(Fix dx, Fix dy);

 private:
  Figure &current();
  std::vector<Figure> figs_;
  PointFix last_{};
  bool open_ = false;
};

// Appends the flattened cubic p0..p3 (without p0) to out.
void flatten_bezier(PointFix p0, PointFix p1, PointFix p2, PointFix p3, Fix flatness,
                    std::vector<PointFix> &out);

}  // namespace plat::raster
