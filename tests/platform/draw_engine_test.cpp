// The engine services a driver calls directly: paths it builds (EngCreatePath and the
// PATHOBJ_* calls, enumerated in batches with their flags and bounds), clips it sets up
// (EngCreateClip), and the engine's own drawing onto bitmap surfaces (EngFillPath,
// EngStrokePath, EngLineTo, EngPaint, EngBitBlt, EngCopyBits, EngStretchBlt, EngGradientFill)
// with a driver's own solid BRUSHOBJ, checked pixel for pixel.
#include <gtest/gtest.h>
#include <machine_test.h>
#include <platform_test.h>
#include <windows.h>
#include <winddi.h>

#include <string>
#include <vector>

namespace {

class DrawEngineTest : public plattest::MachineTest {};

// A white 1-bpp engine bitmap and its picture ('#' = 0 bits, ink).
class Bitmap1 {
 public:
  Bitmap1(LONG w, LONG h) {
    h_ = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{w, h}, 0, BMF_1BPP, BMF_TOPDOWN, nullptr));
    so_ = EngLockSurface(h_);
    RECTL all{0, 0, w, h};
    EngEraseSurface(so_, &all, 0xFFFFFFFF);
  }
  ~Bitmap1() {
    EngUnlockSurface(so_);
    EngDeleteSurface(h_);
  }
  SURFOBJ *so() const { return so_; }
  std::string Picture() const {
    std::string s;
    for (LONG y = 0; y < so_->sizlBitmap.cy; ++y) {
      const BYTE *row = static_cast<const BYTE *>(so_->pvScan0) + y * so_->lDelta;
      for (LONG x = 0; x < so_->sizlBitmap.cx; ++x) s += (row[x / 8] >> (7 - x % 8)) & 1 ? '.' : '#';
      s += "\n";
    }
    return s;
  }

 private:
  HSURF h_;
  SURFOBJ *so_;
};

std::string Pic(std::initializer_list<const char *> rows) {
  std::string s;
  for (const char *r : rows) s += std::string(r) + "\n";
  return s;
}

POINTFIX Fx(LONG x, LONG y) { return POINTFIX{x * 16, y * 16}; }

TEST_F(DrawEngineTest, PathEnumerationGivesBatchesWithSubpathFlags) {
  PATHOBJ *po = EngCreatePath();
  ASSERT_NE(po, nullptr);
  ASSERT_TRUE(PATHOBJ_bMoveTo(po, Fx(0, 0)));
  POINTFIX lines[] = {Fx(10, 0), Fx(10, 10)};
  ASSERT_TRUE(PATHOBJ_bPolyLineTo(po, lines, 2));
  POINTFIX curve[] = {Fx(8, 14), Fx(2, 14), Fx(0, 10)};
  ASSERT_TRUE(PATHOBJ_bPolyBezierTo(po, curve, 3));
  EXPECT_FALSE(PATHOBJ_bPolyBezierTo(po, curve, 2));  // Béziers come in threes
  ASSERT_TRUE(PATHOBJ_bCloseFigure(po));
  ASSERT_TRUE(PATHOBJ_bMoveTo(po, Fx(20, 20)));
  POINTFIX line2[] = {Fx(30, 25)};
  ASSERT_TRUE(PATHOBJ_bPolyLineTo(po, line2, 1));
  EXPECT_EQ(po->fl & PO_BEZIERS, static_cast<FLONG>(PO_BEZIERS));
  EXPECT_EQ(po->cCurves, 5u);  // two lines, a curve, the closing line, one more line

  for (int round = 0; round < 2; ++round) {  // enumeration restarts
    PATHOBJ_vEnumStart(po);
    PATHDATA pd;
    ASSERT_TRUE(PATHOBJ_bEnum(po, &pd));
    EXPECT_EQ(pd.flags, static_cast<FLONG>(PD_BEGINSUBPATH));
    ASSERT_EQ(pd.count, 3u);
    EXPECT_EQ(pd.pptfx[2].y, 160);
    ASSERT_TRUE(PATHOBJ_bEnum(po, &pd));
    EXPECT_EQ(pd.flags, static_cast<FLONG>(PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE));
    EXPECT_EQ(pd.count, 3u);
    EXPECT_FALSE(PATHOBJ_bEnum(po, &pd));  // the last batch
    EXPECT_EQ(pd.flags, static_cast<FLONG>(PD_BEGINSUBPATH | PD_ENDSUBPATH));
    EXPECT_EQ(pd.count, 2u);
  }
  RECTFX b;
  PATHOBJ_vGetBounds(po, &b);
  EXPECT_EQ(b.xLeft, 0);
  EXPECT_EQ(b.yTop, 0);
  EXPECT_EQ(b.xRight, 30 * 16);
  EXPECT_EQ(b.yBottom, 25 * 16);
  EngDeletePath(po);
}

