// HP-GL/2 drawing state of the PCL core: raster operations from GDI mixes (both tables) and
// their suppression, pixel placement, input windows, line attributes (widths, caps, joins,
// miter limits, dash patterns in the alternating user line types), fill types and pen screens
// of solid colours, and the two pattern-brush slots.
#include <cstring>
#include <memory>
#include <vector>

#include "brush.h"
#include "colour.h"
#include "vector_fixture.h"

namespace {

using vectortest::VectorTest;

const std::string kEsc = "\x1b";

// ---- raster operations ---------------------------------------------------------------------

TEST(MixToRop, PathsCombineForegroundAndBackgroundWithAnd) {
  struct Case {
    MIX mix;
    ULONG rop;
  };
  const Case cases[] = {
      {R2_COPYPEN | (R2_COPYPEN << 8), 0xF0},  {R2_BLACK | (R2_BLACK << 8), 0x00},
      {R2_WHITE | (R2_WHITE << 8), 0xFF},      {R2_NOP | (R2_NOP << 8), 0xAA},
      {R2_NOT | (R2_NOT << 8), 0x55},          {R2_XORPEN | (R2_XORPEN << 8), 0x5A},
      {R2_MASKPEN | (R2_MASKPEN << 8), 0xA0},  {R2_MERGEPEN | (R2_MERGEPEN << 8), 0xFA},
      {R2_NOTCOPYPEN | (R2_NOTCOPYPEN << 8), 0x0F},
      {R2_COPYPEN | (R2_NOP << 8), 0xA0},      // a transparent hatch: pattern AND destination
      {R2_MERGEPEN | (R2_MASKPEN << 8), 0xA0}, // 0xFA & 0xA0
      {0, 0xF0},                               // codes outside 1 to 16 count as R2_COPYPEN
  };
  for (const Case &c : cases) EXPECT_EQ(pdlMixToRop(c.mix), c.rop) << std::hex << c.mix;
}

TEST(MixToRop, GlyphsTakeTheLowHalfFromTheForegroundAndTheHighHalfFromTheBackground) {
  struct Case {
    MIX mix;
    ULONG rop;
  };
  const Case cases[] = {
      {R2_COPYPEN | (R2_COPYPEN << 8), 0xB8},  // transparent source
      {R2_BLACK | (R2_BLACK << 8), 0x00},
      {R2_WHITE | (R2_WHITE << 8), 0xFF},
      {R2_COPYPEN | (R2_NOP << 8), 0xA8},      // 0xB8 low, 0xAA high
      {R2_XORPEN | (R2_MASKPEN << 8), 0x86},   // 0x66 low, 0x88 high
      {R2_NOTMERGEPEN | (R2_MERGEPENNOT << 8), 0xD1},
  };
  for (const Case &c : cases) EXPECT_EQ(pdlMixToTextRop(c.mix), c.rop) << std::hex << c.mix;
}

TEST_F(VectorTest, TheRasterOperationGoesOutInTheCurrentLanguageWhenItChanges) {
  pdlBeginVectorObject(pdev_);
  pdlSetMixRop(pdev_, R2_COPYPEN | (R2_COPYPEN << 8));
  EXPECT_EQ(All(), kEsc + "*l240O");
  EXPECT_EQ(pdev_->chan.adwRemembered[REMEMBERED_ROP], 240u);
  // The first operation of a path hook's drawing holds for the whole drawing.
  pdlSetRop(pdev_, 0);
  EXPECT_EQ(All(), kEsc + "*l240O");
  pdlEndVectorObject(pdev_);
  pdlSetRop(pdev_, 240);  // unchanged
  pdlEndVectorObject(pdev_);
  EXPECT_EQ(All(), kEsc + "*l240O");
  Clear();
  pdlSetRop(pdev_, 1);  // the printer's default, as the raster band sets it
  pdlEndVectorObject(pdev_);
  EXPECT_EQ(All(), kEsc + "*l252O");
  EXPECT_EQ(pdev_->chan.adwRemembered[REMEMBERED_ROP], 252u);
  Clear();
  pdev_->iLanguage = LANG_HPGL2;
  pdlSetRop(pdev_, 1);  // the same operation in HP-GL/2 terms: nothing to send
  pdlEndVectorObject(pdev_);
  pdlSetRop(pdev_, 0);
  pdlEndVectorObject(pdev_);
  pdlSetRop(pdev_, 1);
  pdlEndVectorObject(pdev_);
  EXPECT_EQ(Hpgl(), "MC1,0MC0");
  // A reset forgets it.
  pdlResetGraphicsState(pdev_);
  Clear();
  pdlSetRop(pdev_, 1);
  EXPECT_EQ(Hpgl(), "MC0");
  // Outside a path hook's drawing (other drawing code) every operation applies.
  Clear();
  pdlSetRop(pdev_, 240);
  pdlSetRop(pdev_, 0);
  EXPECT_EQ(Hpgl(), "MC1,240MC1,0");
}

TEST_F(VectorTest, ModelFlagsTurnRasterOperationsAndPixelPlacementOff) {
  pdev_->dwModelFlags |= 0x1000 | 0x2000;
  pdlSetRop(pdev_, 240);
  pdlSetPixelPlacement(pdev_, TRUE);
  EXPECT_EQ(All(), "");
}

TEST_F(VectorTest, PixelPlacementIsSentInTheCurrentLanguage) {
  pdlSetPixelPlacement(pdev_, TRUE);
  pdlSetPixelPlacement(pdev_, TRUE);
  EXPECT_EQ(All(), kEsc + "*l1R");
  Clear();
  pdev_->iLanguage = LANG_HPGL2;
  pdlSetPixelPlacement(pdev_, FALSE);
  EXPECT_EQ(Hpgl(), "PP0");
}

TEST_F(VectorTest, TheInputWindowWidensWithoutPixelPlacementAndClearsOnce) {
  pdev_->iLanguage = LANG_HPGL2;
  pdlSetPixelPlacement(pdev_, TRUE);
  Clear();
  const RECTL r{30, 40, 10, 20};  // corners in any order
  pdlSetInputWindow(pdev_, &r);
  pdlSetInputWindow(pdev_, &r);
  EXPECT_EQ(Hpgl(), "IW10,20,30,40");
  pdlSetInputWindow(pdev_, nullptr);
  pdlSetInputWindow(pdev_, nullptr);
  EXPECT_EQ(Hpgl(), "IW10,20,30,40IW");
  Clear();
  pdlSetPixelPlacement(pdev_, FALSE);
  Clear();
  pdlSetInputWindow(pdev_, &r);
  EXPECT_EQ(Hpgl(), "IW10,19,31,40");
}

// ---- line attributes -----------------------------------------------------------------------

LINEATTRS Geometric(FLOATL width, ULONG cap = ENDCAP_ROUND, ULONG join = JOIN_ROUND, FLOATL miter = 10) {
  LINEATTRS la{};
  la.fl = LA_GEOMETRIC;
  la.elWidth.e = width;
  la.iEndCap = cap;
  la.iJoin = join;
  la.eMiterLimit = miter;
  return la;
}

LINEATTRS Cosmetic(std::vector<FLOAT_LONG> *style = nullptr) {
  LINEATTRS la{};
  la.elWidth.l = 1;
  if (style && !style->empty()) {
    la.fl = LA_STYLED;
    la.cstyle = static_cast<ULONG>(style->size());
    la.pstyle = style->data();
  }
  return la;
}

std::vector<FLOAT_LONG> Steps(std::initializer_list<LONG> v) {
  std::vector<FLOAT_LONG> s;
  for (LONG x : v) {
    FLOAT_LONG f;
    f.l = x;
    s.push_back(f);
  }
  return s;
}

TEST_F(VectorTest, AOnePointGeometricPenIsThePointWidth) {
  ASSERT_EQ(pdev_->ulXRes, 600u);
  const LINEATTRS la = Geometric(8);  // one point at 600 dpi: 8.3 dots, 8 as GDI sizes it
  pdlSetLineAttributes(pdev_, nullptr, &la);
  EXPECT_EQ(Hpgl(), "LA1,4,2,4PW0.351");
  Clear();
  pdlSetLineAttributes(pdev_, nullptr, &la);
  EXPECT_EQ(Hpgl(), "");
}

TEST_F(VectorTest, PenWidthsRoundUpToMicrometres) {
  struct Case {
    bool geometric;
    FLOATL width;
    const char *pw;
  };
  const Case cases[] = {
      {false, 1, "PW0.043"},   // 423.3 -> 424 tenths of a micrometre -> 43 um
      {true, 2, "PW0.085"},    // 846.7 -> 847 -> 85
      {true, 2.9f, "PW0.085"}, // the width is truncated to whole dots first
      {true, 60, "PW2.540"},
      {true, 0, "PW0.000"},
  };
  for (const Case &c : cases) {
    pdlResetGraphicsState(pdev_);
    Clear();
    LINEATTRS la = c.geometric ? Geometric(c.width) : Cosmetic();
    if (!c.geometric) la.elWidth.l = static_cast<LONG>(c.width);
    pdlSetLineAttributes(pdev_, nullptr, &la);
    const std::string out = Hpgl();
    EXPECT_NE(out.find(c.pw), std::string::npos) << c.width << ": " << out;
    EXPECT_EQ(out.find("LA") != std::string::npos, c.geometric) << out;
  }
}

TEST_F(VectorTest, TheTransformScalesAGeometricPen) {
  XFORMOBJ *twice = plattest::CreateXform(2, 0, 0, 2);
  ASSERT_NE(twice, nullptr);
  const LINEATTRS la = Geometric(4);  // 8 dots on the page: one point
  pdlSetLineAttributes(pdev_, twice, &la);
  EXPECT_EQ(Hpgl(), "LA1,4,2,4PW0.351");
  EXPECT_TRUE(pdlIsUniformTransform(twice));
  plattest::DeleteXform(twice);
  XFORMOBJ *rotated = plattest::CreateXform(0, 3, -3, 0);
  EXPECT_TRUE(pdlIsUniformTransform(rotated));
  plattest::DeleteXform(rotated);
  XFORMOBJ *stretched = plattest::CreateXform(1, 0, 0, 2);
  EXPECT_FALSE(pdlIsUniformTransform(stretched));
  plattest::DeleteXform(stretched);
  EXPECT_TRUE(pdlIsUniformTransform(nullptr));
}

TEST_F(VectorTest, CapsJoinsAndTheMiterLimitAreSentWhenTheyChange) {
  LINEATTRS la = Geometric(8, ENDCAP_SQUARE, JOIN_BEVEL);
  pdlSetLineAttributes(pdev_, nullptr, &la);
  EXPECT_EQ(Hpgl(), "LA1,2,2,5PW0.351");
  Clear();
  la = Geometric(8, ENDCAP_BUTT, JOIN_MITER, 10);
  pdlSetLineAttributes(pdev_, nullptr, &la);
  pdlSetLineAttributes(pdev_, nullptr, &la);
  EXPECT_EQ(Hpgl(), "LA1,1,2,1LA3,10.00");
  Clear();
  la.eMiterLimit = 2.5f;
  pdlSetLineAttributes(pdev_, nullptr, &la);
  EXPECT_EQ(Hpgl(), "LA3,2.50");
}

TEST_F(VectorTest, ACosmeticDashIsUserLineTypeEightOnFirstUse) {
  auto style = Steps({3, 1});
  const LINEATTRS la = Cosmetic(&style);
  pdlSetLineAttributes(pdev_, nullptr, &la);
  // Pattern length 3 + 2 (each entry at least 2): 60 and 40 percent, 5 style units = 5.0 mm.
  EXPECT_EQ(Hpgl(), "PW0.043UL8,60,40LT8,5.0,1");
  EXPECT_EQ(State().iLineType, 8);
}

TEST_F(VectorTest, StyledStrokesAlternateTheUserLineTypes) {
  auto a = Steps({3, 1}), b = Steps({6, 2}), c = Steps({3, 1});
  for (auto *s : {&a, &b, &c}) {
    const LINEATTRS la = Cosmetic(s);
    pdlSetLineAttributes(pdev_, nullptr, &la);
  }
  const std::string out = Hpgl();
  EXPECT_EQ(out, "PW0.043UL8,60,40LT8,5.0,1UL7,75,25LT7,8.0,1UL8,60,40LT8,5.0,1");
  Clear();
  const LINEATTRS solid = Cosmetic();
  pdlSetLineAttributes(pdev_, nullptr, &solid);
  pdlSetLineAttributes(pdev_, nullptr, &solid);
  EXPECT_EQ(Hpgl(), "LT");
  // The next pattern takes the type not used last.
  Clear();
  const LINEATTRS again = Cosmetic(&a);
  pdlSetLineAttributes(pdev_, nullptr, &again);
  EXPECT_EQ(Hpgl(), "UL7,60,40LT7,5.0,1");
}

TEST_F(VectorTest, AGeometricDashIsMeasuredInDots) {
  std::vector<FLOAT_LONG> style(2);
  style[0].e = 16;
  style[1].e = 8;
  LINEATTRS la = Geometric(8);
  la.fl |= LA_STYLED;
  la.cstyle = 2;
  la.pstyle = style.data();
  pdlSetLineAttributes(pdev_, nullptr, &la);
  // 24 dots at 600 dpi = 1.016 mm, sent in whole tenths.
  EXPECT_EQ(Hpgl(), "LA1,4,2,4PW0.351UL8,67,33LT8,1.0,1");
}

// ---- fill types and pen screens ----------------------------------------------------------------

TEST_F(VectorTest, SolidColoursFillAsBlackWhiteOrTheirHalftonePattern) {
  BRUSHOBJ black = vectortest::SolidBrush(0x000000), white = vectortest::SolidBrush(0xFFFFFF),
           gray = vectortest::SolidBrush(0x808080);
  ASSERT_TRUE(pdlSetFillType(pdev_, &black));
  ASSERT_TRUE(pdlSetFillType(pdev_, &black));
  ASSERT_TRUE(pdlSetFillType(pdev_, &white));
  EXPECT_EQ(All(), "FT1FT10,0");
  EXPECT_EQ(Pcl(), "");
  Clear();
  ASSERT_TRUE(pdlSetFillType(pdev_, &gray));
  const LONG cell = pdlDownloadHalftonePattern(pdev_, pdlRgbToGray(pdev_, 0x808080));
  ASSERT_GT(cell, 0);
  ASSERT_LT(cell, 255);
  // The cell goes down as a PCL pattern once, then the fill selects it.
  EXPECT_EQ(Pcl().find(kEsc + "*c" + std::to_string(cell) + "g"), 0u);
  EXPECT_EQ(Hpgl(), "FT22," + std::to_string(cell));
  Clear();
  ASSERT_TRUE(pdlSetFillType(pdev_, &gray));
  EXPECT_EQ(All(), "");
}

TEST_F(VectorTest, PenScreensFollowThePenColour) {
  BRUSHOBJ black = vectortest::SolidBrush(0x000000), white = vectortest::SolidBrush(0xFFFFFF),
           gray = vectortest::SolidBrush(0x808080);
  ASSERT_TRUE(pdlSetPenScreen(pdev_, &white, TRUE));
  ASSERT_TRUE(pdlSetPenScreen(pdev_, &black, TRUE));
  ASSERT_TRUE(pdlSetPenScreen(pdev_, &black, TRUE));
  ASSERT_TRUE(pdlSetPenScreen(pdev_, &gray, FALSE));  // not asked: nothing
  EXPECT_EQ(All(), "SV1,0SV0");
  Clear();
  ASSERT_TRUE(pdlSetPenScreen(pdev_, &gray, TRUE));
  const LONG cell = pdlDownloadHalftonePattern(pdev_, pdlRgbToGray(pdev_, 0x808080));
  EXPECT_EQ(Hpgl(), "SV22," + std::to_string(cell));
}

TEST_F(VectorTest, ABrushWithoutItsRealizationFails) {
  BRUSHOBJ pattern{};
  pattern.iSolidColor = 0xFFFFFFFF;
  EXPECT_FALSE(pdlSetFillType(pdev_, &pattern));
  EXPECT_FALSE(pdlSetPenScreen(pdev_, &pattern, TRUE));
  EXPECT_EQ(All(), "");
}

// A realized 1-bpp 8 x 8 brush: a pattern brush (hatch index HS_DDI_MAX) or one of the
// built-in hatches, its rows from `seed`, its palette {first, last}.
struct OneBitBrush {
  OneBitBrush(ULONG hatch, BYTE seed, ULONG uniq, ULONG first, ULONG last) {
    RBRUSH *rb = reinterpret_cast<RBRUSH *>(bytes);
    memset(bytes, 0, sizeof bytes);
    rb->cx = 8;
    rb->cy = 8;
    rb->iFormat = BMF_1BPP;
    rb->lDelta = 4;
    rb->fl = RBRUSH_TOPDOWN;
    rb->cPalette = 2;
    rb->offPalette = sizeof(RBRUSH) + 32;
    rb->iHatch = hatch;
    rb->iUniq = uniq;
    for (int y = 0; y < 8; ++y) RbrushBits(rb)[y * 4] = static_cast<BYTE>(seed << (y % 8) | seed >> (8 - y % 8));
    const ULONG palette[2] = {first, last};
    memcpy(bytes + rb->offPalette, palette, sizeof palette);
    bo.iSolidColor = 0xFFFFFFFF;
    bo.pvRbrush = rb;
  }
  alignas(8) BYTE bytes[sizeof(RBRUSH) + 32 + 8];
  BRUSHOBJ bo{};
};

// A pattern brush with a black-and-white palette.
struct PatternBrush : OneBitBrush {
  PatternBrush(BYTE seed, ULONG uniq) : OneBitBrush(HS_DDI_MAX, seed, uniq, 0x000000, 0xFFFFFF) {}
};

size_t Downloads(const std::string &pcl, LONG id) {
  const std::string key = kEsc + "*c" + std::to_string(id) + "g";
  size_t n = 0;
  for (size_t at = pcl.find(key); at != std::string::npos; at = pcl.find(key, at + 1)) ++n;
  return n;
}

TEST_F(VectorTest, PatternBrushesTakeTheTwoSlotsAndAreNotSentAgain) {
  PatternBrush a(0x81, 1), b(0x18, 2), c(0xF0, 3);
  ASSERT_TRUE(pdlSetFillType(pdev_, &a.bo));
  ASSERT_TRUE(pdlSetFillType(pdev_, &b.bo));
  ASSERT_TRUE(pdlSetFillType(pdev_, &a.bo));
  ASSERT_TRUE(pdlSetFillType(pdev_, &b.bo));
  EXPECT_EQ(Downloads(Pcl(), 300), 1u);
  EXPECT_EQ(Downloads(Pcl(), 301), 1u);
  EXPECT_EQ(Hpgl(), "FT22,300FT22,301FT22,300FT22,301");
  // A third brush replaces the one not used last (a, in 300); b stays.
  Clear();
  ASSERT_TRUE(pdlSetFillType(pdev_, &c.bo));
  ASSERT_TRUE(pdlSetFillType(pdev_, &b.bo));
  EXPECT_EQ(Downloads(Pcl(), 300), 1u);
  EXPECT_EQ(Downloads(Pcl(), 301), 0u);
  EXPECT_EQ(Hpgl(), "FT22,300FT22,301");
  // A pattern brush's pen is its first palette colour.
  Clear();
  ASSERT_TRUE(pdlSetPenScreen(pdev_, &c.bo, TRUE));
  EXPECT_EQ(Hpgl(), "SV0");
  // After the job the slots are empty again.
  pdlResetGraphicsState(pdev_);
  Clear();
  ASSERT_TRUE(pdlSetFillType(pdev_, &b.bo));
  EXPECT_EQ(Downloads(Pcl(), 300), 1u);
}

}  // namespace

namespace {

// A built-in hatch as the engine realizes it: the palette is {background, line}; brushes
// differ by their line colour.
struct HatchBrush : OneBitBrush {
  HatchBrush(ULONG hatch, ULONG line) : OneBitBrush(hatch, 0xFF, 0, 0xFFFFFF, line) {}
};

TEST_F(VectorTest, AHatchSlotRedefinedUnderTheCurrentFillIsChosenAgain) {
  std::vector<std::unique_ptr<HatchBrush>> hatches;
  for (ULONG i = 0; i <= 32; ++i) hatches.push_back(std::make_unique<HatchBrush>(0, 0x010101 * i));
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(pdlSetFillType(pdev_, &hatches[i]->bo));
  // The first hatch again: its slot (256) is the current fill.
  ASSERT_TRUE(pdlSetFillType(pdev_, &hatches[0]->bo));
  Clear();
  // The 33rd takes the next slot round, 256 again: new bits under the current id.
  ASSERT_TRUE(pdlSetFillType(pdev_, &hatches[32]->bo));
  EXPECT_EQ(Downloads(Pcl(), 256), 1u);
  EXPECT_EQ(Hpgl(), "FT22,256");
}

}  // namespace
