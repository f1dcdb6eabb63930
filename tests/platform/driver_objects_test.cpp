// The DDI objects a driver's path hooks work with, as the engine hands them: region clips
// enumerated in bands and given as outline paths (CLIPOBJ_ppoGetPath, EngDeletePath), path
// enumeration with its sub-path flags, transforms, and the test support that builds such
// objects for tests calling a driver's hooks directly.
#include <gtest/gtest.h>
#include <platform_test_ddi.h>
#include <windows.h>
#include <winddi.h>

#include <vector>

namespace {

// Restarts the enumeration on each call, so one clip can be listed repeatedly, and gathers all
// rounds into one list. A clip of three rectangles cannot fit the two-entry buffer and needs at
// least two rounds.
std::vector<RECTL> Enumerate(CLIPOBJ *c) {
  std::vector<RECTL> out;
  CLIPOBJ_cEnumStart(c, FALSE, CT_RECTANGLES, CD_ANY, 0);
  // Laid out as the engine writes it: a count, then the rectangles. The size passed to
  // CLIPOBJ_bEnum therefore includes the count.
  struct {
    ULONG c;
    RECTL arcl[2];  // a small buffer: several rounds
  } batch;
  BOOL more;
  // The call that returns FALSE can still deliver rectangles, so the batch is read before the
  // result is tested.
  do {
    more = CLIPOBJ_bEnum(c, sizeof batch, reinterpret_cast<ULONG *>(&batch));
    for (ULONG i = 0; i < batch.c; ++i) out.push_back(batch.arcl[i]);
  } while (more);
  return out;
}

struct Batch {
  FLONG flags;
  std::vector<POINTFIX> pts;
};

// Copies the points out of each batch, so the result stays usable after the path moves on or is
// deleted.
std::vector<Batch> Batches(PATHOBJ *p) {
  std::vector<Batch> out;
  PATHOBJ_vEnumStart(p);
  PATHDATA pd;
  BOOL more;
  do {
    more = PATHOBJ_bEnum(p, &pd);
    // A round without points adds no batch, which keeps the batch counts in the tests exact.
    if (pd.count) out.push_back(Batch{pd.flags, std::vector<POINTFIX>(pd.pptfx, pd.pptfx + pd.count)});
  } while (more);
  return out;
}

bool Equal(const RECTL &a, const RECTL &b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(RegionClip, ARegionOfSeveralRectanglesIsComplexAndEnumeratesInBands) {
  // The last two share the band from y 50 to 100 and come left to right within it. The bounds span
  // all three, 0 to 300 across, including the gap between them.
  const RECTL rects[] = {{0, 0, 100, 50}, {0, 50, 100, 100}, {200, 50, 300, 100}};
  CLIPOBJ *c = plattest::CreateRegionClip(rects, 3);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->iDComplexity, DC_COMPLEX);
  EXPECT_EQ(c->iMode, TC_RECTANGLES);
  EXPECT_TRUE(Equal(c->rclBounds, RECTL{0, 0, 300, 100}));
  const auto got = Enumerate(c);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_TRUE(Equal(got[0], RECTL{0, 0, 100, 50}));
  EXPECT_TRUE(Equal(got[1], RECTL{0, 50, 100, 100}));
  EXPECT_TRUE(Equal(got[2], RECTL{200, 50, 300, 100}));
  // Enumeration starts again as often as asked.
  EXPECT_EQ(Enumerate(c).size(), 3u);
  EngDeleteClip(c);
}

TEST(RegionClip, OneRectangleIsARectangleClipAndNothingIsNoClip) {
  const RECTL rects[] = {{0, 0, 10, 5}, {0, 5, 10, 10}};  // together one rectangle
  CLIPOBJ *c = plattest::CreateRegionClip(rects, 2);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->iDComplexity, DC_RECT);
  EXPECT_TRUE(Equal(c->rclBounds, RECTL{0, 0, 10, 10}));
  EngDeleteClip(c);
  // Left equals right, so it has no area despite its height of 4, and the result is null just as
  // for no rectangles.
  const RECTL empty{5, 5, 5, 9};
  EXPECT_EQ(plattest::CreateRegionClip(&empty, 1), nullptr);
  EXPECT_EQ(plattest::CreateRegionClip(nullptr, 0), nullptr);
}