TEST_F(DrawEngineTest, FillPathWithADriversSolidBrush) {
  Bitmap1 bm(8, 5);
  PATHOBJ *po = EngCreatePath();
  PATHOBJ_bMoveTo(po, Fx(1, 1));
  POINTFIX pts[] = {Fx(6, 1), Fx(6, 4), Fx(1, 4)};
  PATHOBJ_bPolyLineTo(po, pts, 3);
  PATHOBJ_bCloseFigure(po);
  BRUSHOBJ black{};
  black.iSolidColor = 0;
  EXPECT_TRUE(EngFillPath(bm.so(), po, nullptr, &black, nullptr, R2_COPYPEN | (R2_COPYPEN << 8), FP_ALTERNATEMODE));
  EXPECT_EQ(bm.Picture(), Pic({"........", ".#####..", ".#####..", ".#####..", "........"}));
  // A pattern brush the engine did not make cannot be drawn.
  BRUSHOBJ pattern{};
  pattern.iSolidColor = 0xFFFFFFFF;
  EXPECT_FALSE(EngFillPath(bm.so(), po, nullptr, &pattern, nullptr, 0x0D0D, FP_ALTERNATEMODE));
  EngDeletePath(po);
}

TEST_F(DrawEngineTest, ClipsADriverSetsUp) {
  Bitmap1 bm(8, 3);
  CLIPOBJ *co = EngCreateClip();
  ASSERT_NE(co, nullptr);
  co->iDComplexity = DC_RECT;
  co->rclBounds = RECTL{2, 0, 5, 2};
  BRUSHOBJ black{};
  black.iSolidColor = 0;
  EXPECT_TRUE(EngPaint(bm.so(), co, &black, nullptr, 0x0D0D));
  EXPECT_EQ(bm.Picture(), Pic({"..###...", "..###...", "........"}));
  // Its enumeration gives the rectangle.
  struct {
    ULONG c;
    RECTL r[4];
  } e;
  EXPECT_EQ(CLIPOBJ_cEnumStart(co, TRUE, CT_RECTANGLES, CD_ANY, 0), 1u);
  EXPECT_FALSE(CLIPOBJ_bEnum(co, sizeof e, reinterpret_cast<ULONG *>(&e)));
  ASSERT_EQ(e.c, 1u);
  EXPECT_EQ(e.r[0].right, 5);
  PATHOBJ *outline = CLIPOBJ_ppoGetPath(co);
  ASSERT_NE(outline, nullptr);
  RECTFX b;
  PATHOBJ_vGetBounds(outline, &b);
  EXPECT_EQ(b.xLeft, 32);
  EXPECT_EQ(b.xRight, 80);
  EngDeletePath(outline);
  EngDeleteClip(co);
}

TEST_F(DrawEngineTest, StrokesCosmeticAndGeometric) {
  Bitmap1 bm(10, 6);
  BRUSHOBJ black{};
  black.iSolidColor = 0;
  EXPECT_TRUE(EngLineTo(bm.so(), nullptr, &black, 0, 0, 5, 0, nullptr, 0x0D0D));
  PATHOBJ *po = EngCreatePath();
  PATHOBJ_bMoveTo(po, Fx(2, 3));
  POINTFIX end[] = {Fx(8, 3)};
  PATHOBJ_bPolyLineTo(po, end, 1);
  LINEATTRS la{};
  la.fl = LA_GEOMETRIC;
  la.iEndCap = ENDCAP_BUTT;
  la.iJoin = JOIN_MITER;
  la.elWidth.e = 2.0f;
  la.eMiterLimit = 10.0f;
  EXPECT_TRUE(EngStrokePath(bm.so(), po, nullptr, nullptr, &black, nullptr, &la, 0x0D0D));
  EXPECT_EQ(bm.Picture(), Pic({"#####.....", "..........", "..######..", "..######..", "..........", ".........."}));
  EngDeletePath(po);
}

