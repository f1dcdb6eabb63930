// The font mapper and the metrics of the selected font: which installed face a LOGFONT
// chooses (names of the real system substituted, families, pitch, character set, weight and
// slant), metrics that agree with the face file's own tables, GetFontData's bytes, faces a
// process adds, and text drawn into a memory DC staying inside its clip.
#include <gtest/gtest.h>
#include <machine_test.h>
#include <platform_test.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char kLiberation[] = "/usr/share/fonts/truetype/liberation";
const char kLibreOffice[] = "/usr/share/fonts/truetype/libreoffice";
const char kDejaVuSerif[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

uint16_t Be16(const std::string &s, size_t o) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[o]) << 8 | static_cast<uint8_t>(s[o + 1]));
}
uint32_t Be32(const std::string &s, size_t o) { return uint32_t(Be16(s, o)) << 16 | Be16(s, o + 2); }

// The offset of a table in a plain sfnt file, read independently of the layer.
size_t TableOffset(const std::string &f, const char tag[4]) {
  uint16_t n = Be16(f, 4);
  for (uint16_t i = 0; i < n; ++i) {
    size_t rec = 12 + 16 * size_t(i);
    if (std::memcmp(f.data() + rec, tag, 4) == 0) return Be32(f, rec + 8);
  }
  return 0;
}

std::u16string Face(HDC dc) {
  WCHAR name[LF_FACESIZE] = {};
  int n = GetTextFaceW(dc, LF_FACESIZE, name);
  return n > 0 ? std::u16string(name) : std::u16string();
}

std::string Narrow(const std::u16string &s) { return std::string(s.begin(), s.end()); }

HFONT MakeFont(const char16_t *face, LONG height, LONG weight = FW_NORMAL, BYTE italic = 0,
               BYTE charset = DEFAULT_CHARSET, BYTE pitch_family = 0, LONG escapement = 0) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfCharSet = charset;
  lf.lfPitchAndFamily = pitch_family;
  lf.lfEscapement = lf.lfOrientation = escapement;
  for (size_t i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}

class FontsTest : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The installed faces of these tests: Liberation and OpenSymbol only.
    std::string dirs = std::string(kLiberation) + ":" + kLibreOffice;
    setenv("VARKO_FONT_DIRS", dirs.c_str(), 1);
    dc_ = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc_, nullptr);
  }
  void TearDown() override {
    if (font_) DeleteObject(font_);
    DeleteDC(dc_);
    unsetenv("VARKO_FONT_DIRS");
    MachineTest::TearDown();
  }
  void Select(HFONT f) {
    ASSERT_NE(f, nullptr);
    SelectObject(dc_, f);
    if (font_) DeleteObject(font_);
    font_ = f;
  }
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
};

struct MapCase {
  const char16_t *face;
  LONG weight;
  BYTE italic;
  BYTE charset;
  BYTE pitch_family;
  const char16_t *want_face;
  LONG want_weight;
  bool want_italic;
};

TEST_F(FontsTest, MappingTable) {
  const MapCase cases[] = {
      {u"Arial", FW_NORMAL, 0, DEFAULT_CHARSET, 0, u"Liberation Sans", 400, false},
      {u"arial", FW_BOLD, 0, ANSI_CHARSET, 0, u"Liberation Sans", 700, false},
      {u"Times New Roman", FW_BOLD, 1, DEFAULT_CHARSET, 0, u"Liberation Serif", 700, true},
      {u"Courier New", FW_NORMAL, 1, DEFAULT_CHARSET, 0, u"Liberation Mono", 400, true},
      {u"MS Shell Dlg", FW_NORMAL, 0, DEFAULT_CHARSET, 0, u"Liberation Sans", 400, false},
      {u"MS Sans Serif", FW_THIN, 0, DEFAULT_CHARSET, 0, u"Liberation Sans", 400, false},
      {u"Symbol", FW_NORMAL, 0, SYMBOL_CHARSET, 0, u"OpenSymbol", 400, false},
      {u"Wingdings", FW_NORMAL, 0, SYMBOL_CHARSET, 0, u"OpenSymbol", 400, false},
      {u"", FW_NORMAL, 0, SYMBOL_CHARSET, 0, u"OpenSymbol", 400, false},
      {u"", FW_NORMAL, 0, DEFAULT_CHARSET, FF_ROMAN | VARIABLE_PITCH, u"Liberation Serif", 400, false},
      {u"", FW_NORMAL, 0, DEFAULT_CHARSET, FIXED_PITCH, u"Liberation Mono", 400, false},
      {u"", FW_NORMAL, 0, DEFAULT_CHARSET, FF_SWISS, u"Liberation Sans", 400, false},
      {u"No Such Face", FW_NORMAL, 0, DEFAULT_CHARSET, FF_MODERN, u"Liberation Mono", 400, false},
      {u"Liberation Sans Narrow", FW_SEMIBOLD, 0, DEFAULT_CHARSET, 0, u"Liberation Sans Narrow", 700, false},
      // Bold simulated on a face that has none: OpenSymbol has only a regular face.
      {u"OpenSymbol", FW_BOLD, 0, DEFAULT_CHARSET, 0, u"OpenSymbol", 700, false},
  };
  for (const MapCase &c : cases) {
    SCOPED_TRACE(Narrow(c.face) + " -> " + Narrow(c.want_face));
    Select(MakeFont(c.face, -24, c.weight, c.italic, c.charset, c.pitch_family));
    EXPECT_EQ(Face(dc_), c.want_face);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
    EXPECT_EQ(tm.tmWeight, c.want_weight);
    EXPECT_EQ(tm.tmItalic != 0, c.want_italic);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 24);  // the em height asked for
    EXPECT_NE(tm.tmPitchAndFamily & TMPF_TRUETYPE, 0);
  }
}

