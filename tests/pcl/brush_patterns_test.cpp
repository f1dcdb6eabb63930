// Brush patterns of the PCL core: the lcm pattern of a scaled brush and the halftone cell,
// pixel by pixel against the cell of each brush pixel's colour, its exact download bytes, the
// pattern-size guard and its gray fallback under the caller's id, the hatch cache (reuse,
// round robin, forgotten with the job), and the PCL rectangle fill.
#include "brush_fixture.h"
#include "hooks.h"
#include "pcl_tokens.h"

namespace {

using brushtest::kEsc;
using brushtest::Output;
using brushtest::Surface;
using brushtest::Table;
using brushtest::Writes;

// One downloaded pattern read back from the stream.
struct Pattern {
  LONG id = -1;
  LONG width = 0, height = 0, xRes = 0, yRes = 0;
  std::string header;
  std::vector<std::vector<bool>> ink;
};

std::vector<Pattern> Patterns(const std::string &stream) {
  std::vector<Pattern> out;
  for (size_t at = 0; (at = stream.find(kEsc + "*c", at)) != std::string::npos; ++at) {
    const size_t g = stream.find('g', at), w = stream.find('W', at);
    if (g == std::string::npos || w == std::string::npos || w < g) continue;
    if (stream.find_first_not_of("0123456789", at + 3) != g) continue;
    Pattern p;
    p.id = std::stol(stream.substr(at + 3, g - at - 3));
    const size_t size = std::stoul(stream.substr(g + 1, w - g - 1));
    const std::string data = stream.substr(w + 1, size);
    if (data.size() != size || size < 12) continue;
    auto be16 = [&](size_t i) { return (static_cast<BYTE>(data[i]) << 8) | static_cast<BYTE>(data[i + 1]); };
    p.header = data.substr(0, 4);
    p.height = be16(4);
    p.width = be16(6);
    p.xRes = be16(8);
    p.yRes = be16(10);
    const size_t rowBytes = (p.width + 7) / 8;
    EXPECT_EQ(size, 12 + rowBytes * p.height) << "pattern " << p.id;
    for (LONG y = 0; y < p.height && 12 + (y + 1) * rowBytes <= size; ++y) {
      std::vector<bool> row;
      for (LONG x = 0; x < p.width; ++x)
        row.push_back((static_cast<BYTE>(data[12 + y * rowBytes + x / 8]) >> (7 - x % 8)) & 1);
      p.ink.push_back(row);
    }
    out.push_back(p);
  }
  return out;
}

bool CellInk(const PDEV *pdev, ULONG colour, LONG x, LONG y) {
  const HTRECORD *ht = pdev->pHalftone;
  const BYTE *cell = pdlGetHalftoneCell(pdev, pdlRgbToGray(pdev, colour));
  const LONG cx = x % ht->cCellWidth, cy = y % ht->cCellHeight;
  return (cell[cy * ht->cRowBytes + cx / 8] >> (7 - cx % 8)) & 1;
}

class PatternTest : public brushtest::BrushTest {
 protected:
  // A 1-bpp brush of w x h whose pixels alternate in a checkerboard of two colours.
  const RBRUSH *TwoColourBrush(LONG w, LONG h, ULONG colour0, ULONG colour1) {
    surfaces_.emplace_back(new Surface(w, h, BMF_1BPP, true));
    Surface &s = *surfaces_.back();
    for (LONG y = 0; y < h; ++y)
      for (LONG x = 0; x < w; ++x)
        if ((x + y) % 2) s.Row(y)[x / 8] = static_cast<BYTE>(s.Row(y)[x / 8] | (0x80 >> (x % 8)));
    tables_.emplace_back(new Table({colour0, colour1}));
    return Realize(&s.so, &tables_.back()->xo);
  }
  const RBRUSH *Hatch(ULONG hatch, ULONG line, ULONG background) {
    tables_.emplace_back(new Table({line, background}));
    return Realize(nullptr, &tables_.back()->xo, hatch);
  }
  std::vector<std::unique_ptr<Surface>> surfaces_;
  std::vector<std::unique_ptr<Table>> tables_;
};

TEST_F(PatternTest, A3x3BrushAt600DpiWithA4x4CellIsA12x12PatternOfItsPixelsCells) {
  Dm()->iDitherType = 1;  // line art: the 4 x 4 cell at 600 dpi
  ASSERT_NE(Start(), nullptr);
  ASSERT_EQ(pdev_->pHalftone->cCellWidth, 4);
  ASSERT_EQ(pdev_->pHalftone->cCellHeight, 4);
  const ULONG dark = 0x404040, light = 0xC0C0C0;
  const RBRUSH *rb = TwoColourBrush(3, 3, dark, light);
  ASSERT_NE(rb, nullptr);
  ASSERT_TRUE(pdlDownloadBrushPattern(pdev_, rb, 300));
  const std::string out = Output();
  // 12 rows of 2 bytes behind the 12-byte header.
  const std::string head = kEsc + "*c300g36W" + std::string("\x14\x00\x01\x00\x00\x0C\x00\x0C\x02\x58\x02\x58", 12);
  ASSERT_EQ(out.substr(0, head.size()), head);
  EXPECT_EQ(out.size(), head.size() + 24);
  const auto p = Patterns(out);
  ASSERT_EQ(p.size(), 1u);
  ASSERT_EQ(p[0].width, 12);
  ASSERT_EQ(p[0].height, 12);
  LONG inked = 0;
  for (LONG y = 0; y < 12; ++y)
    for (LONG x = 0; x < 12; ++x) {
      // Every brush pixel covers 4 x 4 pattern pixels (600 / 150).
      const ULONG colour = ((x / 4) + (y / 4)) % 2 ? light : dark;
      EXPECT_EQ(p[0].ink[y][x], CellInk(pdev_, colour, x, y)) << x << "," << y;
      inked += p[0].ink[y][x];
    }
  EXPECT_GT(inked, 0);
  EXPECT_LT(inked, 144);
  for (const auto &w : Writes()) EXPECT_EQ(w.dataKind, SPLOP_DIRECTDATA);
  EXPECT_EQ(pdev_->output.iDataKind, SPLOP_DATA);
}

TEST_F(PatternTest, PatternSidesAreLeastCommonMultiplesUpToTheBound) {
  ASSERT_NE(Start(), nullptr);
  ASSERT_EQ(pdev_->pHalftone->cCellWidth, 8);  // 600 dpi default: 8 x 8 cell, scale 4
  struct Case {
    LONG w, h;
    LONG patternW, patternH;  // 8 x 8 for the gray fallback
    bool exact;
  };
  const Case cases[] = {
      {8, 8, 32, 32, true},     // the usual brush
      {3, 3, 24, 24, true},     // lcm(12, 8)
      {3, 5, 24, 40, true},
      {7, 1, 56, 8, true},      // lcm(28, 8), lcm(4, 8)
      {64, 64, 256, 256, true}, // exactly the bound
      {65, 1, 8, 8, false},     // lcm(260, 8) = 520: too wide
      {1, 63, 8, 8, false},     // lcm(252, 8) = 504: too high
      {255, 4, 8, 8, false},    // lcm(1020, 8) = 2040
  };
  for (const Case &c : cases) {
    Writes().clear();
    const RBRUSH *rb = TwoColourBrush(c.w, c.h, 0x000000, 0xFFFFFF);
    ASSERT_NE(rb, nullptr);
    ASSERT_TRUE(pdlDownloadBrushPattern(pdev_, rb, 301));
    const auto p = Patterns(Output());
    ASSERT_EQ(p.size(), 1u) << c.w << "x" << c.h;
    EXPECT_EQ(p[0].id, 301);
    EXPECT_EQ(p[0].width, c.patternW) << c.w << "x" << c.h;
    EXPECT_EQ(p[0].height, c.patternH) << c.w << "x" << c.h;
    EXPECT_EQ(p[0].header, std::string("\x14\x00\x01\x00", 4));
    if (c.exact) {
      // Black and white brush pixels: ink exactly on the black ones.
      for (LONG y = 0; y < c.patternH; ++y)
        for (LONG x = 0; x < c.patternW; ++x)
          ASSERT_EQ(p[0].ink[y][x], ((x / 4) % c.w + (y / 4) % c.h) % 2 == 0) << c.w << "x" << c.h << " at " << x << "," << y;
    }
  }
}

TEST_F(PatternTest, AnOversizedBrushPrintsAsTheCellOfItsMeanDarkness) {
  ASSERT_NE(Start(), nullptr);
  // Mostly black with a quarter of white pixels, 100 x 1: far beyond the bound.
  Surface s(100, 1, BMF_8BPP, true);
  for (LONG x = 0; x < 100; ++x) s.Row(0)[x] = x % 4 == 0 ? 1 : 0;
  Table t({0x000000, 0xFFFFFF});
  const RBRUSH *rb = Realize(&s.so, &t.xo);
  ASSERT_NE(rb, nullptr);
  ASSERT_TRUE(pdlDownloadBrushPattern(pdev_, rb, 256));
  const auto p = Patterns(Output());
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].id, 256);
  ASSERT_EQ(p[0].width, 8);
  ASSERT_EQ(p[0].height, 8);
  const LONG mean = (255 * 75 + 50) / 100;  // 191
  const BYTE *cell = pdlGetHalftoneCell(pdev_, mean);
  for (LONG y = 0; y < 8; ++y)
    for (LONG x = 0; x < 8; ++x) EXPECT_EQ(p[0].ink[y][x], ((cell[y] >> (7 - x)) & 1) != 0) << x << "," << y;
}

