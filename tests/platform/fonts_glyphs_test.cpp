// Glyph images the engine draws itself: text on a memory DC holding a 1-bpp bitmap matches
// small pictures of the expected ink, written out here ('#' ink, '.' paper).
#include <gtest/gtest.h>
#include <machine_test.h>
#include <platform_test.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char kLiberation[] = "/usr/share/fonts/truetype/liberation";

class GlyphPictureTest : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    setenv("VARKO_FONT_DIRS", kLiberation, 1);
    dc_ = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc_, nullptr);
  }
  void TearDown() override {
    DeleteDC(dc_);
    unsetenv("VARKO_FONT_DIRS");
    MachineTest::TearDown();
  }
  // Draws `text` at (x, y) (top-left alignment, transparent background) in a w x h bitmap
  // and answers the picture of its rows.
  std::string Draw(const char16_t *face, LONG height, int w, int h, int x, int y, const char16_t *text) {
    HBITMAP bm = CreateBitmap(w, h, 1, 1, nullptr);
    HGDIOBJ old_bm = SelectObject(dc_, bm);
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfCharSet = DEFAULT_CHARSET;
    for (size_t i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    HFONT f = CreateFontIndirectW(&lf);
    HGDIOBJ old_f = SelectObject(dc_, f);
    RECT all{0, 0, w, h};
    SetBkColor(dc_, RGB(255, 255, 255));
    ExtTextOutW(dc_, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, RGB(0, 0, 0));
    EXPECT_TRUE(TextOutW(dc_, x, y, text, static_cast<int>(std::char_traits<char16_t>::length(text))));
    int stride = (w + 15) / 16 * 2;
    std::vector<unsigned char> bits(static_cast<size_t>(stride) * h);
    EXPECT_EQ(GetBitmapBits(bm, static_cast<LONG>(bits.size()), bits.data()), static_cast<LONG>(bits.size()));
    std::string s;
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < w; ++c) s += (bits[size_t(r) * stride + c / 8] & (0x80 >> (c % 8))) ? '.' : '#';
      s += '\n';
    }
    SelectObject(dc_, old_f);
    DeleteObject(f);
    SelectObject(dc_, old_bm);
    DeleteObject(bm);
    return s;
  }
  HDC dc_ = nullptr;
};

// "TH" in Liberation Mono (Courier New's substitute), 16-pixel em, top-left at (1, 0).
const char kTH[] =
    "........................\n"
    "........................\n"
    "..########..##....#.....\n"
    "..########..##....#.....\n"
    ".....##.....##....#.....\n"
    ".....##.....##....#.....\n"
    ".....##.....##....#.....\n"
    ".....##.....#######.....\n"
    ".....##.....##....#.....\n"
    ".....##.....##....#.....\n"
    ".....##.....##....#.....\n"
    ".....##.....##....#.....\n"
    ".....##.....##....#.....\n"
    "........................\n";

// The picture moved right by n columns (paper coming in at the left, ink leaving at the right).
std::string Shifted(const std::string &pic, size_t n) {
  std::string out;
  size_t start = 0;
  while (start < pic.size()) {
    size_t end = pic.find('\n', start);
    std::string row = pic.substr(start, end - start);
    out += (std::string(n, '.') + row).substr(0, row.size()) + "\n";
    start = end + 1;
  }
  return out;
}

TEST_F(GlyphPictureTest, MonospacedCapitals) {
  EXPECT_EQ(Draw(u"Courier New", -16, 24, 14, 1, 0, u"TH"), kTH);
}

TEST_F(GlyphPictureTest, WholePixelMovesMoveTheImage) {
  for (int dx : {1, 3}) EXPECT_EQ(Draw(u"Courier New", -16, 24, 14, 1 + dx, 0, u"TH"), Shifted(kTH, size_t(dx))) << dx;
  // One row down: the blank top row goes, a blank one is cut at the bottom.
  std::string down = std::string(25, '.');
  down[24] = '\n';
  std::string want = down + std::string(kTH).substr(0, std::string(kTH).size() - 25);
  EXPECT_EQ(Draw(u"Courier New", -16, 24, 14, 1, 1, u"TH"), want);
}

