// Paths in 28.4: figures and close flags, bounds over control points, Bézier flattening
// within the documented flatness with exact end points.
#include <gtest/gtest.h>

#include <cmath>

#include "raster/path.h"

namespace plat::raster {
namespace {

TEST(PathTest, FiguresAndBounds) {
  Path p;
  p.move_to({16, 16});
  p.move_to({32, 32});  // a lone move leaves no figure
  p.line_to({64, 32});
  p.bezier_to({80, 0}, {96, 100}, {112, 32});
  p.close_figure();
  p.line_to({0, 48});  // starts a new figure at the closed one's start
  ASSERT_EQ(p.figures().size(), 2u);
  EXPECT_TRUE(p.figures()[0].closed);
  EXPECT_FALSE(p.figures()[1].closed);
  EXPECT_EQ(p.figures()[1].pts.front(), (PointFix{32, 32}));
  EXPECT_TRUE(p.has_curves());
  RectFix b = p.bounds();
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(b.top, 0);
  EXPECT_EQ(b.right, 112);
  EXPECT_EQ(b.bottom, 100);
}

double bez(double a, double b, double c, double d, double t) {
  double u = 1 - t;
  return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
}

TEST(PathTest, FlatteningStaysWithinTolerance) {
  PointFix p0{0, 0}, p1{0, 800}, p2{1600, 800}, p3{1600, 0};
  for (Fix tol : {Fix(1), Fix(4), Fix(16)}) {
    std::vector<PointFix> out;
    flatten_bezier(p0, p1, p2, p3, tol, out);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out.back(), p3);
    std::vector<PointFix> poly{p0};
    poly.insert(poly.end(), out.begin(), out.end());
    // Every curve point is near the polyline.
    for (int i = 0; i <= 200; ++i) {
      double t = i / 200.0, x = bez(0, 0, 1600, 1600, t), y = bez(0, 800, 800, 0, t);
      double best = 1e9;
      for (size_t k = 0; k + 1 < poly.size(); ++k) {
        double ax = poly[k].x, ay = poly[k].y, bx = poly[k + 1].x, by = poly[k + 1].y;
        double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
        double u = l2 > 0 ? std::max(0.0, std::min(1.0, ((x - ax) * dx + (y - ay) * dy) / l2)) : 0;
        best = std::min(best, std::hypot(x - ax - u * dx, y - ay - u * dy));
      }
      EXPECT_LE(best, tol + 1.0) << "tolerance " << tol;  // plus rounding to 28.4
    }
  }
  Path p;
  p.move_to(p0);
  p.bezier_to(p1, p2, p3);
  Path f = p.flattened();
  EXPECT_FALSE(f.has_curves());
  EXPECT_EQ(f.figures()[0].pts.back(), p3);
}

}  // namespace
}  // namespace plat::raster
