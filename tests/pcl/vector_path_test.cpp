// HP-GL/2 paths of the PCL core: the encoded polyline form of coordinates, pen moves, and GDI
// paths sent as strokes (relative runs, curves, closed figures) or polygons (subpolygons, the
// polygon mode frame), checked by their exact bytes.
#include "vector_fixture.h"

namespace {

using vectortest::PE;
using vectortest::VectorTest;

TEST(EncodePE, CoordinatesTakeTheirDigits) {
  struct Case {
    LONG v;
    std::vector<int> bytes;
  };
  const Case cases[] = {
      {0, {191}},
      {1, {193}},
      {-1, {194}},
      {31, {253}},         // z = 62: one digit
      {32, {63, 192}},     // z = 64: 0 + 63, then 1 + 191
      {64, {63, 193}},     // z = 128
      {-32, {64, 192}},    // z = 65: 1 + 63, then 1 + 191
      {1000, {(2000 % 64) + 63, (2000 / 64 % 64) + 191}},
      {-100000, {(200001 % 64) + 63, (200001 / 64 % 64) + 63, (200001 / 4096) + 191}},
  };
  for (const Case &c : cases) {
    BYTE out[8];
    const DWORD n = pdlEncodeCoordinate(out, c.v);
    std::vector<int> got(out, out + n);
    EXPECT_EQ(got, c.bytes) << c.v;
  }
}

TEST_F(VectorTest, APointEncodesAsBaseSixtyFourDigits) {
  pdlEncodePE(pdev_, POINTL{-1, 64});
  const std::string expected = {static_cast<char>(194), static_cast<char>(63), static_cast<char>(193)};
  EXPECT_EQ(Hpgl(), expected);
  ASSERT_EQ(vectortest::Chunks().size(), 1u);
  EXPECT_EQ(vectortest::Chunks()[0].language, LANG_HPGL2);
}

TEST_F(VectorTest, AbsoluteMovesAreSentOnlyWhenThePenIsElsewhere) {
  pdlMovePen(pdev_, PEN_MOVE_ABSOLUTE, POINTL{10, 20});
  pdlMovePen(pdev_, PEN_MOVE_ABSOLUTE, POINTL{10, 20});
  EXPECT_EQ(Hpgl(), "PE=<" + PE(10, 20) + ";");
  Clear();
  pdlForcePenMove(pdev_);
  pdlMovePen(pdev_, PEN_MOVE_ABSOLUTE, POINTL{10, 20});
  EXPECT_EQ(Hpgl(), "PE=<" + PE(10, 20) + ";");
  Clear();
  pdlMovePen(pdev_, PEN_MOVE_RELATIVE, POINTL{0, 0});
  pdlMovePen(pdev_, PEN_MOVE_RELATIVE, POINTL{-5, 3});
  EXPECT_EQ(Hpgl(), "PE<" + PE(-5, 3) + ";");
  EXPECT_EQ(pdev_->chan.ptPen.x, 5);
  EXPECT_EQ(pdev_->chan.ptPen.y, 23);
  // A reset forgets where the pen is.
  pdlResetGraphicsState(pdev_);
  Clear();
  pdlMovePen(pdev_, PEN_MOVE_ABSOLUTE, POINTL{5, 23});
  EXPECT_EQ(Hpgl(), "PE=<" + PE(5, 23) + ";");
}

TEST_F(VectorTest, AStrokeIsAnAbsoluteMoveAndOneRelativeRun) {
  PATHOBJ *p = Polyline({{100, 200}, {150, 200}, {150, 200}, {150, 260}});
  ASSERT_TRUE(pdlSendPath(pdev_, p, TRUE, nullptr));
  // The repeated point's zero delta is left out.
  EXPECT_EQ(Hpgl(), "PE=<" + PE(100, 200) + ";PE" + PE(50, 0) + PE(0, 60) + ";");
  EXPECT_TRUE(pdev_->chan.fPenSet);
  EXPECT_EQ(pdev_->chan.ptPen.x, 150);
  EXPECT_EQ(pdev_->chan.ptPen.y, 260);
}

TEST_F(VectorTest, AZeroLengthLineKeepsItsLastDelta) {
  PATHOBJ *p = Polyline({{7, 7}, {7, 7}});
  ASSERT_TRUE(pdlSendPath(pdev_, p, TRUE, nullptr));
  EXPECT_EQ(Hpgl(), "PE=<" + PE(7, 7) + ";PE" + PE(0, 0) + ";");
}

TEST_F(VectorTest, AClosedFigureStrokesBackToItsStart) {
  PATHOBJ *p = Rectangle(10, 10, 30, 40);
  ASSERT_TRUE(pdlSendPath(pdev_, p, TRUE, nullptr));
  EXPECT_EQ(Hpgl(), "PE=<" + PE(10, 10) + ";PE" + PE(20, 0) + PE(0, 30) + PE(-20, 0) + PE(0, -30) + ";");
}

TEST_F(VectorTest, AnOffsetMovesTheAbsolutePointsOnly) {
  PATHOBJ *p = Polyline({{1, 2}, {4, 6}});
  const POINTL offset{100, 1000};
  ASSERT_TRUE(pdlSendPath(pdev_, p, TRUE, &offset));
  EXPECT_EQ(Hpgl(), "PE=<" + PE(101, 1002) + ";PE" + PE(3, 4) + ";");
}

TEST_F(VectorTest, FractionalPointsRoundDown) {
  PATHOBJ *p = EngCreatePath();
  paths_.push_back(p);
  PATHOBJ_bMoveTo(p, POINTFIX{10 * 16 + 15, -3 * 16 + 1});  // 10.94, -2.94
  POINTFIX to{-1, 8};                                        // -0.06, 0.5
  PATHOBJ_bPolyLineTo(p, &to, 1);
  ASSERT_TRUE(pdlSendPath(pdev_, p, TRUE, nullptr));
  EXPECT_EQ(Hpgl(), "PE=<" + PE(10, -3) + ";PE" + PE(-11, 3) + ";");
}

TEST_F(VectorTest, CurvesGoOutAsAbsoluteBeziersAfterOnePenDown) {
  PATHOBJ *p = EngCreatePath();
  paths_.push_back(p);
  PATHOBJ_bMoveTo(p, Fx(0, 0));
  POINTFIX curves[6] = {Fx(10, 0), Fx(20, 10), Fx(20, 20), Fx(20, 30), Fx(10, 40), Fx(0, 40)};
  PATHOBJ_bPolyBezierTo(p, curves, 6);
  POINTFIX line = Fx(0, 0);
  PATHOBJ_bPolyLineTo(p, &line, 1);
  ASSERT_TRUE(pdlSendPath(pdev_, p, TRUE, nullptr));
  EXPECT_EQ(Hpgl(), "PE=<" + PE(0, 0) + ";PDBZ10,0,20,10,20,20BZ20,30,10,40,0,40PE" + PE(0, -40) + ";");
  EXPECT_EQ(pdev_->chan.ptPen.y, 0);
}

TEST_F(VectorTest, APolygonFramesEachSubpath) {
  PATHOBJ *p = Rectangle(0, 0, 10, 10);
  PATHOBJ_bMoveTo(p, Fx(2, 2));
  POINTFIX tri[2] = {Fx(5, 2), Fx(2, 5)};
  PATHOBJ_bPolyLineTo(p, tri, 2);
  PATHOBJ_bCloseFigure(p);
  ASSERT_TRUE(pdlSendPath(pdev_, p, FALSE, nullptr));
  // Polygons close by themselves: no closing deltas.
  EXPECT_EQ(Hpgl(), "PE=<" + PE(0, 0) + ";PMPE" + PE(10, 0) + PE(0, 10) + PE(-10, 0) + ";PM1PE=<" + PE(2, 2) +
                        ";PE" + PE(3, 0) + PE(-3, 3) + ";PM2");
  EXPECT_FALSE(pdev_->chan.fPenSet);
}

TEST_F(VectorTest, AnEmptyPathSendsNothing) {
  PATHOBJ *p = Polyline({});
  BOOL drew = TRUE;
  ASSERT_TRUE(pdlSendPathEx(pdev_, p, FALSE, nullptr, &drew));
  EXPECT_FALSE(drew);
  EXPECT_EQ(All(), "");
}

// A path whose curve batch holds broken curves (as a foreign PATHOBJ may): it cannot be
// sent; a polygon begun is still ended, so the printer leaves polygon mode.
TEST_F(VectorTest, ACurveBatchOfBrokenCurvesFails) {
  POINTFIX pts[3] = {Fx(0, 0), Fx(1, 1), Fx(2, 2)};
  PATHDATA batch{PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_BEZIERS, 3, pts};
  PATHOBJ *p = plattest::CreateBatchPath(&batch, 1);
  ASSERT_NE(p, nullptr);
  paths_.push_back(p);
  EXPECT_FALSE(pdlCheckPath(p));
  SetLastError(0);
  EXPECT_FALSE(pdlSendPath(pdev_, p, FALSE, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(Hpgl(), "PE=<" + PE(0, 0) + ";PMPM2");
  // Whole curves after the start point pass.
  POINTFIX good[4] = {Fx(0, 0), Fx(1, 1), Fx(2, 2), Fx(3, 3)};
  PATHDATA ok{PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_BEZIERS, 4, good};
  PATHOBJ *q = plattest::CreateBatchPath(&ok, 1);
  paths_.push_back(q);
  EXPECT_TRUE(pdlCheckPath(q));
}

}  // namespace
