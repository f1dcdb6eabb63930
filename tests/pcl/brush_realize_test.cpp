// Brush realisation (DrvRealizeBrush) and DrvDitherColor of the PCL core: hatches from the
// built-in bits, pattern surfaces of 1, 4, 8, 16, 24 and 32 bits per pixel in both
// directions, the palette of a table translation, the one 24-bit byte order, the
// deterministic header, refusals; the dither cell the engine asks for.
#include "brush_fixture.h"
#include "hooks.h"

namespace {

using brushtest::Surface;
using brushtest::Table;

class RealizeTest : public brushtest::BrushTest {
 protected:
  void SetUp() override {
    BrushTest::SetUp();
    ASSERT_NE(Start(), nullptr);
  }
  static const ULONG *Palette(const RBRUSH *rb) {
    return reinterpret_cast<const ULONG *>(reinterpret_cast<const BYTE *>(rb) + rb->offPalette);
  }
};

TEST_F(RealizeTest, HatchesTakeTheBuiltInBitsAndTheirColours) {
  const BYTE expected[6][8] = {
      {0xFF, 0, 0, 0, 0, 0, 0, 0},
      {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
      {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
      {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
      {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},
      {0x01, 0x82, 0x44, 0x28, 0x10, 0x28, 0x44, 0x82},
  };
  // The engine's hatch surface and its translation: index 0 the line colour, 1 the background.
  Surface hatch(8, 8, BMF_1BPP, true);
  Table colours({0x0000FF, 0x00FF00});
  for (ULONG h = 0; h < HS_DDI_MAX; ++h) {
    const RBRUSH *rb = Realize(&hatch.so, &colours.xo, h);
    ASSERT_NE(rb, nullptr) << h;
    EXPECT_EQ(rb->cx, 8);
    EXPECT_EQ(rb->cy, 8);
    EXPECT_EQ(rb->iFormat, static_cast<ULONG>(BMF_1BPP));
    EXPECT_EQ(rb->lDelta, 4);  // one-bit rows are whole dwords too
    EXPECT_EQ(rb->fl, RBRUSH_TOPDOWN);
    EXPECT_EQ(rb->iHatch, h);
    EXPECT_EQ(rb->iUniq, 77u);
    EXPECT_EQ(rb->ulReserved, 0u);
    for (int y = 0; y < 8; ++y) {
      EXPECT_EQ(RbrushBits(rb)[y * 4], expected[h][y]) << h << " row " << y;
      for (int pad = 1; pad < 4; ++pad) EXPECT_EQ(RbrushBits(rb)[y * 4 + pad], 0);
    }
    // A set bit draws the line: the line colour is the palette's entry 1.
    ASSERT_EQ(rb->cPalette, 2u);
    EXPECT_EQ(rb->offPalette, sizeof(RBRUSH) + 32);
    EXPECT_EQ(Palette(rb)[0], 0x00FF00u);
    EXPECT_EQ(Palette(rb)[1], 0x0000FFu);
    EXPECT_EQ(pdlBrushPixelColour(rb, 0, 0), (expected[h][0] & 0x80) ? 0x0000FFu : 0x00FF00u);
  }
  // Without a translation the lines are black on white.
  const RBRUSH *plain = Realize(nullptr, nullptr, HS_CROSS);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(pdlBrushPixelColour(plain, 4, 0), 0x000000u);
  EXPECT_EQ(pdlBrushPixelColour(plain, 0, 0), 0xFFFFFFu);
}

TEST_F(RealizeTest, IndexedPatternsKeepTheirRowsDirectionAndPalette) {
  struct Case {
    ULONG format;
    ULONG bpp;
    bool topDown;
    LONG stride;  // row bytes of a 10-pixel row
  };
  const Case cases[] = {
      {BMF_1BPP, 1, true, 4},  {BMF_1BPP, 1, false, 4}, {BMF_4BPP, 4, true, 8},
      {BMF_4BPP, 4, false, 8}, {BMF_8BPP, 8, true, 12}, {BMF_8BPP, 8, false, 12},
  };
  for (const Case &c : cases) {
    const std::string what = std::to_string(c.bpp) + (c.topDown ? " top-down" : " bottom-up");
    Surface s(10, 3, c.format, c.topDown);
    const ULONG maxValue = (1u << c.bpp) - 1;
    auto value = [&](LONG x, LONG y) { return static_cast<ULONG>((x * 3 + y * 5 + 1) % (maxValue + 1)); };
    for (LONG y = 0; y < 3; ++y)
      for (LONG x = 0; x < 10; ++x) {
        BYTE *row = s.Row(y);
        const ULONG v = value(x, y);
        if (c.bpp == 1) row[x / 8] = static_cast<BYTE>(row[x / 8] | (v << (7 - x % 8)));
        else if (c.bpp == 4) row[x / 2] = static_cast<BYTE>(row[x / 2] | (x % 2 ? v : v << 4));
        else row[x] = static_cast<BYTE>(v);
      }
    // More entries than the format has values: only the format's are kept.
    std::vector<ULONG> entries(300);
    for (size_t i = 0; i < entries.size(); ++i) entries[i] = 0x010203 * static_cast<ULONG>(i) & 0xFFFFFF;
    Table table(entries);
    const RBRUSH *rb = Realize(&s.so, &table.xo);
    ASSERT_NE(rb, nullptr) << what;
    EXPECT_EQ(rb->iFormat, c.format) << what;
    EXPECT_EQ(rb->lDelta, c.topDown ? c.stride : -c.stride) << what;
    EXPECT_EQ(rb->fl, c.topDown ? RBRUSH_TOPDOWN : 0u) << what;
    EXPECT_EQ(rb->iHatch, static_cast<ULONG>(HS_DDI_MAX));
    EXPECT_EQ(rb->cPalette, std::min<ULONG>(300, maxValue + 1)) << what;
    EXPECT_EQ(rb->offPalette, sizeof(RBRUSH) + 3 * c.stride) << what;
    for (ULONG i = 0; i < rb->cPalette; ++i) ASSERT_EQ(Palette(rb)[i], entries[i]) << what;
    // The memory rows are the surface's, in its own order.
    for (LONG m = 0; m < 3; ++m)
      EXPECT_EQ(0, memcmp(RbrushBits(rb) + m * c.stride, s.bits.data() + m * s.stride, c.stride)) << what;
    for (LONG y = 0; y < 3; ++y)
      for (LONG x = 0; x < 10; ++x) {
        EXPECT_EQ(pdlGetBrushPixel(rb, x, y, FALSE), value(x, y)) << what << " " << x << "," << y;
        EXPECT_EQ(pdlGetBrushPixel(rb, x, y, TRUE), entries[value(x, y)]) << what;
      }
    // Coordinates wrap around the brush.
    EXPECT_EQ(pdlGetBrushPixel(rb, -1, 4, FALSE), value(9, 1)) << what;
  }
}

TEST_F(RealizeTest, DeepPatternsBecomeTopDownRgbThroughTheTranslation) {
  struct Case {
    ULONG format;
    ULONG bpp;
    bool topDown;
  };
  const Case cases[] = {{BMF_16BPP, 16, true}, {BMF_16BPP, 16, false}, {BMF_24BPP, 24, true},
                        {BMF_24BPP, 24, false}, {BMF_32BPP, 32, true}, {BMF_32BPP, 32, false}};
  // The translation gives each of the pixel values 0 to 5 its own colour.
  Table colours({0x332211, 0x0000FF, 0x00FF00, 0xFF0000, 0x808080, 0x123456});
  for (const Case &c : cases) {
    const std::string what = std::to_string(c.bpp) + (c.topDown ? " top-down" : " bottom-up");
    Surface s(5, 2, c.format, c.topDown);
    for (LONG y = 0; y < 2; ++y)
      for (LONG x = 0; x < 5; ++x) s.Row(y)[x * (c.bpp / 8)] = static_cast<BYTE>((x + y * 2) % 6);
    const RBRUSH *rb = Realize(&s.so, &colours.xo);
    ASSERT_NE(rb, nullptr) << what;
    EXPECT_EQ(rb->iFormat, static_cast<ULONG>(BMF_24BPP)) << what;
    EXPECT_EQ(rb->lDelta, 16) << what;  // 15 bytes rounded up to a dword
    EXPECT_EQ(rb->fl, RBRUSH_TOPDOWN) << what;
    EXPECT_EQ(rb->cPalette, 0u) << what;
    for (LONG y = 0; y < 2; ++y)
      for (LONG x = 0; x < 5; ++x) {
        const ULONG colour = colours.entries[(x + y * 2) % 6];
        EXPECT_EQ(pdlGetBrushPixel(rb, x, y, TRUE), colour) << what;
        // Stored red, green, blue whatever the source order.
        const BYTE *p = RbrushBits(rb) + y * 16 + x * 3;
        EXPECT_EQ(p[0], colour & 0xFF) << what;
        EXPECT_EQ(p[1], (colour >> 8) & 0xFF) << what;
        EXPECT_EQ(p[2], (colour >> 16) & 0xFF) << what;
      }
  }
}

TEST_F(RealizeTest, PixelsAndPaletteAreColoursAlsoOnTheBlackAndWhiteRasterDevice) {
  Disable(pdev_);
  pdev_ = nullptr;
  Dm()->iGraphicsMode = 0;  // raster: the device palette is {black, white}
  ASSERT_NE(Start(), nullptr);
  ASSERT_EQ(pdev_->iRenderMode, RENDER_RASTER);
  Surface one(8, 1, BMF_1BPP, true);
  one.bits[0] = 0x0F;
  Table mono({1, 0});  // what the engine's translation to the device palette gives
  const RBRUSH *rb = Realize(&one.so, &mono.xo);
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(pdlBrushPixelColour(rb, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(pdlBrushPixelColour(rb, 7, 0), 0x000000u);
  Surface deep(2, 1, BMF_32BPP, true);
  deep.bits[0] = 1;
  Table toIndex({0, 1});
  const RBRUSH *d = Realize(&deep.so, &toIndex.xo);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(pdlGetBrushPixel(d, 0, 0, TRUE), 0xFFFFFFu);
  EXPECT_EQ(pdlGetBrushPixel(d, 1, 0, TRUE), 0x000000u);
}

TEST_F(RealizeTest, TheHeaderIsTheSameForTheSameBrush) {
  Surface s(3, 3, BMF_8BPP, false);
  Table t({0x111111, 0x222222});
  const RBRUSH *a = Realize(&s.so, &t.xo);
  const RBRUSH *b = Realize(&s.so, &t.xo);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(0, memcmp(a, b, sizeof(RBRUSH)));
  // Nothing of the block is left as the allocator handed it over (pad bytes included).
  const BYTE *bytes = reinterpret_cast<const BYTE *>(a);
  const size_t size = a->offPalette + a->cPalette * sizeof(ULONG);
  EXPECT_EQ(size, sizeof(RBRUSH) + 12 + 8);
  for (size_t i = sizeof(RBRUSH); i < size; ++i) EXPECT_NE(bytes[i], 0xA5) << i;
}

TEST_F(RealizeTest, UnreadablePatternsAreRefused) {
  Surface good(4, 4, BMF_8BPP, true);
  SURFOBJ noBits = good.so;
  noBits.pvScan0 = nullptr;
  SURFOBJ badFormat = good.so;
  badFormat.iBitmapFormat = BMF_8RLE;
  SURFOBJ empty = good.so;
  empty.sizlBitmap = {0, 4};
  SURFOBJ narrow = good.so;
  narrow.lDelta = 2;  // rows cannot hold four 8-bit pixels
  for (SURFOBJ *so : {&noBits, &badFormat, &empty, &narrow, static_cast<SURFOBJ *>(nullptr)})
    EXPECT_EQ(Realize(so, nullptr), nullptr);
  EXPECT_NE(Realize(&good.so, nullptr), nullptr);
}

TEST_F(RealizeTest, TheHookRefusesABadDeviceContext) {
  Surface pattern(8, 8, BMF_1BPP, true);
  BRUSHOBJ bo{};
  SURFOBJ target{};
  DWORD junk[8] = {};
  target.dhpdev = reinterpret_cast<DHPDEV>(junk);
  SetLastError(0);
  EXPECT_FALSE(pdlRealizeBrush(&bo, &target, &pattern.so, nullptr, nullptr, HS_DDI_MAX));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(pdlRealizeBrush(&bo, nullptr, &pattern.so, nullptr, nullptr, HS_DDI_MAX));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A good device context but no brush object to hold the realisation.
  target.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
  SetLastError(0);
  EXPECT_FALSE(pdlRealizeBrush(nullptr, &target, &pattern.so, nullptr, nullptr, HS_DDI_MAX));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// ---- DrvDitherColor ------------------------------------------------------------------------

TEST_F(RealizeTest, DitherColorFillsTheRoundedCellWithWhiteAsSetBits) {
  for (LONG dither : {0, 1}) {
    Disable(pdev_);
    pdev_ = nullptr;
    Dm()->iGraphicsMode = 0;
    Dm()->iDitherType = dither;
    ASSERT_NE(Start(), nullptr);
    const HTRECORD *ht = pdev_->pHalftone;
    ASSERT_NE(ht, nullptr);
    for (ULONG rgb : {0x000000u, 0x808080u, 0x3060C0u, 0xFFFFFFu}) {
      // 32 x 32 bits (the cell sides rounded up to 32), then a guard that must stay.
      std::vector<BYTE> buffer(32 * 4 + 16, 0x5A);
      EXPECT_EQ(pdlDitherColor(reinterpret_cast<DHPDEV>(pdev_), DM_MONOCHROME, rgb, reinterpret_cast<ULONG *>(buffer.data())),
                2u);
      const BYTE *cell = pdlGetHalftoneCell(pdev_, pdlRgbToGray(pdev_, rgb));
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          const int cx = x % ht->cCellWidth, cy = y % ht->cCellHeight;
          const bool ink = (cell[cy * ht->cRowBytes + cx / 8] >> (7 - cx % 8)) & 1;
          const bool white = (buffer[y * 4 + x / 8] >> (7 - x % 8)) & 1;
          ASSERT_EQ(white, !ink) << std::hex << rgb << " at " << std::dec << x << "," << y;
        }
      for (size_t i = 128; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0x5A);
    }
  }
}

TEST_F(RealizeTest, DitherColorAnswersHalftoneWithoutFillingForBadInput) {
  std::vector<ULONG> buffer(64, 0x12345678);
  DWORD junk[8] = {};
  EXPECT_EQ(pdlDitherColor(reinterpret_cast<DHPDEV>(junk), DM_DEFAULT, 0x808080, buffer.data()), 2u);
  EXPECT_EQ(pdlDitherColor(nullptr, DM_DEFAULT, 0x808080, buffer.data()), 2u);
  for (ULONG v : buffer) EXPECT_EQ(v, 0x12345678u);
  EXPECT_EQ(pdlDitherColor(reinterpret_cast<DHPDEV>(pdev_), DM_DEFAULT, 0x808080, nullptr), 2u);
}

}  // namespace