TEST(RegionClip, ItsPathIsOneClosedFigurePerRectangleInFixedPoint) {
  const RECTL rects[] = {{0, 0, 10, 10}, {20, 0, 30, 10}};
  CLIPOBJ *c = plattest::CreateRegionClip(rects, 2);
  PATHOBJ *p = CLIPOBJ_ppoGetPath(c);
  ASSERT_NE(p, nullptr);
  const auto b = Batches(p);
  ASSERT_EQ(b.size(), 2u);
  for (const Batch &x : b) {
    // Each rectangle fits in one batch, which therefore both begins and ends its figure.
    // PD_CLOSEFIGURE implies the edge back to the start, hence four points and not five.
    EXPECT_EQ(x.flags, static_cast<FLONG>(PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE));
    EXPECT_EQ(x.pts.size(), 4u);
  }
  // POINTFIX carries four fraction bits, so a multiple of 16 is a whole pixel; x = 30 becomes 480.
  EXPECT_EQ(b[1].pts[0].x % 16, 0);
  RECTFX fx;
  PATHOBJ_vGetBounds(p, &fx);
  EXPECT_EQ(fx.xLeft, 0);
  EXPECT_EQ(fx.xRight, 30 * 16);
  EXPECT_EQ(fx.yBottom, 10 * 16);
  EngDeletePath(p);
  EngDeleteClip(c);
}

TEST(PathEnumeration, FiguresCarryTheirFlagsAndCurvesStayWhole) {
  PATHOBJ *p = EngCreatePath();
  PATHOBJ_bMoveTo(p, POINTFIX{0, 0});
  POINTFIX line[2] = {{160, 0}, {160, 160}};
  PATHOBJ_bPolyLineTo(p, line, 2);
  // One Bezier: two control points and an end point, starting from the current point (160, 160).
  POINTFIX curve[3] = {{100, 200}, {50, 200}, {0, 160}};
  PATHOBJ_bPolyBezierTo(p, curve, 3);
  PATHOBJ_bCloseFigure(p);
  EXPECT_TRUE(p->fl & PO_BEZIERS);
  const auto b = Batches(p);
  // PD_BEZIERS applies to a whole batch, so lines and curve are split. The first batch holds the
  // start point and two line ends; the second holds only the curve's three points and continues
  // from the last one before it.
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].flags, static_cast<FLONG>(PD_BEGINSUBPATH));
  EXPECT_EQ(b[0].pts.size(), 3u);
  EXPECT_EQ(b[1].flags, static_cast<FLONG>(PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE));
  EXPECT_EQ(b[1].pts.size(), 3u);
  EngDeletePath(p);
}

TEST(BatchPath, EnumeratesTheGivenBatchesVerbatimAndAgain) {
  // A curve that opens a figure needs its start point plus a multiple of three, so at least four
  // points; this batch has three.
  POINTFIX a[3] = {{0, 0}, {16, 16}, {32, 32}};
  POINTFIX z[2] = {{-16, 48}, {64, 0}};
  const PATHDATA in[2] = {{PD_BEGINSUBPATH | PD_BEZIERS, 3, a}, {PD_ENDSUBPATH, 2, z}};
  PATHOBJ *p = plattest::CreateBatchPath(in, 2);
  ASSERT_NE(p, nullptr);
  for (int round = 0; round < 2; ++round) {
    const auto b = Batches(p);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].flags, static_cast<FLONG>(PD_BEGINSUBPATH | PD_BEZIERS));  // a broken curve, as given
    EXPECT_EQ(b[0].pts.size(), 3u);
    EXPECT_EQ(b[1].pts[0].x, -16);
  }
  RECTFX fx;
  PATHOBJ_vGetBounds(p, &fx);
  // The extremes all come from the second batch, since the first reaches only 32, so the bounds
  // must cover every batch.
  EXPECT_EQ(fx.xLeft, -16);
  EXPECT_EQ(fx.xRight, 64);
  EXPECT_EQ(fx.yBottom, 48);
  EngDeletePath(p);
  // A deleted path enumerates nothing.
  PATHDATA pd;
  EXPECT_FALSE(PATHOBJ_bEnum(p, &pd));
  EXPECT_EQ(pd.count, 0u);
}

TEST(TestXform, AppliesItsLinearPartWithRounding) {
  XFORMOBJ *x = plattest::CreateXform(2, 0, 0, 3);
  ASSERT_NE(x, nullptr);
  XFORML m;
  EXPECT_EQ(XFORMOBJ_iGetXform(x, &m), static_cast<ULONG>(GX_SCALE));
  EXPECT_EQ(m.eM22, 3.0f);
  POINTL in[2] = {{0, 0}, {5, 7}}, out[2];
  ASSERT_TRUE(XFORMOBJ_bApplyXform(x, XF_LTOL, 2, in, out));
  // 5 * 2 = 10 across and 7 * 3 = 21 down.
  EXPECT_EQ(out[1].x, 10);
  EXPECT_EQ(out[1].y, 21);
  plattest::DeleteXform(x);
  EXPECT_EQ(XFORMOBJ_iGetXform(x, &m), 0xFFFFFFFFu);  // gone
  XFORMOBJ *r = plattest::CreateXform(0, 1, -1, 0);
  // The matrix pointer may be null when only the classification is wanted. Nonzero off-diagonal
  // terms rule out GX_SCALE.
  EXPECT_EQ(XFORMOBJ_iGetXform(r, nullptr), static_cast<ULONG>(GX_GENERAL));
  plattest::DeleteXform(r);
}

}  // namespace
