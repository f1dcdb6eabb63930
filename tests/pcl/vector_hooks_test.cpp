// The PCL core's path hooks in vector render mode: strokes, fills, stroke-and-fill and paint
// as HP-GL/2 with their state commands, clipping by input windows (trivial, one rectangle,
// merged complex clips, clips that hide the drawing), rectangle fills in HP-GL/2 and in PCL,
// filled and edged paths, outline mode, and the refusals that leave the drawing to GDI.
#include "hooks.h"
#include "vector_fixture.h"

namespace {

using vectortest::PE;
using vectortest::SolidBrush;
using vectortest::VectorTest;

const std::string kEsc = "\x1b";
constexpr MIX kCopyPen = R2_COPYPEN | (R2_COPYPEN << 8);

size_t Occurrences(const std::string &s, const std::string &what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

LINEATTRS CosmeticPen() {
  LINEATTRS la{};
  la.elWidth.l = 1;
  return la;
}

class HookTest : public VectorTest {
 protected:
  BOOL Stroke(PATHOBJ *p, CLIPOBJ *c = nullptr, LINEATTRS *la = nullptr, XFORMOBJ *x = nullptr) {
    LINEATTRS pen = CosmeticPen();
    return pdlStrokePath(&so_, p, c, x, &black_, nullptr, la ? la : &pen, kCopyPen);
  }
  BOOL Fill(PATHOBJ *p, CLIPOBJ *c = nullptr, BRUSHOBJ *b = nullptr, FLONG mode = FP_ALTERNATEMODE) {
    return pdlFillPath(&so_, p, c, b ? b : &black_, nullptr, kCopyPen, mode);
  }
  BRUSHOBJ black_ = SolidBrush(0x000000);
  BRUSHOBJ white_ = SolidBrush(0xFFFFFF);
};

const std::string kLine = "PE=<" + PE(100, 100) + ";PE" + PE(100, 0) + ";";

TEST_F(HookTest, ALineIsItsStateThenOneRelativeRun) {
  PATHOBJ *p = Polyline({{100, 100}, {200, 100}});
  ASSERT_TRUE(Stroke(p));
  EXPECT_EQ(Pcl(), kEsc + "*l240O");
  EXPECT_EQ(Hpgl(), "PW0.043SV0PP1" + kLine);
  EXPECT_EQ(State().fObjectOpen | State().fRopThisObject, 0);
  // The same line again: only the path.
  Clear();
  ASSERT_TRUE(Stroke(p));
  EXPECT_EQ(All(), kLine);
}

TEST_F(HookTest, AFillIsItsPolygonThenTheFill) {
  PATHOBJ *p = Rectangle(10, 20, 30, 40);
  ASSERT_TRUE(Fill(p));
  const std::string polygon = "PE=<" + PE(10, 20) + ";PMPE" + PE(20, 0) + PE(0, 20) + PE(-20, 0) + ";PM2";
  EXPECT_EQ(Hpgl(), "FT1PP1" + polygon + "FP");
  Clear();
  ASSERT_TRUE(Fill(p, nullptr, &white_, FP_WINDINGMODE));
  EXPECT_EQ(Hpgl(), "FT10,0" + polygon + "FP1");
}

TEST_F(HookTest, AFillWithoutABrushIsWhiteOrBlackUnderRopZero) {
  PATHOBJ *p = Rectangle(0, 0, 5, 5);
  ASSERT_TRUE(pdlFillPath(&so_, p, nullptr, nullptr, nullptr, kCopyPen, FP_ALTERNATEMODE));
  EXPECT_NE(Hpgl().find("FT10,0"), std::string::npos);
  Clear();
  ASSERT_TRUE(pdlFillPath(&so_, p, nullptr, nullptr, nullptr, R2_BLACK | (R2_BLACK << 8), FP_ALTERNATEMODE));
  EXPECT_EQ(Hpgl().find("MC1,0FT1"), 0u);
}

TEST_F(HookTest, AClipThatMissesThePathDrawsNothingAndSucceeds) {
  PATHOBJ *p = Polyline({{100, 100}, {200, 100}});
  ASSERT_TRUE(Stroke(p, RectClip(RECTL{500, 500, 600, 600})));
  ASSERT_TRUE(Fill(Rectangle(10, 10, 20, 20), RectClip(RECTL{500, 500, 600, 600})));
  ASSERT_TRUE(Fill(Rectangle(10, 10, 20, 20), RegionClip({{500, 500, 600, 600}, {700, 700, 800, 800}})));
  EXPECT_EQ(All(), "");
}

TEST_F(HookTest, ARectangleClipIsOneInputWindow) {
  PATHOBJ *p = Polyline({{100, 100}, {200, 100}});
  ASSERT_TRUE(Stroke(p, RectClip(RECTL{150, 50, 400, 300})));
  EXPECT_EQ(Hpgl(), "PW0.043SV0PP1IW150,50,400,300" + kLine);
  // An unclipped drawing afterwards clears the window.
  Clear();
  ASSERT_TRUE(Stroke(p));
  EXPECT_EQ(Hpgl(), "IW" + kLine);
}

TEST_F(HookTest, VerticallyAdjacentRectanglesOfEqualEdgesDrawOnce) {
  // An L: two rectangles one above the other with the same edges, and one to the side.
  CLIPOBJ *c = RegionClip({{0, 0, 100, 50}, {0, 50, 100, 100}, {200, 50, 300, 100}});
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->iDComplexity, DC_COMPLEX);
  PATHOBJ *left = Polyline({{10, 10}, {90, 90}});
  ASSERT_TRUE(Stroke(left, c));
  EXPECT_EQ(Occurrences(Hpgl(), "IW"), 1u);
  EXPECT_NE(Hpgl().find("IW0,0,100,100PE=<"), std::string::npos) << Hpgl();
  EXPECT_EQ(Occurrences(Hpgl(), "PE=<"), 1u);
  // A path across both columns: each visible window repeats the stroke (the first window is
  // still set from the line before).
  Clear();
  PATHOBJ *across = Polyline({{10, 80}, {250, 80}});
  ASSERT_TRUE(Stroke(across, c));
  EXPECT_EQ(Occurrences(Hpgl(), "IW"), 1u);
  EXPECT_EQ(Occurrences(Hpgl(), "PE=<"), 2u);
  EXPECT_NE(Hpgl().find("IW200,50,300,100"), std::string::npos);
  // A fill defines its polygon once and fills it in each window.
  Clear();
  ASSERT_TRUE(Fill(Rectangle(10, 60, 250, 90), c));
  EXPECT_EQ(Occurrences(Hpgl(), "PM2"), 1u);
  EXPECT_EQ(Occurrences(Hpgl(), "FP"), 2u);
}

TEST_F(HookTest, ScanLineClipsMergeIntoOneWindow) {
  std::vector<RECTL> lines;
  for (LONG y = 0; y < 40; ++y) lines.push_back(RECTL{10, y, 60, y + 1});
  lines.push_back(RECTL{100, 0, 110, 40});  // keeps the region complex
  CLIPOBJ *c = RegionClip(lines);
  ASSERT_EQ(c->iDComplexity, DC_COMPLEX);
  ASSERT_TRUE(Fill(Rectangle(0, 0, 50, 50), c));
  EXPECT_EQ(Occurrences(Hpgl(), "IW"), 1u) << Hpgl();
  EXPECT_NE(Hpgl().find("IW10,0,60,40"), std::string::npos);
}

TEST_F(HookTest, RasterModeRefusesEveryHook) {
  pdev_->iRenderMode = RENDER_RASTER;
  PATHOBJ *p = Rectangle(0, 0, 10, 10);
  LINEATTRS la = CosmeticPen();
  CLIPOBJ *c = RectClip(RECTL{0, 0, 10, 10});
  SetLastError(0);
  EXPECT_FALSE(pdlStrokePath(&so_, p, nullptr, nullptr, &black_, nullptr, &la, kCopyPen));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(pdlFillPath(&so_, p, nullptr, &black_, nullptr, kCopyPen, FP_ALTERNATEMODE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(pdlStrokeAndFillPath(&so_, p, nullptr, nullptr, &black_, &la, &black_, nullptr, kCopyPen,
                                    FP_ALTERNATEMODE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(pdlPaint(&so_, c, &black_, nullptr, kCopyPen));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(All(), "");
  // A surface that is not the driver's.
  SURFOBJ other{};
  EXPECT_FALSE(pdlFillPath(&other, p, nullptr, &black_, nullptr, kCopyPen, FP_ALTERNATEMODE));
  EXPECT_FALSE(pdlFillPath(nullptr, p, nullptr, &black_, nullptr, kCopyPen, FP_ALTERNATEMODE));
}

TEST_F(HookTest, CallsThatCannotBeDrawnFailBeforeSendingAnything) {
  // A curve batch of broken curves.
  POINTFIX pts[3] = {Fx(0, 0), Fx(1, 1), Fx(2, 2)};
  PATHDATA batch{PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_BEZIERS, 3, pts};
  PATHOBJ *broken = plattest::CreateBatchPath(&batch, 1);
  paths_.push_back(broken);
  SetLastError(0);
  EXPECT_FALSE(Stroke(broken));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(Fill(broken));
  // A geometric pen under a transform that stretches one axis.
  XFORMOBJ *stretch = plattest::CreateXform(1, 0, 0, 3);
  LINEATTRS wide{};
  wide.fl = LA_GEOMETRIC;
  wide.elWidth.e = 10;
  EXPECT_FALSE(Stroke(Polyline({{0, 0}, {5, 5}}), nullptr, &wide, stretch));
  // A pattern brush the engine could not realize.
  BRUSHOBJ unrealized{};
  unrealized.iSolidColor = 0xFFFFFFFF;
  PATHOBJ *p = Rectangle(0, 0, 9, 9);
  EXPECT_FALSE(Fill(p, nullptr, &unrealized));
  EXPECT_EQ(Hpgl().find("PE"), std::string::npos);
  EXPECT_EQ(State().fObjectOpen | State().fRopThisObject, 0);
  // The same transform with a cosmetic pen is fine.
  Clear();
  EXPECT_TRUE(Stroke(Polyline({{0, 0}, {5, 5}}), nullptr, nullptr, stretch));
  plattest::DeleteXform(stretch);
}

TEST_F(HookTest, AnEmptyPathDefinesNoPolygonAndFillsNothing) {
  ASSERT_TRUE(Fill(Polyline({})));
  EXPECT_EQ(Hpgl().find("FP"), std::string::npos);
  EXPECT_EQ(Hpgl().find("PM"), std::string::npos);
}

TEST_F(HookTest, StrokeAndFillFillsThenEdgesTheOnePolygon) {
  PATHOBJ *p = Rectangle(0, 0, 10, 10);
  LINEATTRS la = CosmeticPen();
  BRUSHOBJ gray = SolidBrush(0x808080);
  ASSERT_TRUE(pdlStrokeAndFillPath(&so_, p, RectClip(RECTL{0, 0, 5, 5}), nullptr, &black_, &la, &white_, nullptr,
                                   kCopyPen, FP_WINDINGMODE));
  EXPECT_EQ(Hpgl().substr(0, 17), "PW0.043FT10,0SV0P");
  EXPECT_NE(Hpgl().find("IW0,0,5,5FP1EP"), std::string::npos) << Hpgl();
  Clear();
  ASSERT_TRUE(pdlStrokeAndFillPath(&so_, p, nullptr, nullptr, &gray, &la, &black_, nullptr, kCopyPen,
                                   FP_ALTERNATEMODE));
  // The gray pen's pattern is downloaded before the polygon is defined.
  const std::string all = All();
  EXPECT_LT(all.find(kEsc + "*c"), all.find("PM"));
  EXPECT_EQ(all.substr(all.size() - 4), "FPEP");
  // Outline mode leaves it to a fill and a stroke of their own.
  pdev_->chan.iOutlineMode = 1;
  EXPECT_FALSE(pdlStrokeAndFillPath(&so_, p, nullptr, nullptr, &black_, &la, &black_, nullptr, kCopyPen,
                                    FP_ALTERNATEMODE));
}

TEST_F(HookTest, PaintFillsTheClipRegionByItsOutline) {
  CLIPOBJ *c = RegionClip({{0, 0, 10, 10}, {20, 0, 30, 10}});
  ASSERT_TRUE(pdlPaint(&so_, c, &black_, nullptr, kCopyPen));
  const std::string h = Hpgl();
  EXPECT_EQ(h.find("IW"), std::string::npos);  // the outline is the region: no window
  EXPECT_EQ(Occurrences(h, "PM1"), 1u);        // two subpolygons
  EXPECT_EQ(h.substr(h.size() - 5), "PM2FP");
  EXPECT_FALSE(pdlPaint(&so_, nullptr, &black_, nullptr, kCopyPen));
}

TEST_F(HookTest, OutlineModeStrokesFillsWithTheEscapesPenAndMix) {
  pdev_->chan.iOutlineMode = 10;
  pdev_->chan.iOutlinePenWidth = 72;  // a tenth of an inch: 60 dots
  pdev_->chan.abOutlineRop[0] = pdev_->chan.abOutlineRop[1] = R2_BLACK;
  ASSERT_TRUE(Fill(Rectangle(0, 0, 100, 100)));
  const std::string h = Hpgl();
  EXPECT_EQ(Pcl(), kEsc + "*l0O");
  EXPECT_EQ(h.find("LA1,4,2,4PW2.540SV0PP1PE=<"), 0u) << h;
  EXPECT_EQ(h.find("FP"), std::string::npos);
  // A stroke takes the escape's mix too; width 0 fills with the escape's mix.
  Clear();
  pdev_->chan.abOutlineRop[0] = pdev_->chan.abOutlineRop[1] = R2_WHITE;
  ASSERT_TRUE(Stroke(Polyline({{0, 0}, {9, 0}})));
  EXPECT_NE(Hpgl().find("MC1,255"), std::string::npos);
  Clear();
  pdev_->chan.iOutlinePenWidth = 0;
  pdev_->chan.abOutlineRop[0] = pdev_->chan.abOutlineRop[1] = R2_NOP;
  ASSERT_TRUE(Fill(Rectangle(0, 0, 100, 100)));
  EXPECT_NE(Hpgl().find("MC1,170"), std::string::npos);
  EXPECT_EQ(Hpgl().substr(Hpgl().size() - 2), "FP");
}

// ---- rectangles and edged paths for the other drawing code ---------------------------------------

TEST_F(HookTest, ARectangleInHpglIsAPenMoveAndRR) {
  pdev_->iLanguage = LANG_HPGL2;
  const RECTL r{10, 20, 110, 70};
  ASSERT_TRUE(pdlFillRectangle(pdev_, &r, &black_, 240, nullptr));
  EXPECT_EQ(All(), "MC1,240FT1SV0PP1PE=<" + PE(10, 20) + ";RR100,50");
  EXPECT_FALSE(pdev_->chan.fPenSet);
  EXPECT_EQ(State().fObjectOpen | State().fRopThisObject, 0);
  // Clipped by two windows: the rectangle repeats in each.
  Clear();
  CLIPOBJ *c = RegionClip({{0, 0, 50, 30}, {60, 40, 200, 200}});
  ASSERT_TRUE(pdlFillRectangle(pdev_, &r, &black_, 240, c));
  EXPECT_EQ(Hpgl(), "PE=<" + PE(10, 20) + ";IW0,0,50,30RR100,50IW60,40,200,200RR100,50");
  // An empty rectangle draws nothing.
  Clear();
  const RECTL empty{5, 5, 5, 50};
  ASSERT_TRUE(pdlFillRectangle(pdev_, &empty, &black_, 240, nullptr));
  EXPECT_EQ(All(), "");
}

TEST_F(HookTest, ARectangleStartsAtItsBottomWhenTheModelSaysSo) {
  pdev_->iLanguage = LANG_HPGL2;
  pdev_->dwModelFlags |= 0x800;
  const RECTL r{10, 20, 110, 70};
  ASSERT_TRUE(pdlFillRectangle(pdev_, &r, &black_, 240, nullptr));
  EXPECT_NE(All().find("PE=<" + PE(10, 70) + ";RR100,-50"), std::string::npos);
}

TEST_F(HookTest, ARectangleOutsideHpglWithoutAClipIsAPclRectangle) {
  const RECTL r{10, 20, 110, 70};
  ASSERT_TRUE(pdlFillRectangle(pdev_, &r, &black_, 240, nullptr));
  EXPECT_EQ(Hpgl(), "");
  const std::string pcl = Pcl();
  EXPECT_EQ(pcl.find(kEsc + "*l240O"), 0u);
  EXPECT_NE(pcl.find(kEsc + "*c100a50b0P"), std::string::npos) << pcl;
  // A clip takes it to HP-GL/2, where the window can cut it.
  Clear();
  ASSERT_TRUE(pdlFillRectangle(pdev_, &r, &black_, 240, RectClip(RECTL{0, 0, 50, 50})));
  EXPECT_NE(Hpgl().find("IW0,0,50,50RR100,50"), std::string::npos) << Hpgl();
}

TEST_F(HookTest, AFilledAndEdgedPathMovesByItsOffset) {
  PATHOBJ *p = Rectangle(0, 0, 4, 4);
  const POINTL offset{1000, 2000};
  LINEATTRS la = CosmeticPen();
  ASSERT_TRUE(pdlFillAndEdgePath(pdev_, 240, p, nullptr, nullptr, &black_, &la, &offset));
  const std::string h = Hpgl();
  EXPECT_NE(h.find("PE=<" + PE(1000, 2000) + ";PM"), std::string::npos);
  EXPECT_EQ(h.substr(h.size() - 8), "PM2FP1EP");
  EXPECT_NE(h.find("SV0"), std::string::npos);
  Clear();
  ASSERT_TRUE(pdlFillAndEdgePath(pdev_, 240, p, nullptr, nullptr, &black_, nullptr, &offset));
  EXPECT_EQ(Hpgl().substr(Hpgl().size() - 6), "PM2FP1");
  // Clipped away at its offset: nothing.
  Clear();
  ASSERT_TRUE(pdlFillAndEdgePath(pdev_, 240, p, RectClip(RECTL{0, 0, 100, 100}), nullptr, &black_, nullptr, &offset));
  EXPECT_EQ(All(), "");
}

}  // namespace