TEST_F(PatternTest, ABrushDownloadMakesTheSelectedGraySelectedAgain) {
  ASSERT_NE(Start(), nullptr);
  pdlSelectColourPattern(pdev_, 0x808080);
  const LONG cell = pdev_->pHalftone->pLevels[pdlRgbToGray(pdev_, 0x808080)];
  const std::string select = kEsc + "*c" + std::to_string(cell) + "G" + kEsc + "*v4T";
  const RBRUSH *rb = TwoColourBrush(2, 2, 0, 0xFFFFFF);
  ASSERT_TRUE(pdlRealizeBrushPattern(pdev_, rb, 300));
  Writes().clear();
  pdlSelectColourPattern(pdev_, 0x808080);
  EXPECT_EQ(Output(), select);
  // Solid black stays selected across a download: it names no pattern id.
  pdlSelectColourPattern(pdev_, 0);
  ASSERT_TRUE(pdlDownloadBrushPattern(pdev_, rb, 301));
  Writes().clear();
  pdlSelectColourPattern(pdev_, 0);
  EXPECT_EQ(Output(), "");
}

TEST_F(PatternTest, BadBrushesAndIdsSendNothing) {
  ASSERT_NE(Start(), nullptr);
  RBRUSH empty{};
  RBRUSH sixteen{};
  sixteen.cx = sixteen.cy = 1;
  sixteen.iFormat = BMF_16BPP;
  sixteen.lDelta = 4;
  const RBRUSH *good = TwoColourBrush(2, 2, 0, 0xFFFFFF);
  EXPECT_FALSE(pdlDownloadBrushPattern(pdev_, nullptr, 300));
  EXPECT_FALSE(pdlDownloadBrushPattern(pdev_, &empty, 300));
  EXPECT_FALSE(pdlDownloadBrushPattern(pdev_, &sixteen, 300));
  EXPECT_FALSE(pdlDownloadBrushPattern(pdev_, good, -1));
  EXPECT_FALSE(pdlDownloadBrushPattern(pdev_, good, 32768));
  EXPECT_FALSE(pdlDownloadBrushPattern(nullptr, good, 300));
  EXPECT_EQ(pdlDownloadHatchPattern(pdev_, nullptr), -1);
  EXPECT_EQ(Output(), "");
}

