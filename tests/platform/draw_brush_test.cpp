// Brushes as a printer driver receives them: pattern brushes of every DIB depth reach
// DrvRealizeBrush lazily, in their own format and direction, with their colour translation
// (a table for indexed patterns), once per brush; and the DrvDitherColor protocol of solid
// colours a monochrome raster device cannot show: asked only when the driver gives a dither
// cell, with a buffer of that cell, and its answer honoured (the driver's cell, the nearest
// solid colour, or the engine's own halftone).
#include "drawdrv/draw_fixture.h"

#include <winddi.h>

#include <cstring>

namespace {

using drawtest::Field;

class DrawBrushTest : public drawtest::DrawPrinterTest {
 protected:
  // A packed DIB of 8 x 2 pixels at `bpp`, bottom-up unless `topDown`, whose top row's first
  // byte is 0x12 and bottom row's 0x34 (a two-colour palette for indexed depths).
  static std::vector<BYTE> Dib(int bpp, bool topDown) {
    const int stride = ((8 * bpp + 31) / 32) * 4;
    const int colours = bpp <= 8 ? 2 : 0;
    std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + colours * 4 + stride * 2, 0);
    auto *h = reinterpret_cast<BITMAPINFOHEADER *>(dib.data());
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = 8;
    h->biHeight = topDown ? -2 : 2;
    h->biPlanes = 1;
    h->biBitCount = static_cast<WORD>(bpp);
    h->biCompression = BI_RGB;
    h->biClrUsed = static_cast<DWORD>(colours);
    BYTE *palette = dib.data() + sizeof(BITMAPINFOHEADER);
    if (colours) {  // white, black: the reverse of the device's, so never a trivial translation
      palette[0] = palette[1] = palette[2] = 0xFF;
      palette[4] = palette[5] = palette[6] = 0x00;
    }
    BYTE *bits = palette + colours * 4;
    BYTE *top = topDown ? bits : bits + stride;
    BYTE *bottom = topDown ? bits + stride : bits;
    top[0] = 0x12;
    bottom[0] = 0x34;
    return dib;
  }
};

TEST_F(DrawBrushTest, PatternBrushesReachTheDriverInTheirOwnFormatAndDirection) {
  struct Case {
    int bpp;
    ULONG format;
    bool table;
  };
  const Case cases[] = {{1, BMF_1BPP, true},    {4, BMF_4BPP, true},    {8, BMF_8BPP, true},
                        {16, BMF_16BPP, false}, {24, BMF_24BPP, false}, {32, BMF_32BPP, false}};
  for (const Case &c : cases) {
    for (bool topDown : {false, true}) {
      const std::string what = std::to_string(c.bpp) + (topDown ? " top-down" : " bottom-up");
      HDC dc = Open("");
      ASSERT_NE(dc, nullptr) << what;
      const std::vector<BYTE> dib = Dib(c.bpp, topDown);
      HBRUSH brush = CreateDIBPatternBrushPt(dib.data(), DIB_RGB_COLORS);
      ASSERT_NE(brush, nullptr) << what;
      RECT r{0, 0, 16, 16};
      EXPECT_EQ(FillRect(dc, &r, brush), 1) << what;
      RECT r2{20, 0, 36, 16};
      EXPECT_EQ(FillRect(dc, &r2, brush), 1) << what;
      const auto real = Calls("DrvRealizeBrush");
      ASSERT_EQ(real.size(), 1u) << what;  // once, when the driver first asks
      EXPECT_EQ(Field(real[0], "hatch"), std::to_string(HS_DDI_MAX)) << what;
      EXPECT_EQ(Field(real[0], "pat"), "8x2/" + std::to_string(c.format) + "/t0") << what;
      EXPECT_EQ(Field(real[0], "dir"), topDown ? "down" : "up") << what;
      // The rows as the driver reads them from pvScan0 and lDelta: the top row first.
      EXPECT_EQ(Field(real[0], "rows"), "12/34/") << what;
      const ULONG flags = std::strtoul(Field(real[0], "xlate").c_str(), nullptr, 16);
      EXPECT_EQ((flags & XO_TABLE) != 0, c.table) << what;
      const auto paint = Calls("DrvPaint");
      ASSERT_EQ(paint.size(), 2u) << what;
      EXPECT_EQ(Field(paint[0], "brush"), "rb:1") << what;
      EXPECT_EQ(Field(paint[1], "brush"), "rb:1") << what;
      DeleteObject(brush);
      Close(dc);
    }
  }
}

TEST_F(DrawBrushTest, NoDitherCellMeansDrvDitherColorIsNeverAsked) {
  HDC dc = Open("surface=bitmap");
  ASSERT_NE(dc, nullptr);
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  RECT r{0, 0, 16, 8};
  FillRect(dc, &r, grey);
  EXPECT_TRUE(Calls("DrvDitherColor").empty());
  EXPECT_EQ(Field(Calls("DrvRealizeBrush").at(0), "pat"), "8x8/1/t0");  // the engine's halftone
  DeleteObject(grey);
  Close(dc);
}

// The top-left 16 x 4 pixels of the page after a grey fill, with the driver's dither switches.
class DitherAnswerTest : public DrawBrushTest {
 protected:
  std::string Fill(const std::string &control, ULONG rgb = RGB(128, 128, 128)) {
    HDC dc = Open("surface=bitmap," + control);
    if (!dc) return "";
    HBRUSH brush = CreateSolidBrush(rgb);
    RECT r{0, 0, 16, 4};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    Close(dc);
    std::string page = PagePicture(), top;
    for (int y = 0; y < 4; ++y) top += page.substr(static_cast<size_t>(y) * 97, 16) + "\n";
    return top;
  }
};

TEST_F(DitherAnswerTest, TheDriversCellIsTheBrush) {
  const std::string stripes = "#.#.#.#.#.#.#.#.\n#.#.#.#.#.#.#.#.\n#.#.#.#.#.#.#.#.\n#.#.#.#.#.#.#.#.\n";
  EXPECT_EQ(Fill("dither=32x32,ditheranswer=1"), stripes);
  const auto asked = Calls("DrvDitherColor");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(Field(asked[0], "rgb"), "808080");
  EXPECT_EQ(Field(asked[0], "mode"), std::to_string(DM_DEFAULT));
  // A cell that is not a multiple of 32 wide still gets whole-dword rows.
  EXPECT_EQ(Fill("dither=8x8,ditheranswer=1"), stripes);
}

TEST_F(DitherAnswerTest, SolidTakesTheNearestDeviceColour) {
  std::string black, white;
  for (int y = 0; y < 4; ++y) {
    black += std::string(16, '#') + "\n";
    white += std::string(16, '.') + "\n";
  }
  EXPECT_EQ(Fill("dither=32x32,ditheranswer=0", RGB(100, 100, 100)), black);
  EXPECT_EQ(Fill("dither=32x32,ditheranswer=0", RGB(200, 200, 200)), white);
}

TEST_F(DitherAnswerTest, HalftoneLeavesItToTheEngine) {
  const std::string engine = Fill("");
  ASSERT_NE(engine.find('#'), std::string::npos);
  ASSERT_NE(engine.find('.'), std::string::npos);
  EXPECT_EQ(Fill("dither=32x32,ditheranswer=2"), engine);
  EXPECT_FALSE(Calls("DrvDitherColor").empty());
}

TEST_F(DitherAnswerTest, AColourDeviceIsNeverAskedForADither) {
  Fill("bpp=24,dither=32x32,ditheranswer=1");
  EXPECT_TRUE(Calls("DrvDitherColor").empty());
}

}  // namespace