TEST_F(FontsTest, MetricsAgreeWithTheFaceFile) {
  std::string file = ReadAll(std::string(kLiberation) + "/LiberationSans-Regular.ttf");
  ASSERT_FALSE(file.empty());
  size_t head = TableOffset(file, "head"), os2 = TableOffset(file, "OS/2"), hhea = TableOffset(file, "hhea");
  ASSERT_TRUE(head && os2 && hhea);
  int upem = Be16(file, head + 18);
  int win_ascent = Be16(file, os2 + 74), win_descent = Be16(file, os2 + 76);
  int avg = static_cast<int16_t>(Be16(file, os2 + 2));
  // At an em of one font unit per pixel every metric is the table's own value.
  Select(MakeFont(u"Arial", -upem));
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
  EXPECT_EQ(tm.tmAscent, win_ascent);
  EXPECT_EQ(tm.tmDescent, win_descent);
  EXPECT_EQ(tm.tmHeight, win_ascent + win_descent);
  EXPECT_EQ(tm.tmInternalLeading, win_ascent + win_descent - upem);
  EXPECT_EQ(tm.tmAveCharWidth, avg);
  EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, TMPF_FIXED_PITCH);  // variable pitch

  // A positive height is the cell height.
  Select(MakeFont(u"Arial", 100));
  TEXTMETRICW cell{};
  ASSERT_TRUE(GetTextMetricsW(dc_, &cell));
  EXPECT_NEAR(cell.tmHeight, 100, 1);

  // Advance widths from hmtx: 'A' is glyph 36 in this face; its advance and the 'A' width.
  size_t hmtx = TableOffset(file, "hmtx");
  ASSERT_TRUE(hmtx);
  Select(MakeFont(u"Arial", -upem));
  INT w = 0;
  ASSERT_TRUE(GetCharWidth32W(dc_, 'A', 'A', &w));
  EXPECT_EQ(w, Be16(file, hmtx + 4 * 36));
  SIZE sz{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"AAA", 3, &sz));
  EXPECT_EQ(sz.cx, 3 * w);
  EXPECT_EQ(sz.cy, tm.tmHeight);
  ASSERT_EQ(SetTextCharacterExtra(dc_, 5), 0);
  ASSERT_TRUE(GetTextExtentPoint32W(dc_, u"AAA", 3, &sz));
  EXPECT_EQ(sz.cx, 3 * w + 15);
  EXPECT_EQ(GetTextCharacterExtra(dc_), 5);
  SetTextCharacterExtra(dc_, 0);

  ABC abc{};
  ASSERT_TRUE(GetCharABCWidthsW(dc_, 'A', 'A', &abc));
  EXPECT_EQ(abc.abcA + static_cast<int>(abc.abcB) + abc.abcC, w);

  INT fit = 0, dx[3] = {};
  ASSERT_TRUE(GetTextExtentExPointW(dc_, u"AAA", 3, 2 * w + 1, &fit, dx, &sz));
  EXPECT_EQ(fit, 2);
  EXPECT_EQ(dx[2], 3 * w);
}

