// Region algebra against a brute-force pixel-set model, canonical banding, tests, offsets,
// banded enumeration in the four orders with restarts, the outline path and RGNDATA bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>

#include "raster/region.h"
#include "raster/scan_fill.h"

namespace plat::raster {
namespace {

using PixelSet = std::set<std::pair<int32_t, int32_t>>;

PixelSet pixels_of(const Region &r) {
  PixelSet s;
  for (const Rect &q : r.rects())
    for (int32_t y = q.top; y < q.bottom; ++y)
      for (int32_t x = q.left; x < q.right; ++x) s.insert({x, y});
  return s;
}

PixelSet pixels_of(const std::vector<Rect> &rs) {
  PixelSet s;
  for (const Rect &q : rs)
    for (int32_t y = q.top; y < q.bottom; ++y)
      for (int32_t x = q.left; x < q.right; ++x) s.insert({x, y});
  return s;
}

// The invariants every region keeps: bands ordered and non-empty, intervals sorted,
// disjoint and not touching, and no two touching bands with the same intervals.
void expect_canonical(const Region &r) {
  const auto &bands = r.bands();
  for (size_t i = 0; i < bands.size(); ++i) {
    const Band &b = bands[i];
    ASSERT_LT(b.top, b.bottom);
    ASSERT_FALSE(b.x.empty());
    ASSERT_EQ(b.x.size() % 2, 0u);
    for (size_t k = 0; k + 1 < b.x.size(); ++k) ASSERT_LT(b.x[k], b.x[k + 1]);
    if (i > 0) {
      ASSERT_LE(bands[i - 1].bottom, b.top);
      if (bands[i - 1].bottom == b.top) {
        ASSERT_NE(bands[i - 1].x, b.x);
      }
    }
  }
}

std::vector<Rect> random_rects(std::mt19937 &rng, int n) {
  std::uniform_int_distribution<int> c(-5, 25);
  std::vector<Rect> out;
  for (int i = 0; i < n; ++i) {
    int a = c(rng), b = c(rng), d = c(rng), e = c(rng);
    out.push_back(Rect{std::min(a, b), std::min(d, e), std::max(a, b), std::max(d, e)});
  }
  return out;
}

TEST(RegionTest, CombineMatchesPixelSets) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    std::vector<Rect> ra = random_rects(rng, 1 + seed % 5), rb = random_rects(rng, 1 + seed % 4);
    Region a = Region::from_rects(ra.data(), ra.size()), b = Region::from_rects(rb.data(), rb.size());
    PixelSet pa = pixels_of(ra), pb = pixels_of(rb);
    ASSERT_EQ(pixels_of(a), pa) << seed;
    expect_canonical(a);
    for (CombineMode m : {CombineMode::And, CombineMode::Or, CombineMode::Xor, CombineMode::Diff, CombineMode::Copy}) {
      PixelSet want;
      for (int y = -6; y < 27; ++y)
        for (int x = -6; x < 27; ++x) {
          bool ia = pa.count({x, y}) != 0, ib = pb.count({x, y}) != 0;
          bool in = m == CombineMode::And ? ia && ib : m == CombineMode::Or ? ia || ib
                  : m == CombineMode::Xor ? ia != ib : m == CombineMode::Diff ? ia && !ib : ia;
          if (in) want.insert({x, y});
        }
      Region c = Region::combine(a, b, m);
      EXPECT_EQ(pixels_of(c), want) << "seed " << seed << " mode " << int(m);
      expect_canonical(c);
      // The canonical form is unique: building the same set another way gives equal regions.
      std::vector<Rect> ones;
      for (auto &p : want) ones.push_back(Rect{p.first, p.second, p.first + 1, p.second + 1});
      EXPECT_EQ(c, Region::from_rects(ones.data(), ones.size()));
    }
  }
}