TEST_F(GlyphPictureTest, ClippedTextKeepsOnlyTheInsidePart) {
  // ETO_CLIPPED to the left half: the T stays, the H is cut away.
  HBITMAP bm = CreateBitmap(24, 14, 1, 1, nullptr);
  HGDIOBJ old_bm = SelectObject(dc_, bm);
  LOGFONTW lf{};
  lf.lfHeight = -16;
  std::char_traits<char16_t>::copy(lf.lfFaceName, u"Courier New", 12);
  HFONT f = CreateFontIndirectW(&lf);
  HGDIOBJ old_f = SelectObject(dc_, f);
  RECT all{0, 0, 24, 14};
  SetBkColor(dc_, RGB(255, 255, 255));
  ASSERT_TRUE(ExtTextOutW(dc_, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr));
  SetBkMode(dc_, TRANSPARENT);
  RECT clip{0, 0, 11, 14};
  ASSERT_TRUE(ExtTextOutW(dc_, 1, 0, ETO_CLIPPED, &clip, u"TH", 2, nullptr));
  std::vector<unsigned char> bits(4 * 14);
  ASSERT_EQ(GetBitmapBits(bm, 56, bits.data()), 56);
  std::string got;
  for (int r = 0; r < 14; ++r) {
    for (int c = 0; c < 24; ++c) got += (bits[size_t(r) * 4 + c / 8] & (0x80 >> (c % 8))) ? '.' : '#';
    got += '\n';
  }
  std::string want = kTH;
  for (size_t r = 0; r < 14; ++r)
    for (size_t c = 11; c < 24; ++c) want[r * 25 + c] = '.';
  EXPECT_EQ(got, want);
  SelectObject(dc_, old_f);
  DeleteObject(f);
  SelectObject(dc_, old_bm);
  DeleteObject(bm);
}

// The engine's glyph cache behind text drawing: every font realisation draws its own glyphs,
// the font core's own bitmaps, also when many realisations of the same face take turns (a
// cache keyed wrongly would hand one size's glyphs to another), and the same text gives the
// same ink on targets of 1 and 32 bits per pixel (the cached masks go through each depth's
// blit path).
class GlyphCacheTest : public GlyphPictureTest {
 protected:
  static constexpr int kW = 160, kH = 60;

