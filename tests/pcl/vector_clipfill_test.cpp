// The clipped polygon fill of the PCL core's vector graphics: unclipped polygons sent as they
// are, crossings with a clip edge rounded to the nearest dot and the outline following the
// edge, merging of stacked clip rectangles, subpolygons of bounded length, curves left to the
// ordinary fill, pieces of neighbouring rectangles joined into one outline, clips that hide
// everything, and the join store running out. Where no exact bytes are known the output is
// decoded back into its subpolygons and its filled dots compared with what should be filled.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "hooks.h"
#include "hpgl_polygon_decode.h"
#include "pool.h"
#include "surface.h"
#include "vector_clipfill.h"
#include "vector_fixture.h"

namespace {

using vectortest::PE;
using vectortest::SolidBrush;
using vectortest::VectorTest;

constexpr MIX kCopyPen = R2_COPYPEN | (R2_COPYPEN << 8);

using clipfilltest::Decode;
using clipfilltest::Decoded;
using clipfilltest::ExpectFilled;
using clipfilltest::In;

// ---- The fixture: a device context set up for the clipped fill, as its surface sets it up. ----

class ClipFillTest : public VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    ASSERT_NE(pdev_, nullptr);
    pdev_->defer.fClippedPolygonFill = 1;
    pdev_->defer.pPolygonBuffer = static_cast<BYTE *>(pdlPoolAlloc(pdev_->pPool, DEFER_BUFFER_SIZE));
    ASSERT_NE(pdev_->defer.pPolygonBuffer, nullptr);
    pdev_->defer.cbPolygonCapacity = DEFER_BUFFER_SIZE;
    pdev_->defer.cbPolygonLength = 0;
  }
  BOOL Fill(PATHOBJ *p, CLIPOBJ *c = nullptr, FLONG mode = FP_ALTERNATEMODE) {
    return pdlFillPath(&so_, p, c, &black_, nullptr, kCopyPen, mode);
  }
  // A figure through `pts` with one closing point, built from many points of one batch.
  PATHOBJ *Figure(const std::vector<POINTL> &pts) { return Polyline(pts, true); }

  BRUSHOBJ black_ = SolidBrush(0x000000);
};

// The polygon of `pts` as the fill sends it unclipped: the move, polygon mode, the deltas
// (the last one back to the start), the fill.
std::string Unclipped(const std::vector<POINTL> &pts, const char *fill) {
  std::string s = "PE=<" + PE(pts[0].x, pts[0].y) + ";PMPE";
  for (size_t k = 1; k <= pts.size(); ++k) {
    const POINTL a = pts[k - 1], b = pts[k % pts.size()];
    s += PE(b.x - a.x, b.y - a.y);
  }
  return s + ";PM2" + fill;
}

TEST_F(ClipFillTest, ATriangleInsideItsClipIsSentUnclipped) {
  const std::vector<POINTL> tri{{100, 100}, {300, 120}, {180, 260}};
  struct Case {
    const char *name;
    CLIPOBJ *clip;
    FLONG mode;
    const char *fill;
  } cases[] = {
      {"no clip", nullptr, FP_ALTERNATEMODE, "FP"},
      {"one rectangle holding it", RectClip(RECTL{50, 50, 400, 400}), FP_ALTERNATEMODE, "FP"},
      {"exactly its bounds", RectClip(RECTL{100, 100, 300, 260}), FP_WINDINGMODE, "FP1"},
      {"a complex clip whose one merged rectangle holds it",
       RegionClip({{50, 50, 400, 200}, {50, 200, 401, 400}}), FP_WINDINGMODE, "FP1"},
  };
  bool first = true;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    ASSERT_TRUE(Fill(Polyline(tri, false), c.clip, c.mode));
    // The state commands of the first fill, then only the polygon.
    EXPECT_EQ(Hpgl(), (first ? std::string("FT1PP1") : std::string()) + Unclipped(tri, c.fill));
    EXPECT_EQ(Hpgl().find("IW"), std::string::npos);
    first = false;
  }
  EXPECT_EQ(pdev_->chan.fPenSet, 0);
  EXPECT_EQ(State().fRopThisObject, 0);
}