TEST(RegionTest, ComplexityBoundsAndTests) {
  EXPECT_EQ(Region().complexity(), kNullRegion);
  EXPECT_EQ(Region(Rect{3, 3, 3, 9}).complexity(), kNullRegion);
  Region one(Rect{1, 2, 5, 7});
  EXPECT_EQ(one.complexity(), kSimpleRegion);
  EXPECT_EQ(one.bounds(), (Rect{1, 2, 5, 7}));
  EXPECT_TRUE(one.contains(1, 2));
  EXPECT_FALSE(one.contains(5, 2));  // right edge excluded
  EXPECT_FALSE(one.contains(1, 7));  // bottom edge excluded
  Rect two[] = {{0, 0, 2, 2}, {4, 0, 6, 2}};
  Region r = Region::from_rects(two, 2);
  EXPECT_EQ(r.complexity(), kComplexRegion);
  EXPECT_EQ(r.bounds(), (Rect{0, 0, 6, 2}));
  EXPECT_TRUE(r.intersects(Rect{1, 1, 3, 3}));
  EXPECT_FALSE(r.intersects(Rect{2, 0, 4, 2}));
  EXPECT_TRUE(r.covers(Rect{4, 0, 6, 1}));
  EXPECT_FALSE(r.covers(Rect{0, 0, 6, 1}));
  // Two stacked equal rectangles merge into one band: a simple region.
  Rect stacked[] = {{0, 0, 4, 2}, {0, 2, 4, 5}};
  EXPECT_EQ(Region::from_rects(stacked, 2).complexity(), kSimpleRegion);
  // Side by side touching rectangles merge too.
  Rect adjacent[] = {{0, 0, 2, 2}, {2, 0, 4, 2}};
  EXPECT_EQ(Region::from_rects(adjacent, 2).rect_count(), 1u);
}

TEST(RegionTest, OffsetMovesAndRefusesOverflow) {
  Region r(Rect{0, 0, 4, 4});
  ASSERT_TRUE(r.offset(10, -3));
  EXPECT_EQ(r.bounds(), (Rect{10, -3, 14, 1}));
  EXPECT_FALSE(r.offset(INT32_MAX, 0));
  EXPECT_EQ(r.bounds(), (Rect{10, -3, 14, 1}));
}

TEST(RegionTest, FromSpansMergesRows) {
  SpanList s{{0, 0, 3}, {0, 2, 5}, {1, 0, 5}, {2, 7, 8}, {0, 9, 9}};
  Region r = Region::from_spans(s);
  ASSERT_EQ(r.bands().size(), 2u);
  EXPECT_EQ(r.bands()[0], (Band{0, 2, {0, 5}}));
  EXPECT_EQ(r.bands()[1], (Band{2, 3, {7, 8}}));
  SpanList clipped = r.clip_spans({{0, -4, 2}, {1, 3, 100}, {5, 0, 10}});
  EXPECT_EQ(clipped, (SpanList{{0, 0, 2}, {1, 3, 5}}));
}

