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

}  // namespace