TEST_F(ClipFillTest, ASquareCrossingTheLeftEdgeIsCutAtRoundedCrossingsAlongTheEdge) {
  // A tilted square; the left edge x = 7 cuts C-D at y 32.33 (rounded to 32) and D-A at y 9.
  PATHOBJ *p = Figure({{10, 0}, {40, 10}, {30, 40}, {0, 30}});
  ASSERT_TRUE(Fill(p, RectClip(RECTL{7, -100, 1000, 1000})));
  const std::string polygon = "PE=<" + PE(10, 0) + ";PMPE" + PE(30, 10) + PE(-10, 30) + PE(-23, -8) +
                              PE(0, -23) + PE(3, -9) + ";PM2FP";
  EXPECT_EQ(Hpgl(), "FT1PP1" + polygon);
}

TEST_F(ClipFillTest, CrossingsRoundToTheNearestDotOnEveryEdge) {
  // The same square cut by each edge in turn: each crossing lies on the edge, within half a
  // dot of the exact crossing.
  const std::vector<POINTL> sq{{10, 0}, {40, 10}, {30, 40}, {0, 30}};
  const RECTL clips[] = {{7, -100, 1000, 1000}, {-100, 7, 1000, 1000}, {-100, -100, 33, 1000}, {-100, -100, 1000, 33}};
  for (const RECTL &r : clips) {
    Clear();
    ASSERT_TRUE(Fill(Figure(sq), RectClip(r)));
    const Decoded d = Decode(Hpgl());
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.subpolygons.size(), 1u);
    for (const POINTL &pt : d.subpolygons[0]) {
      EXPECT_TRUE(pt.x >= r.left && pt.x <= r.right && pt.y >= r.top && pt.y <= r.bottom) << pt.x << "," << pt.y;
      if (pt.x == r.left || pt.x == r.right || pt.y == r.top || pt.y == r.bottom) {
        // On the clip edge: its distance from the square's boundary line is below half a dot
        // along the edge.
        bool near = false;
        for (size_t k = 0; k < sq.size(); ++k) {
          const POINTL a = sq[k], b = sq[(k + 1) % sq.size()];
          const bool vertical = pt.x == r.left || pt.x == r.right;
          if (vertical && a.x != b.x) {
            const double y = a.y + (pt.x - a.x) * double(b.y - a.y) / (b.x - a.x);
            const double t = double(pt.x - a.x) / (b.x - a.x);
            if (t >= 0 && t <= 1 && std::abs(y - pt.y) <= 0.5) near = true;
          } else if (!vertical && a.y != b.y) {
            const double x = a.x + (pt.y - a.y) * double(b.x - a.x) / (b.y - a.y);
            const double t = double(pt.y - a.y) / (b.y - a.y);
            if (t >= 0 && t <= 1 && std::abs(x - pt.x) <= 0.5) near = true;
          }
          if (sq[k].x == pt.x && sq[k].y == pt.y) near = true;
        }
        EXPECT_TRUE(near) << pt.x << "," << pt.y;
      }
    }
  }
}

TEST_F(ClipFillTest, FortyOneDotRowsOfEqualWidthBecomeOneRectangle) {
  // Right edges alternate by one dot, so the region keeps forty rows; merging takes them as
  // one rectangle of the first row's width.
  std::vector<RECTL> rows;
  for (LONG y = 0; y < 40; ++y) rows.push_back(RECTL{10, 100 + y, 210 + (y % 2), 101 + y});
  CLIPOBJ *c = RegionClip(rows);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->iDComplexity, DC_COMPLEX);
  RECTL out[CLIPFILL_BATCH];
  ASSERT_EQ(pdlGetMergedClipRects(c, 1, CLIPFILL_BATCH, out), 1u);
  EXPECT_EQ(out[0].left, 10);
  EXPECT_EQ(out[0].top, 100);
  EXPECT_EQ(out[0].right, 210);
  EXPECT_EQ(out[0].bottom, 140);
  EXPECT_EQ(pdlGetMergedClipRects(c, 2, CLIPFILL_BATCH, out), 0u);
  // A fill across it is clipped once: one outline, the rectangle itself.
  ASSERT_TRUE(Fill(Rectangle(0, 0, 300, 300), c));
  const Decoded d = Decode(Hpgl());
  ASSERT_EQ(d.subpolygons.size(), 1u);
  ExpectFilled(d, RECTL{0, 90, 220, 150}, [](LONG x, LONG y) { return In(RECTL{10, 100, 210, 140}, x, y); });
}

