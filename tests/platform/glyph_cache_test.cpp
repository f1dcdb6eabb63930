// The engine's glyph cache behind text drawing: every font realisation draws its own glyphs,
// also when many realisations of the same face take turns (a cache keyed wrongly would hand
// one size's glyphs to another), and the same text gives the same ink on targets of 1 and 32
// bits per pixel (the cached masks go through each depth's blit path).
#include <gtest/gtest.h>
#include <machine_test.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char kLiberation[] = "/usr/share/fonts/truetype/liberation";
constexpr int kW = 160, kH = 60;

class GlyphCacheTest : public plattest::MachineTest {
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

  // `text` in `face` at `height` pixels drawn black on white, transparent, at (3, 2) of a DIB of
  // `bpp` bits per pixel; the picture of its ink ('#' where a pixel is not white).
  std::string Draw(const char16_t *face, LONG height, int bpp, const char16_t *text = u"Ag&W") {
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
    LOGFONTW lf{};
    lf.lfHeight = -height;
    for (size_t i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    HFONT f = CreateFontIndirectW(&lf);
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
    LOGFONTW lf{};
    lf.lfHeight = -height;
    for (size_t i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    HFONT f = CreateFontIndirectW(&lf);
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

  HDC dc_ = nullptr;
};

TEST_F(GlyphCacheTest, EachRealisationDrawsItsOwnGlyphsWhenTheyTakeTurns) {
  struct Font {
    const char16_t *face;
    LONG height;
  };
  const Font fonts[] = {{u"Liberation Sans", 20}, {u"Liberation Sans", 21}, {u"Liberation Sans", 40},
                        {u"Liberation Serif", 20}, {u"Liberation Mono", 20}, {u"Liberation Sans", 33}};
  std::vector<std::string> first;
  for (const Font &f : fonts) first.push_back(Draw(f.face, f.height, 1));
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_NE(first[i].find('#'), std::string::npos) << i;
    for (size_t k = 0; k < i; ++k) EXPECT_NE(first[i], first[k]) << i << " and " << k << " draw the same";
  }
  // In the opposite order, every realisation's glyphs now come from the cache, and each one
  // is the font core's own bitmap of the glyph.
  for (size_t i = first.size(); i-- > 0;) {
    EXPECT_EQ(Draw(fonts[i].face, fonts[i].height, 1), first[i]) << "font " << i << " the second time";
    for (const char16_t *ch : {u"A", u"g", u"&", u"W"})
      EXPECT_EQ(Draw(fonts[i].face, fonts[i].height, 1, ch), Reference(fonts[i].face, fonts[i].height, ch[0]))
          << "font " << i << ", character " << static_cast<char>(ch[0]);
  }
}

TEST_F(GlyphCacheTest, TheSameInkOnOneAndThirtyTwoBitsPerPixel) {
  for (LONG height : {13, 27, 44}) {
    SCOPED_TRACE(height);
    const std::string mono = Draw(u"Liberation Serif", height, 1);
    EXPECT_NE(mono.find('#'), std::string::npos);
    EXPECT_EQ(Draw(u"Liberation Serif", height, 32), mono);
  }
}

}  // namespace
