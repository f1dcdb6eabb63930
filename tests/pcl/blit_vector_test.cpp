// Vector-mode blits that go through the HP-GL/2 and PCL state of the vector graphics: fills
// without a source as rectangle fills, the outline mode's stroke of the clip region, and the
// logical operation an image is sent with.
#include "blit_fixture.h"
#include "pcl_tokens.h"

namespace {

using blittest::Bitmap;
using blittest::BlitTest;
using blittest::Clip;
using blittest::Out;
using blittest::OutHpgl;
using blittest::Xlate;
using pcltok::Count;
using pcltok::Kind;
using pcltok::Tokenize;

constexpr LONG kVector = 1;

class BlitVector : public BlitTest {
 protected:
  void SetUp() override {
    BlitTest::SetUp();
    Open(kVector);
  }
  BOOL Fill(RECTL r, CLIPOBJ *pco, BRUSHOBJ *pbo, ROP4 rop = 0xF0F0) {
    POINTL org{0, 0};
    return pdlBitBlt(so_, nullptr, nullptr, pco, nullptr, &r, nullptr, nullptr, pbo, &org, rop);
  }
};

TEST_F(BlitVector, AFillWithoutSourceIsARectangleFill) {
  BRUSHOBJ black = blittest::Solid(0x000000);
  // Clipped: HP-GL/2 rectangles, one per clip rectangle.
  Clip clip({{10, 10, 40, 30}});
  ASSERT_TRUE(Fill({10, 10, 60, 30}, clip.co, &black));
  // One window and one rectangle, in HP-GL/2.
  EXPECT_NE(OutHpgl().find("IW10,10,40,30RR50,20"), std::string::npos) << OutHpgl();
  EXPECT_EQ(Out().find("\x1b*r1A"), std::string::npos);  // no raster
  // Unclipped while PCL is current: a PCL rectangle.
  Out().clear();
  OutHpgl().clear();
  pdev_->iLanguage = LANG_PCL;
  ASSERT_TRUE(Fill({100, 100, 150, 120}, nullptr, &black));
  EXPECT_NE(Out().find("\x1b*c50a20b0P"), std::string::npos) << Out();
  EXPECT_EQ(OutHpgl(), "");
  EXPECT_EQ(BlitFlags(), 0u);
}

TEST_F(BlitVector, OutlineModeStrokesTheClipRegionWithTheOutlinePen) {
  pdev_->chan.iOutlineMode = 1;
  pdev_->chan.iOutlinePenWidth = 10;  // 600 x 10 / 720: 8 dots, one point
  pdev_->chan.abOutlineRop[0] = pdev_->chan.abOutlineRop[1] = 13;
  BRUSHOBJ black = blittest::Solid(0x000000);
  Clip clip({{10, 10, 40, 30}, {50, 10, 80, 40}});
  ASSERT_EQ(clip.co->iDComplexity, DC_COMPLEX);
  ASSERT_TRUE(Fill({10, 10, 80, 40}, clip.co, &black));
  const std::string h = OutHpgl();
  EXPECT_EQ(h.find("RR"), std::string::npos) << h;
  EXPECT_NE(h.find("PW0.351"), std::string::npos) << h;
  EXPECT_NE(h.find("FP1EP"), std::string::npos) << h;
  // Without a clip the outline mode still fills the rectangle.
  Out().clear();
  OutHpgl().clear();
  ASSERT_TRUE(Fill({100, 100, 150, 120}, nullptr, &black));
  EXPECT_EQ(OutHpgl().find("EP"), std::string::npos) << OutHpgl();
}

TEST_F(BlitVector, ImagesGoWithTheirLogicalOperation) {
  Bitmap src(16, 4, BMF_1BPP, true, 0);
  Xlate blue({0xFF0000, 0xFFFFFF}), plain({0x000000, 0xFFFFFF});
  struct Case {
    XLATEOBJ *xlo;
    ROP4 rop;
    const char *op;
  } cases[] = {
      {&plain.xo, 0xCCCC, "\x1b*l204O"},
      {&blue.xo, 0xCCCC, "\x1b*l252O"},  // a colour through the pattern
      {&plain.xo, 0x8888, "\x1b*l136O"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.op);
    pdev_->chan.adwRemembered[REMEMBERED_ROP] = 0xFFFFFFFF;
    Out().clear();
    RECTL r{0, 0, 16, 4};
    POINTL sp{0, 0}, org{0, 0};
    ASSERT_TRUE(pdlBitBlt(so_, src.so(), nullptr, nullptr, c.xlo, &r, &sp, nullptr, nullptr, &org, c.rop));
    const auto t = Tokenize(Out());
    const long op = pcltok::Find(t, Kind::Pcl, c.op), raster = pcltok::Find(t, Kind::Pcl, "\x1b*r1A");
    ASSERT_GE(op, 0);
    ASSERT_GE(raster, 0);
    EXPECT_LT(op, raster);  // in force before the image
  }
}

}  // namespace