TEST_F(ClipFillTest, MergingLooksBackTenRectanglesAndBatchesFromAnIndex) {
  struct Case {
    LONG columns;
    ULONG merged;
  } cases[] = {{10, 10}, {11, 22}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.columns);
    // Two rows of separate columns; the second row's columns one dot wider.
    std::vector<RECTL> rects;
    for (LONG i = 0; i < k.columns; ++i) rects.push_back(RECTL{20 * i, 0, 20 * i + 10, 5});
    for (LONG i = 0; i < k.columns; ++i) rects.push_back(RECTL{20 * i, 5, 20 * i + 11, 9});
    CLIPOBJ *c = RegionClip(rects);
    RECTL all[64];
    ASSERT_EQ(pdlGetMergedClipRects(c, 1, 64, all), k.merged);
    if (k.merged == static_cast<ULONG>(k.columns)) {
      for (ULONG i = 0; i < k.merged; ++i) EXPECT_EQ(all[i].bottom, 9);
    } else {
      for (ULONG i = 0; i < k.merged; ++i) EXPECT_EQ(all[i].bottom, i < static_cast<ULONG>(k.columns) ? 5 : 9);
    }
    // From the third on, five at most: the same rectangles in the same order.
    RECTL some[5];
    ASSERT_EQ(pdlGetMergedClipRects(c, 3, 5, some), 5u);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(some[i].left, all[i + 2].left);
      EXPECT_EQ(some[i].top, all[i + 2].top);
      EXPECT_EQ(some[i].bottom, all[i + 2].bottom);
    }
    EXPECT_EQ(pdlGetMergedClipRects(c, k.merged + 1, 5, some), 0u);
  }
}

TEST_F(ClipFillTest, TwoThousandSegmentsGoInSubpolygonsOf1300Points) {
  std::vector<POINTL> pts;
  for (LONG i = 0; i <= 2000; ++i) pts.push_back(POINTL{i, (i % 2) ? 50 : 0});
  ASSERT_TRUE(Fill(Polyline(pts, false)));
  const Decoded d = Decode(Hpgl());
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.subpolygons.size(), 2u);
  EXPECT_EQ(d.subpolygons[0].size(), 1300u);
  // The second run starts where the first stopped and closes the figure back to its start.
  const std::string hpgl = Hpgl();
  EXPECT_NE(hpgl.find(";PM1PE=<" + PE(1299, 50) + ";PE"), std::string::npos);
  std::vector<POINTL> joined = d.subpolygons[0];
  joined.insert(joined.end(), d.subpolygons[1].begin() + 1, d.subpolygons[1].end());
  ASSERT_EQ(joined.size(), pts.size() + 1);
  for (size_t i = 0; i < pts.size(); ++i) {
    EXPECT_EQ(joined[i].x, pts[i].x);
    EXPECT_EQ(joined[i].y, pts[i].y);
  }
  EXPECT_EQ(joined.back().x, 0);
  EXPECT_EQ(joined.back().y, 0);
  EXPECT_EQ(hpgl.substr(hpgl.size() - 6), ";PM2FP");
}

