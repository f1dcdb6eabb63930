// Text on a banding page: ExtTextOutW is recorded with the page and replayed once per band,
// offset and clipped to the band, so that the same page of text (plain, opaque, clipped and
// through a complex clip region) with a rectangle comes out the same unbanded, in bands of
// any height, drawn by the engine or through the driver's DrvTextOut, and in a memory DC.
// DrvTextOut receives the clip as a CLIPOBJ, the text colour as the foreground brush and the
// background colour as the opaque brush with ETO_OPAQUE's rectangle.
#include "drawdrv/draw_fixture.h"

namespace {

HFONT Arial(LONG height) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = FW_BOLD;
  lf.lfCharSet = ANSI_CHARSET;
  const char16_t face[] = u"Arial";
  for (size_t i = 0; i < sizeof face / sizeof face[0]; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}

// A page of text crossing band edges, with a rectangle under part of it.
void DrawTextPage(HDC dc) {
  HFONT big = Arial(-22), small = Arial(-13);
  HGDIOBJ old_font = SelectObject(dc, big);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  Rectangle(dc, 2, 2, 60, 34);
  EXPECT_TRUE(TextOutW(dc, 4, 6, u"Bgjq", 4));

  // White text on a black opaque rectangle.
  SelectObject(dc, small);
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkColor(dc, RGB(0, 0, 0));
  RECT box{6, 36, 90, 52};
  EXPECT_TRUE(ExtTextOutW(dc, 8, 37, ETO_OPAQUE, &box, u"Hello", 5, nullptr));

  // Text cut by its own clipping rectangle.
  SetTextColor(dc, RGB(0, 0, 0));
  RECT cut{64, 4, 82, 30};
  EXPECT_TRUE(ExtTextOutW(dc, 60, 8, ETO_CLIPPED, &cut, u"WMW", 3, nullptr));

  // Text through a clip region of two rectangles.
  HRGN a = CreateRectRgn(0, 50, 30, 64), b = CreateRectRgn(40, 56, 96, 64);
  CombineRgn(a, a, b, RGN_OR);
  SelectClipRgn(dc, a);
  SelectObject(dc, big);
  EXPECT_TRUE(TextOutW(dc, 0, 44, u"MMMMMM", 6));
  SelectClipRgn(dc, nullptr);
  DeleteObject(a);
  DeleteObject(b);

  SelectObject(dc, old_font);
  DeleteObject(big);
  DeleteObject(small);
}

class TextBandingTest : public drawtest::DrawPrinterTest {
 protected:
  std::string Print(const std::string &control) {
    HDC dc = Open(control);
    if (!dc) return "";
    DrawTextPage(dc);
    Close(dc);
    return PagePicture();
  }
};

TEST_F(TextBandingTest, BandsOfAnyHeightGiveTheUnbandedPage) {
  std::string whole = Print("surface=bitmap,hooks=0");
  ASSERT_NE(whole, "no page");
  for (int bands : {1, 2, 3, 5, 7, 64}) {
    EXPECT_EQ(Print("surface=bitmap,hooks=0,bands=" + std::to_string(bands)), whole) << bands << " bands";
    // Through DrvTextOut and EngTextOut with the band's CLIPOBJ and brushes.
    EXPECT_EQ(Print("surface=bitmap,bands=" + std::to_string(bands)), whole) << bands << " hooked bands";
  }
  EXPECT_EQ(Print("surface=bitmap"), whole);
}

TEST_F(TextBandingTest, ColourBandsToo) {
  std::string whole = Print("surface=bitmap,hooks=0,bpp=24");
  ASSERT_NE(whole.find('#'), std::string::npos);
  EXPECT_EQ(Print("surface=bitmap,hooks=0,bpp=24,bands=4"), whole);
  EXPECT_EQ(Print("surface=bitmap,bpp=24,bands=3"), whole);
}

TEST_F(TextBandingTest, TheTextIsOnThePage) {
  std::string p = Print("surface=bitmap,hooks=0,bands=3");
  ASSERT_EQ(p.size(), static_cast<size_t>(97 * 64));
  auto row_ink = [&](int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += p[static_cast<size_t>(y * 97 + x)] == '#';
    return n;
  };
  // The big string inside the rectangle (rows 7 to 31, both sides of the band edge at 22).
  EXPECT_GT(row_ink(4, 58, 7, 22), 10);
  EXPECT_GT(row_ink(4, 58, 22, 32), 3);  // the descenders of g, j and q
  // The opaque box is black around the white letters: mostly ink, not all.
  int box = row_ink(6, 90, 36, 52), area = 84 * 16;
  EXPECT_GT(box, area / 2);
  EXPECT_LT(box, area);
  // ETO_CLIPPED: nothing left of its rectangle's edge at x = 64 between the rectangle and it.
  EXPECT_EQ(row_ink(61, 64, 8, 30), 0);
  EXPECT_GT(row_ink(64, 82, 8, 30), 10);
  // The clip region: the big M's reach only its two rectangles.
  EXPECT_EQ(row_ink(30, 40, 52, 64), 0);
  EXPECT_EQ(row_ink(40, 96, 52, 56), 0);
  EXPECT_GT(row_ink(0, 30, 52, 64), 5);
  EXPECT_GT(row_ink(40, 96, 56, 64), 5);
}

TEST_F(TextBandingTest, TheBandedPageEqualsAMemoryBitmapOfTheSameDrawing) {
  std::string printed = Print("surface=bitmap,bands=5");
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(96, 64, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mem, bm);
  PatBlt(mem, 0, 0, 96, 64, WHITENESS);
  DrawTextPage(mem);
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

TEST_F(TextBandingTest, DrvTextOutGetsTheClipTheColoursAndTheMix) {
  HDC dc = Open("surface=bitmap,bpp=24,bands=4");  // bands of 16 rows
  ASSERT_NE(dc, nullptr);
  HFONT f = Arial(-13);
  HGDIOBJ old = SelectObject(dc, f);
  SetTextColor(dc, RGB(200, 0, 0));
  SetBkColor(dc, RGB(0, 0, 255));
  RECT box{10, 8, 70, 28};  // the second band starts at row 16
  ASSERT_TRUE(ExtTextOutW(dc, 12, 10, ETO_OPAQUE, &box, u"Ab", 2, nullptr));
  SelectObject(dc, old);
  DeleteObject(f);
  ClearLog();
  Close(dc);
  std::vector<std::string> calls = Calls("DrvTextOut");
  ASSERT_EQ(calls.size(), 2u);  // the first two bands; the others see nothing of it
  const char *orect[] = {"10,8,70,28", "10,-8,70,12"};
  for (size_t i = 0; i < calls.size(); ++i) {
    const std::string &line = calls[i];
    EXPECT_EQ(drawtest::Field(line, "n"), "2") << line;
    EXPECT_NE(drawtest::Field(line, "clip"), "null") << line;
    EXPECT_EQ(drawtest::Field(line, "fore:brush").substr(0, 6), "solid:") << line;
    EXPECT_EQ(drawtest::Field(line, "forecolor"), "C8") << line;
    EXPECT_EQ(drawtest::Field(line, "opaque:brush").substr(0, 6), "solid:") << line;
    EXPECT_EQ(drawtest::Field(line, "opaquecolor"), "FF0000") << line;
    EXPECT_EQ(drawtest::Field(line, "orect"), orect[i]) << line;
    EXPECT_EQ(drawtest::Field(line, "extra"), "null") << line;
    EXPECT_EQ(drawtest::Field(line, "mix"), "D0D") << line;
    EXPECT_EQ(drawtest::Field(line, "font"), "set") << line;
    // The clip keeps the driver inside its band.
    int l, t, r, b;
    ASSERT_EQ(std::sscanf(drawtest::Field(line, "bounds").c_str(), "%d,%d,%d,%d", &l, &t, &r, &b), 4) << line;
    EXPECT_GE(t, 0) << line;
    EXPECT_LE(b, 16) << line;
  }
}

TEST_F(TextBandingTest, DrvTextOutOnAnUnbandedPageGetsPageCoordinates) {
  HDC dc = Open("surface=bitmap");
  ASSERT_NE(dc, nullptr);
  HFONT f = Arial(-13);
  HGDIOBJ old = SelectObject(dc, f);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  ASSERT_TRUE(TextOutW(dc, 20, 30, u"x", 1));
  // A clip region of two rectangles reaches the driver as a complex clip.
  HRGN a = CreateRectRgn(0, 0, 24, 64), b = CreateRectRgn(26, 0, 96, 64);
  CombineRgn(a, a, b, RGN_OR);
  SelectClipRgn(dc, a);
  ASSERT_TRUE(TextOutW(dc, 20, 30, u"MM", 2));
  SelectClipRgn(dc, nullptr);
  DeleteObject(a);
  DeleteObject(b);
  SelectObject(dc, old);
  DeleteObject(f);
  std::vector<std::string> calls = Calls("DrvTextOut");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(drawtest::Field(calls[0], "orect"), "null") << calls[0];  // transparent: no opaque box
  EXPECT_EQ(drawtest::Field(calls[0], "opaque:brush"), "null") << calls[0];
  EXPECT_EQ(drawtest::Field(calls[0], "fore:brush").substr(0, 6), "solid:") << calls[0];
  EXPECT_NE(drawtest::Field(calls[0], "clip"), "null") << calls[0];
  EXPECT_EQ(drawtest::Field(calls[1], "clip").substr(0, 1), "3") << calls[1];  // DC_COMPLEX
  Close(dc);
}

}  // namespace