// ---- hatch cache -------------------------------------------------------------------------------

TEST_F(PatternTest, AHatchWithTheSameColoursIsDownloadedOnce) {
  ASSERT_NE(Start(), nullptr);
  const RBRUSH *a = Hatch(HS_CROSS, 0x000000, 0xFFFFFF);
  const RBRUSH *again = Hatch(HS_CROSS, 0x000000, 0xFFFFFF);
  EXPECT_EQ(pdlDownloadHatchPattern(pdev_, a), 256);
  EXPECT_EQ(pdlDownloadHatchPattern(pdev_, again), 256);
  auto p = Patterns(Output());
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].id, 256);
  EXPECT_EQ(p[0].width, 32);  // 8 x 8 hatch scaled by 4
  // The hatch lines are ink: row 16 to 19 is the cross's horizontal line.
  EXPECT_TRUE(p[0].ink[16][0]);
  EXPECT_FALSE(p[0].ink[0][0]);
  EXPECT_TRUE(p[0].ink[0][16]);
  // Another colour or another hatch is another slot.
  EXPECT_EQ(pdlDownloadHatchPattern(pdev_, Hatch(HS_CROSS, 0x808080, 0xFFFFFF)), 257);
  EXPECT_EQ(pdlDownloadHatchPattern(pdev_, Hatch(HS_VERTICAL, 0x000000, 0xFFFFFF)), 258);
  EXPECT_EQ(Patterns(Output()).size(), 3u);
}

TEST_F(PatternTest, The33rdHatchReusesTheFirstSlot) {
  ASSERT_NE(Start(), nullptr);
  std::vector<const RBRUSH *> brushes;
  for (ULONG i = 0; i < 33; ++i) brushes.push_back(Hatch(i % HS_DDI_MAX, i, 0xFFFFFF));
  for (ULONG i = 0; i < 33; ++i) EXPECT_EQ(pdlDownloadHatchPattern(pdev_, brushes[i]), 256 + static_cast<LONG>(i % 32));
  auto p = Patterns(Output());
  ASSERT_EQ(p.size(), 33u);
  EXPECT_EQ(p[32].id, 256);
  // The first hatch lost its slot: it is downloaded again, into the next one.
  Writes().clear();
  EXPECT_EQ(pdlDownloadHatchPattern(pdev_, brushes[0]), 257);
  EXPECT_EQ(Patterns(Output()).size(), 1u);
  // The 33rd still holds slot 0.
  Writes().clear();
  EXPECT_EQ(pdlDownloadHatchPattern(pdev_, brushes[32]), 256);
  EXPECT_EQ(Output(), "");
}

