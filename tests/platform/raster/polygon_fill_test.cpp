// Polygon and path scan conversion against a brute-force point-in-polygon model of the
// fill convention (pixel centres on grid points, left and top edges inside), both fill
// modes, the documented shared-edge split, clipping, and polygon regions.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "raster/scan_fill.h"

namespace plat::raster {
namespace {

// Crossing count/winding of the horizontal ray to the left of (X, Y), edges half-open in y
// and a crossing exactly at X counted: the point on a left edge is in, on a right edge out.
bool inside(const std::vector<Polygon> &polys, FillMode mode, int64_t X, int64_t Y) {
  int wind = 0, cross = 0;
  for (const Polygon &p : polys)
    for (size_t i = 0; i < p.size(); ++i) {
      PointFix a = p[i], b = p[(i + 1) % p.size()];
      if (a.y == b.y) continue;
      int dir = a.y < b.y ? 1 : -1;
      if (a.y > b.y) std::swap(a, b);
      if (!(a.y <= Y && Y < b.y)) continue;
      // crossing x <= X  <=>  a.x*(dy) + (Y - a.y)*(dx) <= X*dy, with dy > 0
      int64_t dy = int64_t(b.y) - a.y, dx = int64_t(b.x) - a.x;
      if (int64_t(a.x) * dy + (Y - a.y) * dx <= X * dy) { ++cross; wind += dir; }
    }
  return mode == FillMode::Alternate ? (cross & 1) != 0 : wind != 0;
}

std::set<std::pair<int, int>> to_set(const SpanList &spans) {
  std::set<std::pair<int, int>> s;
  for (const Span &sp : spans)
    for (int x = sp.x0; x < sp.x1; ++x) EXPECT_TRUE(s.insert({x, sp.y}).second) << "pixel twice";
  return s;
}

TEST(PolygonFillTest, MatchesPointInPolygonModel) {
  for (unsigned seed = 1; seed <= 80; ++seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> coord(-16, 30 * 16);
    bool integer = seed % 3 == 0;  // some cases on whole pixels, where ties are everywhere
    std::vector<Polygon> polys(1 + seed % 2);
    for (Polygon &p : polys) {
      int n = 3 + int(rng() % 6);
      for (int i = 0; i < n; ++i) {
        int x = coord(rng), y = coord(rng);
        if (integer) { x &= ~15; y &= ~15; }
        p.push_back(PointFix{x, y});
      }
    }
    for (FillMode mode : {FillMode::Alternate, FillMode::Winding}) {
      auto got = to_set(fill_polygons(polys, mode));
      std::set<std::pair<int, int>> want;
      for (int y = -2; y < 32; ++y)
        for (int x = -2; x < 32; ++x)
          if (inside(polys, mode, int64_t(x) * 16, int64_t(y) * 16)) want.insert({x, y});
      EXPECT_EQ(got, want) << "seed " << seed << " mode " << int(mode);
    }
  }
}

Polygon ints(std::initializer_list<Point> pts) {
  Polygon p;
  for (Point q : pts) p.push_back(to_fix(q));
  return p;
}

TEST(PolygonFillTest, RectangleAndSharedDiagonal) {
  // The rectangle (0,0)-(5,5) fills 25 pixels, its right and bottom edges excluded.
  SpanList r = fill_polygons({ints({{0, 0}, {5, 0}, {5, 5}, {0, 5}})}, FillMode::Alternate);
  EXPECT_EQ(to_set(r).size(), 25u);
  EXPECT_EQ(r.front(), (Span{0, 0, 5}));
  EXPECT_EQ(r.back(), (Span{4, 0, 5}));
  // Two triangles splitting that square along its diagonal: the diagonal is the first
  // one's left edge, so it gets 15 pixels and the other 10, none shared.
  auto a = to_set(fill_polygons({ints({{0, 0}, {5, 0}, {5, 5}})}, FillMode::Alternate));
  auto b = to_set(fill_polygons({ints({{0, 5}, {0, 0}, {5, 5}})}, FillMode::Alternate));
  EXPECT_EQ(a.size(), 15u);
  EXPECT_EQ(b.size(), 10u);
  for (auto &p : a) EXPECT_EQ(b.count(p), 0u);
}

TEST(PolygonFillTest, FillModesDifferOnOverlap) {
  // Two overlapping squares wound the same way: winding fills the overlap, alternate not.
  std::vector<Polygon> two{ints({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), ints({{2, 2}, {6, 2}, {6, 6}, {2, 6}})};
  auto alt = to_set(fill_polygons(two, FillMode::Alternate));
  auto win = to_set(fill_polygons(two, FillMode::Winding));
  EXPECT_EQ(alt.count({3, 3}), 0u);
  EXPECT_EQ(win.count({3, 3}), 1u);
  EXPECT_EQ(win.size(), 28u);
  EXPECT_EQ(alt.size(), 24u);
  // A five-pointed star: the centre is a hole in alternate mode only.
  Polygon star = ints({{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}});
  EXPECT_EQ(to_set(fill_polygons({star}, FillMode::Alternate)).count({10, 10}), 0u);
  EXPECT_EQ(to_set(fill_polygons({star}, FillMode::Winding)).count({10, 10}), 1u);
}

TEST(PolygonFillTest, ClipLimitsTheSpans) {
  Region clip = Region::combine(Region(Rect{0, 0, 10, 10}), Region(Rect{3, 3, 6, 6}), CombineMode::Diff);
  SpanList s = fill_polygons({ints({{-5, -5}, {20, -5}, {20, 20}, {-5, 20}})}, FillMode::Winding, &clip);
  EXPECT_EQ(Region::from_spans(s), clip);
}

TEST(PolygonFillTest, FractionalCoordinatesAndDegenerates) {
  // A 28.4 square from (0.5, 0.5) to (3.5, 2.5) covers pixel centres 1..3 x 1..2.
  Polygon p{{8, 8}, {56, 8}, {56, 40}, {8, 40}};
  EXPECT_EQ(fill_polygons({p}, FillMode::Alternate), (SpanList{{1, 1, 4}, {2, 1, 4}}));
  EXPECT_TRUE(fill_polygons({Polygon{{0, 0}, {160, 0}}}, FillMode::Winding).empty());
  EXPECT_TRUE(fill_polygons({Polygon{}}, FillMode::Winding).empty());
  EXPECT_TRUE(fill_polygons({ints({{0, 0}, {5, 5}, {10, 10}})}, FillMode::Winding).empty());
}

TEST(PolygonFillTest, PolygonRegionsAndPaths) {
  // CreatePolygonRgn of a triangle: same pixels as the fill.
  Region r = polygon_region({{{0, 0}, {8, 0}, {0, 8}}}, FillMode::Alternate);
  EXPECT_EQ(r.bounds(), (Rect{0, 0, 8, 8}));
  EXPECT_TRUE(r.contains(0, 7));
  EXPECT_FALSE(r.contains(1, 7));
  EXPECT_TRUE(r.contains(6, 1));
  EXPECT_FALSE(r.contains(7, 1));
  // A path with a curve fills like its flattened polygon.
  Path path;
  path.move_to(to_fix(Point{0, 0}));
  path.line_to(to_fix(Point{20, 0}));
  path.bezier_to(to_fix(Point{30, 0}), to_fix(Point{30, 20}), to_fix(Point{20, 20}));
  path.line_to(to_fix(Point{0, 20}));
  path.close_figure();
  Region pr = path_region(path, FillMode::Winding);
  EXPECT_TRUE(pr.contains(26, 10));
  EXPECT_FALSE(pr.contains(29, 10));
  EXPECT_EQ(pr, Region::from_spans(fill_polygons(path.polygons(), FillMode::Winding)));
}

}  // namespace
}  // namespace plat::raster