TEST_F(ClipFillTest, APathWithCurvesTakesTheOrdinaryFill) {
  PATHOBJ *p = EngCreatePath();
  paths_.push_back(p);
  PATHOBJ_bMoveTo(p, Fx(10, 10));
  POINTFIX curve[3] = {Fx(20, 0), Fx(40, 0), Fx(50, 10)};
  PATHOBJ_bPolyBezierTo(p, curve, 3);
  POINTFIX line[1] = {Fx(30, 40)};
  PATHOBJ_bPolyLineTo(p, line, 1);
  PATHOBJ_bCloseFigure(p);
  EXPECT_FALSE(pdlFillPolygonClipped(pdev_, p, nullptr, FALSE, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(All(), "");
  ASSERT_TRUE(Fill(p));  // sends the state once
  Clear();
  ASSERT_TRUE(Fill(p, RectClip(RECTL{0, 0, 30, 30})));
  const std::string clippedAttempt = Hpgl();
  pdlSetInputWindow(pdev_, nullptr);
  Clear();
  ASSERT_TRUE(pdlSendPath(pdev_, p, FALSE, nullptr));
  const std::string polygon = Hpgl();
  EXPECT_NE(polygon.find("BZ"), std::string::npos);
  // The ordinary fill: the polygon with its curves, then "FP" inside the clip's input window.
  EXPECT_EQ(clippedAttempt, polygon + "IW0,0,30,30FP");
}

TEST_F(ClipFillTest, PiecesOfTwoStackedRectanglesAreJoinedIntoOneOutline) {
  // A narrow rectangle above a wide one: the polygon crosses their common border y = 50.
  const RECTL top{0, 0, 100, 50}, bottom{0, 50, 200, 100};
  CLIPOBJ *c = RegionClip({top, bottom});
  ASSERT_EQ(c->iDComplexity, DC_COMPLEX);
  const RECTL shape{20, 20, 150, 80};
  ASSERT_TRUE(Fill(Rectangle(shape.left, shape.top, shape.right, shape.bottom), c));
  const std::string hpgl = Hpgl();
  const Decoded d = Decode(hpgl);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.fill, "FP");
  ASSERT_EQ(d.subpolygons.size(), 1u) << "one outline";
  EXPECT_EQ(hpgl.find("PM1"), std::string::npos);
  // No edge runs along the common border inside the filled area.
  const auto &ring = d.subpolygons[0];
  for (size_t k = 0; k < ring.size(); ++k) {
    const POINTL a = ring[k], b = ring[(k + 1) % ring.size()];
    if (a.y == 50 && b.y == 50 && a.x != b.x) {
      EXPECT_GE(std::min(a.x, b.x), 100) << "seam edge " << a.x << " to " << b.x;
    }
  }
  ExpectFilled(d, RECTL{0, 0, 210, 110}, [&](LONG x, LONG y) {
    return In(shape, x, y) && (In(top, x, y) || In(bottom, x, y));
  });
  // The same under the winding rule.
  Clear();
  ASSERT_TRUE(Fill(Rectangle(shape.left, shape.top, shape.right, shape.bottom), c, FP_WINDINGMODE));
  EXPECT_EQ(Decode(Hpgl()).fill, "FP1");
  EXPECT_EQ(Decode(Hpgl()).subpolygons.size(), 1u);
}

TEST_F(ClipFillTest, AConcaveShapeOverManyRectanglesFillsExactlyTheVisibleDots) {
  // A region of four bands of different widths with a hole, and a U-shaped polygon: whatever
  // is joined or not, the filled dots are the visible part of the shape.
  const std::vector<RECTL> region{{0, 0, 60, 20}, {0, 20, 90, 35}, {0, 35, 40, 50}, {55, 35, 120, 50},
                                  {10, 50, 100, 70}};
  CLIPOBJ *c = RegionClip(region);
  const std::vector<POINTL> u{{5, 5}, {25, 5}, {25, 45}, {70, 45}, {70, 5}, {95, 5}, {95, 65}, {5, 65}};
  ASSERT_TRUE(Fill(Figure(u), c));
  const Decoded d = Decode(Hpgl());
  auto InU = [](LONG x, LONG y) {
    return In(RECTL{5, 5, 95, 65}, x, y) && !In(RECTL{25, 5, 70, 45}, x, y);
  };
  ExpectFilled(d, RECTL{0, 0, 130, 80}, [&](LONG x, LONG y) {
    bool visible = false;
    for (const RECTL &r : region) visible = visible || In(r, x, y);
    return visible && InU(x, y);
  });
}

TEST_F(ClipFillTest, AClipThatMissesEverythingDrawsNothing) {
  CLIPOBJ *clips[] = {RectClip(RECTL{500, 500, 600, 600}), RegionClip({{500, 500, 600, 600}, {700, 700, 800, 800}}),
                      RectClip(RECTL{40, 40, 40, 60})};
  for (CLIPOBJ *c : clips) {
    Clear();
    ASSERT_TRUE(Fill(Rectangle(10, 10, 50, 50), c));
    EXPECT_EQ(All(), "");
  }
  EXPECT_EQ(State().fRopThisObject, 0);
}

TEST_F(ClipFillTest, AnEmptyPathDrawsNothing) {
  ASSERT_TRUE(Fill(Polyline({})));
  EXPECT_EQ(All(), "");
}

TEST_F(ClipFillTest, ABrushWithoutItsRealizationFailsBeforeThePolygon) {
  BRUSHOBJ unrealized{};
  unrealized.iSolidColor = 0xFFFFFFFF;
  EXPECT_FALSE(pdlFillPath(&so_, Rectangle(0, 0, 10, 10), RectClip(RECTL{5, 0, 20, 20}), &unrealized, nullptr,
                           kCopyPen, FP_ALTERNATEMODE));
  EXPECT_EQ(Hpgl().find("PM"), std::string::npos);
}

TEST_F(ClipFillTest, AnExhaustedJoinStoreFallsBackWithoutFailing) {
  // A top edge of 3000 points, a bottom edge of 3000 / step points: together more edges than
  // the store holds. With the bottom edge at every third dot the kept upper piece goes out
  // unjoined; at every dot the lower piece alone is too long and goes out in two parts.
  struct Case {
    LONG step;
    size_t subpolygons;
  } cases[] = {{3, 2}, {1, 3}};
  const RECTL top{0, 0, 2000, 50}, bottom{0, 50, 3100, 100};
  CLIPOBJ *c = RegionClip({top, bottom});
  for (const Case &k : cases) {
    SCOPED_TRACE(k.step);
    std::vector<POINTL> pts;
    for (LONG x = 0; x <= 3000; ++x) pts.push_back(POINTL{x, 10});
    for (LONG x = 3000; x >= 0; x -= k.step) pts.push_back(POINTL{x, 80});
    Clear();
    const LONG blocks = pdlPoolBlockCount(pdev_->pPool);
    ASSERT_TRUE(Fill(Figure(pts), c));
    // The store went back to the pool.
    EXPECT_EQ(pdlPoolBlockCount(pdev_->pPool), blocks);
    const Decoded d = Decode(Hpgl());
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.subpolygons.size(), k.subpolygons);
    const RECTL shape{0, 10, 3000, 80};
    ExpectFilled(d, RECTL{0, 0, 3100, 100}, [&](LONG x, LONG y) {
      return In(shape, x, y) && (In(top, x, y) || In(bottom, x, y));
    });
  }
}