TEST_F(PatternTest, TheHatchCacheIsForgottenWithTheJob) {
  ASSERT_NE(Start(), nullptr);
  const RBRUSH *a = Hatch(HS_BDIAGONAL, 0x000000, 0xFFFFFF);
  const RBRUSH *b = Hatch(HS_FDIAGONAL, 0x000000, 0xFFFFFF);
  EXPECT_EQ(pdlDownloadHatchPattern(pdev_, a), 256);
  EXPECT_EQ(pdlDownloadHatchPattern(pdev_, b), 257);
  SURFOBJ so{};
  so.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
  EXPECT_TRUE(pdlEndDoc(&so, 0));
  pdev_->dwFlags |= PDEV_FLAG_PAGEBEGUN | PDEV_FLAG_JOBSTARTED | PDEV_FLAG_PAGESCRIPT | PDEV_FLAG_INDOC;
  pdev_->iLanguage = LANG_PCL;
  Writes().clear();
  EXPECT_EQ(pdlDownloadHatchPattern(pdev_, b), 256);
  EXPECT_EQ(Patterns(Output()).size(), 1u);
}

TEST_F(PatternTest, AFailedHatchDownloadLeavesNoSlotClaimed) {
  ASSERT_NE(Start(), nullptr);
  const RBRUSH *a = Hatch(HS_CROSS, 0, 0xFFFFFF);
  pdev_->pfnWriteDev = [](void *, LONG language, const void *, DWORD) -> LONG { return language == LANG_FLUSH ? 1 : 0; };
  EXPECT_EQ(pdlDownloadHatchPattern(pdev_, a), -1);
  pdev_->pfnWriteDev = brushtest::Capture;
  Writes().clear();
  EXPECT_EQ(pdlDownloadHatchPattern(pdev_, a), 257);
  EXPECT_EQ(Patterns(Output()).size(), 1u);
}

// ---- PCL rectangle fill --------------------------------------------------------------------------

TEST_F(PatternTest, ARectangleFillPositionsSetsTheColourAndFills) {
  ASSERT_NE(Start(), nullptr);
  pdev_->chan.adwRemembered[REMEMBERED_COLOUR] = CHANNEL_COLOUR_UNSET;
  struct Case {
    RECTL rc;
    ULONG colour;
    std::string expected;
  };
  const std::string red = kEsc + "*v255a0b0c1I" + kEsc + "*v1S" + kEsc + "*v0a0b0c1I";
  const std::string black = kEsc + "*v0a0b0c1I" + kEsc + "*v1S" + kEsc + "*v0a0b0c1I";
  const Case cases[] = {
      {{100, 200, 150, 220}, 0x0000FF, kEsc + "*p100x200Y" + red + kEsc + "*c50a20b0P"},
      // The same colour again: no foreground; corners in any order.
      {{30, 40, 10, 5}, 0x0000FF, kEsc + "*p10x5Y" + kEsc + "*c20a35b0P"},
      // A brush without one colour fills black.
      {{0, 0, 1, 1}, 0xFFFFFFFF, kEsc + "*p0x0Y" + black + kEsc + "*c1a1b0P"},
      // Nothing to fill.
      {{5, 5, 5, 9}, 0x00FF00, ""},
      {{5, 5, 9, 5}, 0x00FF00, ""},
  };
  for (const Case &c : cases) {
    Writes().clear();
    pdlFillRectanglePcl(pdev_, &c.rc, c.colour);
    EXPECT_EQ(Output(), c.expected) << c.rc.left << "," << c.rc.top;
  }
  EXPECT_EQ(pdev_->chan.ptCursor.x, 0);
  EXPECT_EQ(pdev_->chan.fCursorSet, 1);
}

TEST_F(PatternTest, ARectangleFillIsPlacedInTheUnrotatedPage) {
  ASSERT_NE(Start(), nullptr);
  pdev_->chan.iPrintDirection = 90;
  pdev_->chan.adwRemembered[REMEMBERED_COLOUR] = 0;
  RECTL rc{1, 2, 3, 4};
  pdlFillRectanglePcl(pdev_, &rc, 0);
  EXPECT_EQ(Output(), kEsc + "&a0P" + kEsc + "*p1x2Y" + kEsc + "*c2a2b0P");
  pdlFillRectanglePcl(nullptr, &rc, 0);
  pdlFillRectanglePcl(pdev_, nullptr, 0);
}

}  // namespace