TEST_F(FontsTest, FontDataIsTheFile) {
  std::string file = ReadAll(std::string(kLiberation) + "/LiberationSerif-Bold.ttf");
  Select(MakeFont(u"Times New Roman", -30, FW_BOLD));
  DWORD size = GetFontData(dc_, 0, 0, nullptr, 0);
  ASSERT_EQ(size, file.size());
  std::string got(size, '\0');
  ASSERT_EQ(GetFontData(dc_, 0, 0, got.data(), size), size);
  EXPECT_EQ(got, file);

  // One table by its tag in memory order, from an offset.
  size_t head = TableOffset(file, "head");
  DWORD tag = 'h' | 'e' << 8 | 'a' << 16 | 'd' << 24;
  char buf[8] = {};
  ASSERT_EQ(GetFontData(dc_, tag, 12, buf, 8), 8u);
  EXPECT_EQ(std::memcmp(buf, file.data() + head + 12, 8), 0);
  EXPECT_EQ(GetFontData(dc_, 'x' | 'x' << 8 | 'x' << 16 | 'x' << 24, 0, buf, 8), GDI_ERROR);
}

TEST_F(FontsTest, PrivateFaceIsFoundAfterItIsAdded) {
  Select(MakeFont(u"DejaVu Serif", -20));
  EXPECT_NE(Face(dc_), u"DejaVu Serif");  // not installed for this test

  std::u16string path = plattest::MapToWindows(kDejaVuSerif);
  ASSERT_EQ(AddFontResourceExW(path.c_str(), FR_PRIVATE, nullptr), 1);
  Select(MakeFont(u"DejaVu Serif", -20));
  EXPECT_EQ(Face(dc_), u"DejaVu Serif");

  int found = 0;
  LOGFONTW lf{};
  std::memcpy(lf.lfFaceName, u"DejaVu Serif", sizeof u"DejaVu Serif");
  lf.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(
      dc_, &lf,
      [](const LOGFONTW *l, const TEXTMETRICW *, DWORD type, LPARAM p) -> int {
        if (type == TRUETYPE_FONTTYPE && std::u16string(l->lfFaceName) == u"DejaVu Serif") ++*reinterpret_cast<int *>(p);
        return 1;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  EXPECT_GT(found, 0);

  ASSERT_TRUE(RemoveFontResourceExW(path.c_str(), FR_PRIVATE, nullptr));
  Select(MakeFont(u"DejaVu Serif", -20));
  EXPECT_NE(Face(dc_), u"DejaVu Serif");
  EXPECT_FALSE(RemoveFontResourceExW(path.c_str(), FR_PRIVATE, nullptr));
  EXPECT_EQ(AddFontResourceExW(u"Z:\\no\\such\\font.ttf", FR_PRIVATE, nullptr), 0);
}

TEST_F(FontsTest, FacesAddedFromMemoryAreReleasedWhenRemovedAndUnused) {
  const std::string bytes = ReadAll(kDejaVuSerif);
  ASSERT_FALSE(bytes.empty());
  const size_t before = plattest::FontMemoryBytes();
  for (int round = 0; round < 20; ++round) {
    DWORD count = 0;
    HANDLE res = AddFontMemResourceEx(const_cast<char *>(bytes.data()), DWORD(bytes.size()), nullptr, &count);
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(count, 1u);
    EXPECT_GE(plattest::FontMemoryBytes(), before + bytes.size());
    // Realised and used on a DC of its own: metrics, glyphs drawn and outlined, the file's
    // bytes; the realisations go with the DC.
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT f = MakeFont(u"DejaVu Serif", -20 - round);
    HGDIOBJ old = SelectObject(dc, f);
    EXPECT_EQ(Face(dc), u"DejaVu Serif");
    TEXTMETRICW tm{};
    EXPECT_TRUE(GetTextMetricsW(dc, &tm));
    EXPECT_TRUE(TextOutW(dc, 0, 0, u"Ag", 2));
    GLYPHMETRICS gm{};
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    EXPECT_NE(GetGlyphOutlineW(dc, u'A', GGO_NATIVE, &gm, 0, nullptr, &identity), GDI_ERROR);
    EXPECT_EQ(GetFontData(dc, 0, 0, nullptr, 0), DWORD(bytes.size()));
    SelectObject(dc, old);
    DeleteObject(f);
    DeleteDC(dc);
    ASSERT_TRUE(RemoveFontMemResourceEx(res));
    // The text state of a deleted DC is dropped at the next text call of any DC.
    EXPECT_TRUE(GetTextMetricsW(dc_, &tm));
    EXPECT_EQ(plattest::FontMemoryBytes(), before) << "round " << round;
  }
}

TEST_F(FontsTest, ScalableFontResourceNamesItsFile) {
  std::u16string res = plattest::MapToWindows(root() + "/serif.fot");
  std::u16string ttf = plattest::MapToWindows(kDejaVuSerif);
  ASSERT_TRUE(CreateScalableFontResourceW(0, res.c_str(), ttf.c_str(), nullptr)) << GetLastError();
  EXPECT_FALSE(CreateScalableFontResourceW(0, res.c_str(), ttf.c_str(), nullptr));  // exists
  ASSERT_EQ(AddFontResourceW(res.c_str()), 1);
  Select(MakeFont(u"DejaVu Serif", -20));
  EXPECT_EQ(Face(dc_), u"DejaVu Serif");
  EXPECT_TRUE(RemoveFontResourceW(res.c_str()));
}

TEST_F(FontsTest, TextStaysInsideItsClipRectangle) {
  HBITMAP bm = CreateBitmap(208, 60, 1, 1, nullptr);
  ASSERT_NE(bm, nullptr);
  HGDIOBJ old = SelectObject(dc_, bm);
  Select(MakeFont(u"Arial", -40));
  SetBkMode(dc_, TRANSPARENT);
  RECT white{0, 0, 208, 60};
  ASSERT_TRUE(ExtTextOutW(dc_, 0, 0, ETO_OPAQUE, &white, nullptr, 0, nullptr));
  std::vector<uint8_t> blank(26 * 60);  // rows of 208 pixels: whole words
  ASSERT_EQ(GetBitmapBits(bm, static_cast<LONG>(blank.size()), blank.data()), static_cast<LONG>(blank.size()));
  for (uint8_t b : blank) ASSERT_EQ(b, 0xFF);  // the opaque rectangle made it white
  SetBkColor(dc_, RGB(255, 255, 255));
  RECT clip{10, 0, 60, 60};
  ASSERT_TRUE(ExtTextOutW(dc_, 5, 5, ETO_CLIPPED, &clip, u"WWWW", 4, nullptr));
  std::vector<uint8_t> bits(26 * 60);
  ASSERT_EQ(GetBitmapBits(bm, static_cast<LONG>(bits.size()), bits.data()), static_cast<LONG>(bits.size()));
  int ink_in = 0, ink_out = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 208; ++x) {
      bool black = !(bits[size_t(y) * 26 + size_t(x / 8)] & (0x80 >> (x % 8)));
      if (!black) continue;
      (x >= 10 && x < 60 ? ink_in : ink_out)++;
    }
  EXPECT_GT(ink_in, 50);
  EXPECT_EQ(ink_out, 0);
  SelectObject(dc_, old);
  DeleteObject(bm);
}

TEST_F(FontsTest, BadArgumentsFail) {
  Select(MakeFont(u"Arial", -20));
  SIZE sz;
  EXPECT_FALSE(GetTextExtentPoint32W(dc_, nullptr, 3, &sz));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(GetTextMetricsW(reinterpret_cast<HDC>(0x7777), nullptr));
  TEXTMETRICW tm;
  EXPECT_FALSE(GetTextMetricsW(reinterpret_cast<HDC>(0x7777), &tm));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  GLYPHMETRICS gm;
  EXPECT_EQ(GetGlyphOutlineW(dc_, 'A', GGO_BITMAP, &gm, 0, nullptr, nullptr), GDI_ERROR);
  MAT2 id{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  DWORD need = GetGlyphOutlineW(dc_, 'A', GGO_BITMAP, &gm, 0, nullptr, &id);
  ASSERT_NE(need, GDI_ERROR);
  EXPECT_EQ(need, ((gm.gmBlackBoxX + 31) / 32) * 4 * gm.gmBlackBoxY);
  DWORD native = GetGlyphOutlineW(dc_, 'A', GGO_NATIVE, &gm, 0, nullptr, &id);
  ASSERT_NE(native, GDI_ERROR);
  std::vector<uint8_t> buf(native);
  ASSERT_EQ(GetGlyphOutlineW(dc_, 'A', GGO_NATIVE, &gm, native, buf.data(), &id), native);
  TTPOLYGONHEADER h;
  std::memcpy(&h, buf.data(), sizeof h);
  EXPECT_EQ(h.dwType, static_cast<DWORD>(TT_POLYGON_TYPE));
  EXPECT_LE(h.cb, native);
}

}  // namespace
