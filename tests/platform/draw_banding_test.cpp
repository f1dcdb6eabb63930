// Banding: a page drawn on a printer whose surface is a band bitmap is recorded and replayed
// once per band, offset and clipped to the band. The same page drawn unbanded, in bands of
// several heights, with the engine drawing everything or through the driver's hooks, and
// into a memory DC gives the same pixels.
#include "drawdrv/draw_fixture.h"

namespace {

// A page of drawing of every kind, crossing band edges.
void DrawPage(HDC dc) {
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 0));
  HBRUSH grey = CreateSolidBrush(RGB(140, 140, 140));
  HPEN thick = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
  HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  SetBrushOrgEx(dc, 3, 5, nullptr);

  HGDIOBJ old_brush = SelectObject(dc, hatch);
  Rectangle(dc, 4, 4, 40, 30);
  SelectObject(dc, grey);
  POINT tri[] = {{50, 2}, {90, 20}, {60, 40}};
  Polygon(dc, tri, 3);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  Ellipse(dc, 20, 20, 50, 50);
  SelectObject(dc, thick);
  MoveToEx(dc, 2, 60, nullptr);
  LineTo(dc, 90, 35);
  SelectObject(dc, dotted);
  MoveToEx(dc, 0, 45, nullptr);
  LineTo(dc, 95, 45);
  POINT bez[] = {{5, 50}, {30, 10}, {60, 70}, {90, 55}};
  PolyBezier(dc, bez, 4);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);

  // Blits from a memory bitmap: a copy, a double-size stretch and an inversion.
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(8, 8, 1, 1, nullptr);
  HGDIOBJ old_bm = SelectObject(mem, bm);
  PatBlt(mem, 0, 0, 8, 8, WHITENESS);
  PatBlt(mem, 0, 0, 4, 4, BLACKNESS);
  PatBlt(mem, 4, 4, 4, 4, BLACKNESS);
  BitBlt(dc, 70, 44, 8, 8, mem, 0, 0, SRCCOPY);
  StretchBlt(dc, 78, 40, 16, 16, mem, 0, 0, 8, 8, SRCCOPY);
  PatBlt(dc, 0, 20, 96, 6, DSTINVERT);
  SelectObject(mem, old_bm);
  DeleteObject(bm);
  DeleteDC(mem);

  TRIVERTEX v[2] = {{60, 56, 0, 0, 0, 0}, {96, 64, 0xFF00, 0xFF00, 0xFF00, 0}};
  GRADIENT_RECT m{0, 1};
  GradientFill(dc, v, 2, &m, 1, GRADIENT_FILL_RECT_H);

  DeleteObject(hatch);
  DeleteObject(grey);
  DeleteObject(thick);
  DeleteObject(dotted);
}

class DrawBandingTest : public drawtest::DrawPrinterTest {
 protected:
  // The page as the driver kept it, drawn with the given switches.
  std::string Print(const std::string &control) {
    HDC dc = Open(control);
    if (!dc) return "";
    DrawPage(dc);
    Close(dc);
    return PagePicture();
  }
};

TEST_F(DrawBandingTest, BandsOfAnyHeightGiveTheUnbandedPage) {
  std::string whole = Print("surface=bitmap,hooks=0");
  ASSERT_NE(whole, "no page");
  ASSERT_NE(whole.find('#'), std::string::npos);
  for (int bands : {1, 2, 3, 5, 7, 64}) {
    EXPECT_EQ(Print("surface=bitmap,hooks=0,bands=" + std::to_string(bands)), whole) << bands << " bands";
  }
}