// A region of stacked and adjacent rectangles: three bands, the middle one with three.
Region sample_region() {
  Rect rs[] = {{0, 0, 10, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {8, 2, 10, 4}, {3, 4, 7, 6}};
  return Region::from_rects(rs, 5);
}

TEST(RegionTest, EnumerationOrders) {
  Region r = sample_region();
  struct Case {
    EnumOrder order;
    std::vector<Rect> want;
  } cases[] = {
      {EnumOrder::RightDown, {{0, 0, 10, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {8, 2, 10, 4}, {3, 4, 7, 6}}},
      {EnumOrder::Any, {{0, 0, 10, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {8, 2, 10, 4}, {3, 4, 7, 6}}},
      {EnumOrder::LeftDown, {{0, 0, 10, 2}, {8, 2, 10, 4}, {4, 2, 6, 4}, {0, 2, 2, 4}, {3, 4, 7, 6}}},
      {EnumOrder::RightUp, {{3, 4, 7, 6}, {0, 2, 2, 4}, {4, 2, 6, 4}, {8, 2, 10, 4}, {0, 0, 10, 2}}},
      {EnumOrder::LeftUp, {{3, 4, 7, 6}, {8, 2, 10, 4}, {4, 2, 6, 4}, {0, 2, 2, 4}, {0, 0, 10, 2}}},
  };
  RectEnumerator e(r);
  EXPECT_EQ(e.total(), 5u);
  for (const Case &c : cases) {
    for (int restart = 0; restart < 2; ++restart) {
      e.start(c.order);
      std::vector<Rect> got;
      bool more = true;
      Rect buf[2];
      int calls = 0;
      while (more) {
        size_t n = e.next(buf, 2, &more);
        got.insert(got.end(), buf, buf + n);
        ASSERT_LT(++calls, 10);
      }
      EXPECT_EQ(got, c.want) << int(c.order);
      EXPECT_EQ(calls, 3);  // 2 + 2 + 1, the last call answering "no more"
    }
  }
  // A restart in the middle begins again from the first rectangle.
  Rect one;
  bool more;
  e.start(EnumOrder::RightDown);
  e.next(&one, 1, &more);
  e.next(&one, 1, &more);
  e.start(EnumOrder::RightDown);
  e.next(&one, 1, &more);
  EXPECT_EQ(one, (Rect{0, 0, 10, 2}));
  EXPECT_TRUE(more);
  // Empty region: nothing, no more.
  Region none;
  RectEnumerator en(none);
  Rect four[4];
  EXPECT_EQ(en.next(four, 4, &more), 0u);
  EXPECT_FALSE(more);
}

TEST(RegionTest, OutlineFillsBackToTheRegion) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed * 7919u);
    std::vector<Rect> rs = random_rects(rng, 1 + seed % 6);
    Region r = Region::from_rects(rs.data(), rs.size());
    std::vector<Polygon> outline = region_outline(r);
    for (const Polygon &p : outline)
      for (const PointFix &q : p) {
        EXPECT_EQ(q.x % kFixOne, 0);
        EXPECT_EQ(q.y % kFixOne, 0);
      }
    EXPECT_EQ(Region::from_spans(fill_polygons(outline, FillMode::Alternate)), r) << seed;
  }
  // A plain rectangle is one closed figure of four corners.
  std::vector<Polygon> o = region_outline(Region(Rect{1, 2, 4, 6}));
  ASSERT_EQ(o.size(), 1u);
  EXPECT_EQ(o[0].size(), 4u);
  // Stacked bands of different widths are traced as one outline, not one per rectangle.
  Rect t[] = {{0, 0, 6, 2}, {0, 2, 3, 5}};
  std::vector<Polygon> l = region_outline(Region::from_rects(t, 2));
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].size(), 6u);
}

uint32_t le32(const std::vector<uint8_t> &b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(RegionTest, RegionDataBytes) {
  Rect rs[] = {{-1, 0, 3, 2}, {5, 0, 6, 2}};
  Region r = Region::from_rects(rs, 2);
  std::vector<uint8_t> d = region_data(r);
  const uint8_t want[] = {
      32, 0, 0, 0,  1, 0, 0, 0,  2, 0, 0, 0,  32, 0, 0, 0,                // size, type, count, rgn size
      0xFF, 0xFF, 0xFF, 0xFF,  0, 0, 0, 0,  6, 0, 0, 0,  2, 0, 0, 0,      // rcBound
      0xFF, 0xFF, 0xFF, 0xFF,  0, 0, 0, 0,  3, 0, 0, 0,  2, 0, 0, 0,      // first rectangle
      5, 0, 0, 0,  0, 0, 0, 0,  6, 0, 0, 0,  2, 0, 0, 0};                 // second
  ASSERT_EQ(d.size(), sizeof(want));
  EXPECT_EQ(0, memcmp(d.data(), want, sizeof(want)));
  Region back;
  ASSERT_TRUE(region_from_data(d.data(), d.size(), &back));
  EXPECT_EQ(back, r);
  // Empty region: a header with no rectangles and an empty bound.
  std::vector<uint8_t> e = region_data(Region());
  ASSERT_EQ(e.size(), 32u);
  EXPECT_EQ(le32(e, 8), 0u);
  EXPECT_EQ(le32(e, 12), 0u);
  // Malformed blocks are refused.
  EXPECT_FALSE(region_from_data(d.data(), 31, &back));
  std::vector<uint8_t> bad = d;
  bad[8] = 3;  // one rectangle more than the block holds
  EXPECT_FALSE(region_from_data(bad.data(), bad.size(), &back));
  bad = d;
  bad[4] = 2;
  EXPECT_FALSE(region_from_data(bad.data(), bad.size(), &back));
}

}  // namespace
}  // namespace plat::raster
