// DrawTextW on a memory DC: the rectangle DT_CALCRECT computes for one line, hard line
// breaks and word-broken lines (against GetTextExtentPoint32W), prefix and tab handling,
// where the alignment flags put the ink, clipping, and the value the call returns.
#include <gtest/gtest.h>
#include <machine_test.h>
#include <platform_test.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char kLiberation[] = "/usr/share/fonts/truetype/liberation";
constexpr int kW = 400, kH = 120;

struct Ink {
  int left = kW, top = kH, right = -1, bottom = -1;  // inclusive-exclusive box once set
  bool any() const { return right >= 0; }
};

class DrawTextTest : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    setenv("VARKO_FONT_DIRS", kLiberation, 1);
    dc_ = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc_, nullptr);
    bm_ = CreateBitmap(kW, kH, 1, 1, nullptr);
    ASSERT_NE(bm_, nullptr);
    old_bm_ = SelectObject(dc_, bm_);
    LOGFONTW lf{};
    lf.lfHeight = -24;
    std::u16string face = u"Arial";
    face.copy(lf.lfFaceName, face.size());
    font_ = CreateFontIndirectW(&lf);
    ASSERT_NE(font_, nullptr);
    old_font_ = SelectObject(dc_, font_);
    SetBkMode(dc_, TRANSPARENT);
    ASSERT_TRUE(GetTextMetricsW(dc_, &tm_));
    Clear();
  }
  void TearDown() override {
    SelectObject(dc_, old_font_);
    SelectObject(dc_, old_bm_);
    DeleteObject(font_);
    DeleteObject(bm_);
    DeleteDC(dc_);
    unsetenv("VARKO_FONT_DIRS");
    MachineTest::TearDown();
  }

  LONG Extent(const std::u16string &s) {
    SIZE sz{};
    EXPECT_TRUE(GetTextExtentPoint32W(dc_, s.c_str(), static_cast<int>(s.size()), &sz));
    return sz.cx;
  }
  void Clear() {
    RECT all{0, 0, kW, kH};
    SetBkColor(dc_, RGB(255, 255, 255));
    ASSERT_TRUE(ExtTextOutW(dc_, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr));
  }
  Ink Scan() {
    std::vector<uint8_t> bits(size_t(kW / 8) * kH);
    EXPECT_EQ(GetBitmapBits(bm_, static_cast<LONG>(bits.size()), bits.data()), static_cast<LONG>(bits.size()));
    Ink ink;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (!(bits[size_t(y) * (kW / 8) + size_t(x / 8)] & (0x80 >> (x % 8)))) {
          ink.left = std::min(ink.left, x);
          ink.top = std::min(ink.top, y);
          ink.right = std::max(ink.right, x + 1);
          ink.bottom = std::max(ink.bottom, y + 1);
        }
    return ink;
  }
  // Draws `text` into `r` with `format` on a cleared page and returns the ink's box.
  Ink Draw(const char16_t *text, RECT r, UINT format, int *ret = nullptr) {
    Clear();
    int h = DrawTextW(dc_, text, -1, &r, format);
    if (ret) *ret = h;
    return Scan();
  }

  HDC dc_ = nullptr;
  HBITMAP bm_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ old_bm_ = nullptr, old_font_ = nullptr;
  TEXTMETRICW tm_{};
};

TEST_F(DrawTextTest, CalcRectOfOneLineBoundsItsExtent) {
  RECT r{10, 20, 15, 22};
  int h = DrawTextW(dc_, u"Hello, world", -1, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(h, tm_.tmHeight);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 10 + Extent(u"Hello, world"));
  EXPECT_EQ(r.bottom, 20 + tm_.tmHeight);
  // An explicit count measures only that much of the string.
  RECT c{0, 0, 0, 0};
  EXPECT_EQ(DrawTextW(dc_, u"Hello, world", 5, &c, DT_CALCRECT), tm_.tmHeight);
  EXPECT_EQ(c.right, Extent(u"Hello"));
  // Nothing was drawn.
  EXPECT_FALSE(Scan().any());
}

TEST_F(DrawTextTest, CalcRectBreaksLines) {
  const LONG two = Extent(u"alpha beta");
  const LONG three = Extent(u"alpha beta gamma");
  ASSERT_LT(two, three);
  struct Case {
    const char16_t *text;
    UINT format;
    LONG width;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"alpha beta gamma", DT_WORDBREAK, two + 1, {u"alpha beta", u"gamma"}},
      {u"alpha beta gamma", DT_WORDBREAK, three, {u"alpha beta gamma"}},
      {u"alpha beta gamma", DT_WORDBREAK, 1, {u"alpha", u"beta", u"gamma"}},  // words wider than the box
      {u"alpha beta   gamma", DT_WORDBREAK, two + 1, {u"alpha beta", u"gamma"}},  // spaces at a break vanish
      {u"ab\r\ncd\nef\rgh", 0, 1000, {u"ab", u"cd", u"ef", u"gh"}},
      {u"ab\n\ncd", 0, 1000, {u"ab", u"", u"cd"}},
      {u"alpha beta gamma", 0, 1, {u"alpha beta gamma"}},  // no DT_WORDBREAK: one line
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    RECT r{5, 7, 5 + c.width, 8};
    LONG widest = 0;
    for (const auto &l : c.lines) widest = std::max(widest, Extent(l));
    const LONG height = tm_.tmHeight * static_cast<LONG>(c.lines.size());
    EXPECT_EQ(DrawTextW(dc_, c.text, -1, &r, DT_CALCRECT | c.format), height);
    EXPECT_EQ(r.right, 5 + widest);
    EXPECT_EQ(r.bottom, 7 + height);
  }
  // DT_SINGLELINE keeps the line breaks on the one line.
  RECT s{0, 0, 0, 0};
  EXPECT_EQ(DrawTextW(dc_, u"ab\ncd", -1, &s, DT_CALCRECT | DT_SINGLELINE | DT_WORDBREAK), tm_.tmHeight);
  EXPECT_EQ(s.right, Extent(u"ab\ncd"));
}