  // `face` with characters `height` pixels high.
  static HFONT MakeFont(const char16_t *face, LONG height) {
    LOGFONTW lf{};
    lf.lfHeight = -height;
    for (size_t i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
  }

  // `text` in `face` at `height` pixels drawn black on white, transparent, at (3, 2) of a DIB of
  // `bpp` bits per pixel; the picture of its ink ('#' where a pixel is not white).
  std::string DrawDib(const char16_t *face, LONG height, int bpp, const char16_t *text = u"Ag&W") {
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD colors[2];
    } bi{};
    bi.h.biSize = sizeof(BITMAPINFOHEADER);
    bi.h.biWidth = kW;
    bi.h.biHeight = -kH;
    bi.h.biPlanes = 1;
    bi.h.biBitCount = static_cast<WORD>(bpp);
    bi.h.biCompression = BI_RGB;
    bi.colors[1] = RGBQUAD{255, 255, 255, 0};
    void *pv = nullptr;
    HBITMAP bm = CreateDIBSection(dc_, reinterpret_cast<const BITMAPINFO *>(&bi), DIB_RGB_COLORS, &pv, nullptr, 0);
    EXPECT_NE(bm, nullptr);
    if (!bm) return {};
    HGDIOBJ old_bm = SelectObject(dc_, bm);
    PatBlt(dc_, 0, 0, kW, kH, WHITENESS);
    HFONT f = MakeFont(face, height);
    HGDIOBJ old_f = SelectObject(dc_, f);
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, RGB(0, 0, 0));
    EXPECT_TRUE(TextOutW(dc_, 3, 2, text, static_cast<int>(std::char_traits<char16_t>::length(text))));
    const int stride = (kW * bpp + 31) / 32 * 4;
    const auto *bits = static_cast<const BYTE *>(pv);
    std::string s;
    for (int y = 0; y < kH; ++y) {
      const BYTE *row = bits + static_cast<size_t>(y) * stride;
      for (int x = 0; x < kW; ++x) {
        bool ink;
        if (bpp == 1) ink = !(row[x / 8] & (0x80 >> (x % 8)));
        else ink = row[4 * x] != 0xFF || row[4 * x + 1] != 0xFF || row[4 * x + 2] != 0xFF;
        s += ink ? '#' : '.';
      }
      s += '\n';
    }
    SelectObject(dc_, old_f);
    DeleteObject(f);
    SelectObject(dc_, old_bm);
    DeleteObject(bm);
    return s;
  }

  // The picture of one character drawn from its bitmap as the font core gives it
  // (GetGlyphOutlineW, not through the engine's cache), placed as TextOut at (3, 2) places it.
  std::string Reference(const char16_t *face, LONG height, char16_t ch) {
    HFONT f = MakeFont(face, height);
    HGDIOBJ old_f = SelectObject(dc_, f);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc_, &tm);
    GLYPHMETRICS gm{};
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    const DWORD need = GetGlyphOutlineW(dc_, ch, GGO_BITMAP, &gm, 0, nullptr, &identity);
    std::vector<BYTE> bits(need ? need : 1);
    GetGlyphOutlineW(dc_, ch, GGO_BITMAP, &gm, need, bits.data(), &identity);
    SelectObject(dc_, old_f);
    DeleteObject(f);
    std::string s(static_cast<size_t>(kH) * (kW + 1), '.');
    for (int y = 0; y < kH; ++y) s[static_cast<size_t>(y) * (kW + 1) + kW] = '\n';
    if (need == 0) return s;
    const size_t row = (gm.gmBlackBoxX + 31) / 32 * 4;
    for (UINT gy = 0; gy < gm.gmBlackBoxY; ++gy)
      for (UINT gx = 0; gx < gm.gmBlackBoxX; ++gx) {
        if (!(bits[gy * row + gx / 8] & (0x80 >> (gx % 8)))) continue;
        const int x = 3 + gm.gmptGlyphOrigin.x + static_cast<int>(gx);
        const int y = 2 + tm.tmAscent - gm.gmptGlyphOrigin.y + static_cast<int>(gy);
        if (x >= 0 && y >= 0 && x < kW && y < kH) s[static_cast<size_t>(y) * (kW + 1) + x] = '#';
      }
    return s;
  }

};

TEST_F(GlyphCacheTest, EachRealisationDrawsItsOwnGlyphsWhenTheyTakeTurns) {
  struct Font {
    const char16_t *face;
    LONG height;
  };
  const Font fonts[] = {{u"Liberation Sans", 20}, {u"Liberation Sans", 21}, {u"Liberation Sans", 40},
                        {u"Liberation Serif", 20}, {u"Liberation Mono", 20}, {u"Liberation Sans", 33}};
  std::vector<std::string> first;
  for (const Font &f : fonts) first.push_back(DrawDib(f.face, f.height, 1));
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_NE(first[i].find('#'), std::string::npos) << i;
    for (size_t k = 0; k < i; ++k) EXPECT_NE(first[i], first[k]) << i << " and " << k << " draw the same";
  }
  // In the opposite order, every realisation's glyphs now come from the cache, and each one
  // is the font core's own bitmap of the glyph.
  for (size_t i = first.size(); i-- > 0;) {
    EXPECT_EQ(DrawDib(fonts[i].face, fonts[i].height, 1), first[i]) << "font " << i << " the second time";
    for (const char16_t *ch : {u"A", u"g", u"&", u"W"})
      EXPECT_EQ(DrawDib(fonts[i].face, fonts[i].height, 1, ch), Reference(fonts[i].face, fonts[i].height, ch[0]))
          << "font " << i << ", character " << static_cast<char>(ch[0]);
  }
}

TEST_F(GlyphCacheTest, TheSameInkOnOneAndThirtyTwoBitsPerPixel) {
  for (LONG height : {13, 27, 44}) {
    SCOPED_TRACE(height);
    const std::string mono = DrawDib(u"Liberation Serif", height, 1);
    EXPECT_NE(mono.find('#'), std::string::npos);
    EXPECT_EQ(DrawDib(u"Liberation Serif", height, 32), mono);
  }
}

}  // namespace