TEST_F(ClipFillTest, ThePointListGrowsAndDropsRepeatedPoints) {
  // Repeated points are stored once; a closed figure stores its first point again.
  PATHOBJ *p = Polyline({{1, 1}, {1, 1}, {5, 1}, {5, 1}, {5, 5}}, true);
  ASSERT_TRUE(pdlBuildPointList(pdev_, p, nullptr));
  DWORD n = 0;
  const LONG *w = pdlPointListWords(pdev_, &n);
  const std::vector<LONG> want{POINTLIST_SUBPATH, 1, 1, 5, 1, 5, 5, 1, 1, POINTLIST_END};
  ASSERT_EQ(std::vector<LONG>(w, w + n), want);
  const POINTLISTHEAD *h = pdlPointListHead(pdev_);
  EXPECT_EQ(h->xMin, 1);
  EXPECT_EQ(h->xMax, 5);
  // A path wholly at negative coordinates gets its own box, and the offset moves it.
  const POINTL offset{-100, -200};
  ASSERT_TRUE(pdlBuildPointList(pdev_, p, &offset));
  h = pdlPointListHead(pdev_);
  EXPECT_EQ(h->xMax, -95);
  EXPECT_EQ(h->yMax, -195);
  // Thousands of points grow the buffer beyond its first 1024 bytes.
  std::vector<POINTL> many;
  for (LONG i = 0; i < 5000; ++i) many.push_back(POINTL{i, i % 7});
  ASSERT_TRUE(pdlBuildPointList(pdev_, Polyline(many), nullptr));
  EXPECT_GT(pdev_->defer.cbPolygonCapacity, DEFER_BUFFER_SIZE);
  w = pdlPointListWords(pdev_, &n);
  ASSERT_EQ(n, 1u + 2u * 5000u + 1u);
  EXPECT_EQ(w[n - 3], 4999);
  EXPECT_EQ(w[n - 1], POINTLIST_END);
}

TEST_F(ClipFillTest, WithoutThePolygonBufferTheOrdinaryFillIsUsed) {
  pdlPoolFree(pdev_->pPool, pdev_->defer.pPolygonBuffer);
  pdev_->defer.pPolygonBuffer = nullptr;
  pdev_->defer.cbPolygonCapacity = 0;
  ASSERT_TRUE(Fill(Rectangle(10, 20, 30, 40)));
  EXPECT_EQ(Hpgl(), "FT1PP1PE=<" + PE(10, 20) + ";PMPE" + PE(20, 0) + PE(0, 20) + PE(-20, 0) + ";PM2FP");
  EXPECT_FALSE(pdlFillPolygonClipped(pdev_, Rectangle(10, 20, 30, 40), nullptr, FALSE, nullptr));
}

}  // namespace