TEST_F(DrawTextTest, PrefixesAndTabs) {
  struct Case {
    const char16_t *text;
    UINT format;
    LONG width;
  } cases[] = {
      {u"&File", 0, Extent(u"File")},
      {u"A&&B", 0, Extent(u"A&B")},
      {u"Trail&", 0, Extent(u"Trail")},
      {u"&File", DT_NOPREFIX, Extent(u"&File")},
      {u"a\tb", DT_EXPANDTABS, 8 * tm_.tmAveCharWidth + Extent(u"b")},
      {u"\t\tb", DT_EXPANDTABS, 16 * tm_.tmAveCharWidth + Extent(u"b")},
      {u"a\tb", 0, Extent(u"a\tb")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    RECT r{0, 0, 0, 0};
    EXPECT_EQ(DrawTextW(dc_, c.text, -1, &r, DT_CALCRECT | DT_SINGLELINE | c.format), tm_.tmHeight);
    EXPECT_EQ(r.right, c.width);
  }
}

TEST_F(DrawTextTest, AlignmentPlacesTheInk) {
  const RECT box{20, 10, 380, 110};
  const std::u16string text = u"Mid";
  const LONG w = Extent(text);
  int ret = 0;
  Ink base = Draw(text.c_str(), box, DT_LEFT | DT_TOP | DT_SINGLELINE, &ret);
  ASSERT_TRUE(base.any());
  EXPECT_EQ(ret, tm_.tmHeight);
  EXPECT_GE(base.left, box.left);
  EXPECT_LT(base.left, box.left + 4);
  EXPECT_GE(base.top, box.top);
  EXPECT_LE(base.bottom, box.top + tm_.tmHeight);
  struct Case {
    UINT format;
    LONG dx, dy;
    int ret;
  } cases[] = {
      {DT_CENTER, (box.right - box.left - w) / 2, 0, tm_.tmHeight},
      {DT_RIGHT, box.right - box.left - w, 0, tm_.tmHeight},
      {DT_VCENTER, 0, (box.bottom - box.top - tm_.tmHeight) / 2,
       (box.bottom - box.top - tm_.tmHeight) / 2 + tm_.tmHeight},
      {DT_BOTTOM, 0, box.bottom - box.top - tm_.tmHeight, box.bottom - box.top},
      {DT_RIGHT | DT_BOTTOM, box.right - box.left - w, box.bottom - box.top - tm_.tmHeight, box.bottom - box.top},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.format);
    Ink ink = Draw(text.c_str(), box, c.format | DT_SINGLELINE, &ret);
    EXPECT_EQ(ret, c.ret);
    EXPECT_EQ(ink.left, base.left + c.dx);
    EXPECT_EQ(ink.right, base.right + c.dx);
    EXPECT_EQ(ink.top, base.top + c.dy);
    EXPECT_EQ(ink.bottom, base.bottom + c.dy);
  }
  // Without DT_SINGLELINE the vertical flags do nothing and the height comes back.
  Ink multi = Draw(text.c_str(), box, DT_BOTTOM, &ret);
  EXPECT_EQ(ret, tm_.tmHeight);
  EXPECT_EQ(multi.top, base.top);
  // The second of two lines lies one line height lower, with the same left edge.
  Ink two = Draw(u"Mid\nMid", box, DT_LEFT, &ret);
  EXPECT_EQ(ret, 2 * tm_.tmHeight);
  EXPECT_EQ(two.left, base.left);
  EXPECT_EQ(two.top, base.top);
  EXPECT_EQ(two.bottom, base.bottom + tm_.tmHeight);
}

TEST_F(DrawTextTest, ClipsToTheRectangleUnlessNoClip) {
  const RECT box{30, 10, 60, 60};
  Ink clipped = Draw(u"WWWWWWWW", box, DT_SINGLELINE);
  ASSERT_TRUE(clipped.any());
  EXPECT_GE(clipped.left, box.left);
  EXPECT_LE(clipped.right, box.right);
  Ink free = Draw(u"WWWWWWWW", box, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(free.right, box.right + 50);
}

TEST_F(DrawTextTest, BadArguments) {
  RECT r{0, 0, 100, 100};
  SetLastError(0);
  EXPECT_EQ(DrawTextW(dc_, u"x", -1, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_EQ(DrawTextW(dc_, nullptr, 3, &r, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_EQ(DrawTextW(dc_, u"x", -5, &r, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_EQ(DrawTextW(reinterpret_cast<HDC>(0x7777), u"x", -1, &r, 0), 0);
  EXPECT_NE(GetLastError(), 0u);
  // An empty string draws nothing and a calculated rectangle collapses.
  RECT e{4, 4, 50, 50};
  EXPECT_EQ(DrawTextW(dc_, u"", -1, &e, DT_CALCRECT), 0);
  EXPECT_EQ(e.right, 4);
  EXPECT_EQ(e.bottom, 4);
}

}  // namespace