TEST_F(DrawBandingTest, EachBandIsReplayedBetweenStartBandingAndNextBand) {
  Print("surface=bitmap,hooks=0,bands=3");
  std::vector<std::string> expected = {"DrvStartBanding", "DrvNextBand y=22", "DrvNextBand y=44", "DrvNextBand y=-1"};
  EXPECT_EQ(Calls("DrvStartBanding"), std::vector<std::string>{expected[0]});
  EXPECT_EQ(Calls("DrvNextBand"), std::vector<std::string>(expected.begin() + 1, expected.end()));
  // No DrvStartPage and no DrvSendPage for a banding surface.
  EXPECT_TRUE(Calls("DrvStartPage").empty());
  EXPECT_TRUE(Calls("DrvSendPage").empty());
}

TEST_F(DrawBandingTest, AnEmptyPageAfterADrawnOneStaysEmpty) {
  HDC dc = Open("surface=bitmap,hooks=0,bands=2");
  ASSERT_NE(dc, nullptr);
  DrawPage(dc);
  EXPECT_GT(EndPage(dc), 0);
  std::string first = PagePicture();
  EXPECT_NE(first.find('#'), std::string::npos);
  EXPECT_GT(StartPage(dc), 0);
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_EQ(PagePicture().find('#'), std::string::npos);
  // Drawing between pages opens the next page.
  RECT r{0, 0, 10, 10};
  EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_EQ(PagePicture().substr(0, 10), "##########");
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(DrawBandingTest, HookedBandsGetOnlyTheirOwnPartOfEachCall) {
  std::string whole = Print("surface=bitmap,hooks=0");
  // Every hook draws through the engine, so the pixels agree; and each call the driver
  // gets is clipped to its band.
  EXPECT_EQ(Print("surface=bitmap,bands=4"), whole);
  for (const auto &line : Calls("DrvPaint")) {
    std::string b = drawtest::Field(line, "bounds");
    int l, t, r, bt;
    ASSERT_EQ(std::sscanf(b.c_str(), "%d,%d,%d,%d", &l, &t, &r, &bt), 4) << line;
    EXPECT_GE(t, 0) << line;
    EXPECT_LE(bt, 16) << line;
  }
}

TEST_F(DrawBandingTest, ColourBandsToo) {
  std::string whole = Print("surface=bitmap,hooks=0,bpp=24");
  ASSERT_NE(whole.find('#'), std::string::npos);
  EXPECT_EQ(Print("surface=bitmap,hooks=0,bpp=24,bands=5"), whole);
  EXPECT_EQ(Print("surface=bitmap,bpp=24,bands=3"), whole);
}

TEST_F(DrawBandingTest, TheEnginesPageEqualsAMemoryBitmapOfTheSameDrawing) {
  std::string printed = Print("surface=bitmap,hooks=0,bands=3");
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(96, 64, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mem, bm);
  PatBlt(mem, 0, 0, 96, 64, WHITENESS);
  DrawPage(mem);
  std::string s;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 96; ++x) s += GetPixel(mem, x, y) == RGB(0, 0, 0) ? '#' : '.';
    s += '\n';
  }
  SelectObject(mem, old);
  DeleteObject(bm);
  DeleteDC(mem);
  EXPECT_EQ(s, printed);
}

TEST_F(DrawBandingTest, SpotChecksOfThePage) {
  std::string p = Print("surface=bitmap,hooks=0,bands=2");
  auto at = [&](int x, int y) { return p[static_cast<size_t>(y * 97 + x)]; };
  // The rectangle's outline (black pen), inverted by the DSTINVERT strip at rows 20 to 25.
  EXPECT_EQ(at(4, 4), '#');
  EXPECT_EQ(at(4, 21), '.');
  // The centre of the black ellipse (inverted strip does not reach row 35).
  EXPECT_EQ(at(35, 35), '#');
  // The copied bitmap: its black top-left quarter and white top-right quarter.
  EXPECT_EQ(at(71, 45), '#');
  EXPECT_EQ(at(75, 45), '.');
  // The gradient runs from black at its left edge to white at its right edge.
  EXPECT_EQ(at(60, 60), '#');
  EXPECT_EQ(at(95, 60), '.');
}

}  // namespace