TEST_F(DrawEngineTest, BitBltCopyBitsAndStretch) {
  Bitmap1 src(4, 2), dst(8, 2);
  BRUSHOBJ black{};
  black.iSolidColor = 0;
  RECTL left{0, 0, 2, 2};
  EXPECT_TRUE(EngBitBlt(src.so(), nullptr, nullptr, nullptr, nullptr, &left, nullptr, nullptr, &black, nullptr, 0xF0F0));
  EXPECT_EQ(src.Picture(), Pic({"##..", "##.."}));
  RECTL to{1, 0, 5, 2};
  POINTL from{0, 0};
  EXPECT_TRUE(EngCopyBits(dst.so(), src.so(), nullptr, nullptr, &to, &from));
  EXPECT_EQ(dst.Picture(), Pic({".##.....", ".##....."}));
  RECTL inv{0, 0, 8, 1};
  EXPECT_TRUE(EngBitBlt(dst.so(), nullptr, nullptr, nullptr, nullptr, &inv, nullptr, nullptr, nullptr, nullptr, 0x5555));
  EXPECT_EQ(dst.Picture(), Pic({"#..#####", ".##....."}));
  // A mirrored stretch: left > right covers [right, left) from its right end.
  Bitmap1 wide(8, 2);
  RECTL mirrored{8, 0, 0, 2}, all{0, 0, 4, 2};
  EXPECT_TRUE(EngStretchBlt(wide.so(), src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &mirrored, &all, nullptr,
                            COLORONCOLOR));
  EXPECT_EQ(wide.Picture(), Pic({"....####", "....####"}));
}

TEST_F(DrawEngineTest, StretchFailsOnDemand) {
  Bitmap1 src(4, 2), dst(8, 4);
  RECTL d{0, 0, 8, 4}, s{0, 0, 4, 2};
  plattest::FailCall("EngStretchBlt", 0, 1, ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_FALSE(EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr, HALFTONE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_TRUE(EngStretchBlt(dst.so(), src.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr, HALFTONE));
}

TEST_F(DrawEngineTest, DeviceSurfacesHaveNoBitsToDrawOn) {
  HSURF dev = EngCreateDeviceSurface(nullptr, SIZEL{8, 8}, BMF_1BPP);
  SURFOBJ *so = EngLockSurface(dev);
  BRUSHOBJ black{};
  black.iSolidColor = 0;
  RECTL r{0, 0, 4, 4};
  EXPECT_FALSE(EngBitBlt(so, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, &black, nullptr, 0xF0F0));
  EXPECT_FALSE(EngPaint(so, nullptr, &black, nullptr, 0x0D0D));
  EngUnlockSurface(so);
  EngDeleteSurface(dev);
}

TEST_F(DrawEngineTest, GradientOnAColourBitmap) {
  HSURF h = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{4, 1}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
  SURFOBJ *so = EngLockSurface(h);
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {4, 1, 0, 0, 0xFF00, 0}};
  GRADIENT_RECT m{0, 1};
  EXPECT_TRUE(EngGradientFill(so, nullptr, nullptr, v, 2, &m, 1, nullptr, nullptr, GRADIENT_FILL_RECT_H));
  const BYTE *row = static_cast<const BYTE *>(so->pvScan0);
  EXPECT_EQ(row[0], 0);    // blue of the first pixel
  EXPECT_EQ(row[9], 255);  // blue of the last
  GRADIENT_RECT bad{0, 2};
  EXPECT_FALSE(EngGradientFill(so, nullptr, nullptr, v, 2, &bad, 1, nullptr, nullptr, GRADIENT_FILL_RECT_H));
  EngUnlockSurface(so);
  EngDeleteSurface(h);
}

TEST_F(DrawEngineTest, ObjectServicesToleratePlainObjects) {
  EXPECT_EQ(XLATEOBJ_iXlate(nullptr, 7), 7u);
  ULONG table[2] = {5, 9};
  XLATEOBJ x{};
  x.flXlate = XO_TABLE;
  x.cEntries = 2;
  x.pulXlate = table;
  EXPECT_EQ(XLATEOBJ_iXlate(&x, 1), 9u);
  EXPECT_EQ(XLATEOBJ_iXlate(&x, 4), 0u);
  EXPECT_EQ(XFORMOBJ_iGetXform(nullptr, nullptr), 0xFFFFFFFFu);
  BRUSHOBJ b{};
  b.iSolidColor = 0x123456;
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&b), nullptr);
  EXPECT_EQ(BRUSHOBJ_ulGetBrushColor(&b), 0x123456u);
  PATHDATA pd;
  EXPECT_FALSE(PATHOBJ_bEnum(nullptr, &pd));
  EXPECT_EQ(pd.count, 0u);
}

}  // namespace
