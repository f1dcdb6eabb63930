// Text as a printer driver that hooks DrvTextOut receives it: the glyph positions STROBJ_bEnum
// gives for ExtTextOutW with lpDx and with an escapement, the TrueType file FONTOBJ hands out
// (the face file's own bytes), and the driver's own device fonts chosen by face name arriving
// as FO_TYPE_DEVICE with their face number and the driver's advance widths.
#include <gtest/gtest.h>
#include <machine_test.h>
#include <platform_test.h>
#include <windows.h>
#include <winddi.h>
#include <winspool.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_printer.h"

namespace {

const char kLiberation[] = "/usr/share/fonts/truetype/liberation";
const char kSansFile[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

// FNV-1a, the driver's checksum.
unsigned Checksum(const std::string &s) {
  unsigned h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

std::string Field(const std::string &line, const std::string &key) {
  size_t p = line.find(" " + key + "=");
  if (p == std::string::npos) return "?";
  p += key.size() + 2;
  size_t e = line.find(' ', p);
  return line.substr(p, e == std::string::npos ? std::string::npos : e - p);
}

struct Pos {
  long x, y;
};
std::vector<Pos> Positions(const std::string &line) {
  std::vector<Pos> out;
  std::stringstream ss(Field(line, "pos"));
  for (std::string item; std::getline(ss, item, ';');) {
    Pos p{};
    if (std::sscanf(item.c_str(), "%ld,%ld", &p.x, &p.y) == 2) out.push_back(p);
  }
  return out;
}

HFONT MakeFont(const char16_t *face, LONG height, LONG escapement = 0) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfEscapement = lf.lfOrientation = escapement;
  for (size_t i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}

class FontDriverTest : public plattest::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    setenv("VARKO_FONT_DIRS", kLiberation, 1);
    log_ = root() + "/font.log";
    setenv("FONTDRV_LOG", log_.c_str(), 1);
    unsetenv("PRINTDRV_LOG");
    unsetenv("PRINTDRV_CONTROL");
    std::string dir = std::string(VARKO_TEST_BIN_DIR) + "/";
    ASSERT_TRUE(plattest::InstallTestPrinter(u"Font Test Driver", dir + "fonts/FONTGDI.DLL",
                                             dir + "printdrv/TPRNUI.DLL", u"FontPrinter", root() + "/port.prn"));
  }
  void TearDown() override {
    if (dc_) Close();
    unsetenv("FONTDRV_CONTROL");
    unsetenv("FONTDRV_LOG");
    unsetenv("VARKO_FONT_DIRS");
    MachineTest::TearDown();
  }
  void Open(const char *control) {
    setenv("FONTDRV_CONTROL", control, 1);
    dc_ = CreateDCW(nullptr, u"FontPrinter", nullptr, nullptr);
    ASSERT_NE(dc_, nullptr) << GetLastError();
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"Fonts";
    ASSERT_GT(StartDocW(dc_, &doc), 0);
    ASSERT_GT(StartPage(dc_), 0);
    std::remove(log_.c_str());
  }
  void Close() {
    EXPECT_GT(EndPage(dc_), 0);
    EXPECT_GT(EndDoc(dc_), 0);
    EXPECT_TRUE(DeleteDC(dc_));
    dc_ = nullptr;
    for (HFONT f : fonts_) DeleteObject(f);
    fonts_.clear();
  }
  void Select(HFONT f) {
    ASSERT_NE(f, nullptr);
    SelectObject(dc_, f);
    fonts_.push_back(f);
  }
  // The DrvTextOut lines logged since the last call.
  std::vector<std::string> TextOuts() {
    std::vector<std::string> out;
    std::ifstream in(log_);
    for (std::string l; std::getline(in, l);)
      if (l.compare(0, 10, "DrvTextOut") == 0) out.push_back(l);
    in.close();
    std::remove(log_.c_str());
    return out;
  }
  // The one DrvTextOut line a TextOutW of `text` logs.
  std::string OneTextOut(int x, int y, const char16_t *text) {
    EXPECT_TRUE(TextOutW(dc_, x, y, text, static_cast<int>(std::char_traits<char16_t>::length(text))));
    auto lines = TextOuts();
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? std::string() : lines[0];
  }
  std::u16string Face() {
    WCHAR name[LF_FACESIZE] = {};
    return GetTextFaceW(dc_, LF_FACESIZE, name) > 0 ? std::u16string(name) : std::u16string();
  }

  std::string log_;
  HDC dc_ = nullptr;
  std::vector<HFONT> fonts_;
};

TEST_F(FontDriverTest, LpDxPlacesEachGlyphAlongTheBaseline) {
  Open("");
  Select(MakeFont(u"Arial", -40));
  SetTextAlign(dc_, TA_BASELINE | TA_LEFT);
  const INT dx[] = {10, 25, 0, 40};
  ASSERT_TRUE(ExtTextOutW(dc_, 50, 100, 0, nullptr, u"ABCD", 4, dx));
  auto lines = TextOuts();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Field(lines[0], "type"), Hex(TRUETYPE_FONTTYPE));
  EXPECT_EQ(Field(lines[0], "n"), "4");
  EXPECT_EQ(Field(lines[0], "enum"), "4");
  EXPECT_EQ(Field(lines[0], "data"), "4");  // STROBJ_bEnum gives the glyph data too
  auto p = Positions(lines[0]);
  ASSERT_EQ(p.size(), 4u);
  const long want_x[] = {50, 60, 85, 85};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(p[i].x, want_x[i]) << i;
    EXPECT_EQ(p[i].y, 100) << i;
  }
  // lpDx is not the font's own placement.
  EXPECT_EQ(std::strtoul(Field(lines[0], "accel").c_str(), nullptr, 16) & SO_FLAG_DEFAULT_PLACEMENT, 0u);

  // The same string without lpDx: the font's advances, which GetCharWidth32W reports.
  ASSERT_TRUE(ExtTextOutW(dc_, 50, 100, 0, nullptr, u"ABCD", 4, nullptr));
  lines = TextOuts();
  ASSERT_EQ(lines.size(), 1u);
  p = Positions(lines[0]);
  ASSERT_EQ(p.size(), 4u);
  long x = 50;
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(p[i].x, x) << i;
    EXPECT_EQ(p[i].y, 100) << i;
    INT w = 0;
    ASSERT_TRUE(GetCharWidth32W(dc_, u"ABCD"[i], u"ABCD"[i], &w));
    x += w;
  }
  EXPECT_NE(std::strtoul(Field(lines[0], "accel").c_str(), nullptr, 16) & SO_FLAG_DEFAULT_PLACEMENT, 0u);
}

TEST_F(FontDriverTest, EscapementTurnsTheBaseline) {
  Open("");
  struct Case {
    LONG escapement;
    long step_x, step_y;  // device movement per 10 logical units of lpDx
  } cases[] = {{0, 10, 0}, {900, 0, -10}, {1800, -10, 0}, {2700, 0, 10}};
  for (const Case &c : cases) {
    Select(MakeFont(u"Arial", -30, c.escapement));
    SetTextAlign(dc_, TA_BASELINE | TA_LEFT);
    const INT dx[] = {10, 20, 10};
    ASSERT_TRUE(ExtTextOutW(dc_, 200, 150, 0, nullptr, u"xyz", 3, dx));
    auto lines = TextOuts();
    ASSERT_EQ(lines.size(), 1u) << c.escapement;
    auto p = Positions(lines[0]);
    ASSERT_EQ(p.size(), 3u);
    const long cum[] = {0, 1, 3};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(p[i].x, 200 + cum[i] * c.step_x) << c.escapement << " glyph " << i;
      EXPECT_EQ(p[i].y, 150 + cum[i] * c.step_y) << c.escapement << " glyph " << i;
    }
    ULONG accel = std::strtoul(Field(lines[0], "accel").c_str(), nullptr, 16);
    EXPECT_EQ((accel & SO_VERTICAL) != 0, c.escapement == 900 || c.escapement == 2700) << c.escapement;
    EXPECT_EQ((accel & SO_REVERSED) != 0, c.escapement == 1800 || c.escapement == 2700) << c.escapement;
  }
}

TEST_F(FontDriverTest, TrueTypeFileIsTheFaceFile) {
  Open("");
  Select(MakeFont(u"Arial", -24));
  ASSERT_EQ(Face(), u"Liberation Sans");
  ASSERT_TRUE(TextOutW(dc_, 10, 10, u"Hi", 2));
  auto lines = TextOuts();
  ASSERT_EQ(lines.size(), 1u);
  std::string file = ReadAll(kSansFile);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(Field(lines[0], "ttsize"), std::to_string(file.size()));
  EXPECT_EQ(Field(lines[0], "ttsum"), Hex(Checksum(file)));
}

TEST_F(FontDriverTest, DeviceFontsChosenByFaceName) {
  Open("devfonts");
  struct Case {
    const char16_t *face;
    const char *iface;
    long step;  // Roman: 450/1000 of a 40-pixel em; Mono: the driver's 20 pixels
  } cases[] = {{u"Test Roman", "1", 18}, {u"Test Mono", "2", 20}};
  for (const Case &c : cases) {
    Select(MakeFont(c.face, -40));
    EXPECT_EQ(Face(), c.face);
    SetTextAlign(dc_, TA_BASELINE | TA_LEFT);
    ASSERT_TRUE(TextOutW(dc_, 30, 60, u"AB C", 4));
    auto lines = TextOuts();
    ASSERT_EQ(lines.size(), 1u) << c.iface;
    EXPECT_EQ(std::strtoul(Field(lines[0], "type").c_str(), nullptr, 16) & FO_TYPE_DEVICE,
              static_cast<unsigned long>(FO_TYPE_DEVICE))
        << lines[0];
    EXPECT_EQ(Field(lines[0], "face"), c.iface);
    EXPECT_EQ(Field(lines[0], "hg"), "41;42;20;43;");  // the characters themselves
    EXPECT_EQ(Field(lines[0], "ttsize"), "0");          // no TrueType file behind a device font
    auto p = Positions(lines[0]);
    ASSERT_EQ(p.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(p[i].x, 30 + long(i) * c.step) << c.iface << " glyph " << i;
      EXPECT_EQ(p[i].y, 60);
    }
  }
  // A TrueType face still comes from the installed faces on the same DC.
  Select(MakeFont(u"Arial", -40));
  EXPECT_EQ(Face(), u"Liberation Sans");
  ASSERT_TRUE(TextOutW(dc_, 30, 60, u"A", 1));
  auto lines = TextOuts();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Field(lines[0], "type"), Hex(TRUETYPE_FONTTYPE));
}

TEST_F(FontDriverTest, NoDeviceFontsWithoutTheDriversList) {
  Open("");
  Select(MakeFont(u"Test Mono", -40));
  EXPECT_NE(Face(), u"Test Mono");
}

}  // namespace

namespace {

// A number after `key` in a log line ("key=1,2,3,4"), the index-th of its list.
double Field(const std::string &line, const std::string &key, int index) {
  size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return -99999;
  at += key.size() + 2;
  for (int i = 0; i < index; ++i) at = line.find(',', at) + 1;
  return std::strtod(line.c_str() + at, nullptr);
}

TEST_F(FontDriverTest, GlyphOutlinesAndFontTransformsReachTheDriver) {
  setenv("VARKO_FONT_DIRS", "/usr/share/fonts/truetype/dejavu", 1);
  Open("outlines");
  Select(MakeFont(u"DejaVu Sans", -60));
  ASSERT_EQ(Face(), u"DejaVu Sans");
  const std::string l = OneTextOut(50, 100, u"O");
  // Two closed figures (the outer and the inner ring) whose bounds are the bitmap's ink.
  EXPECT_EQ(Field(l, "outline", 0), 2) << l;
  EXPECT_EQ(Field(l, "outline", 1), 2) << l;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(Field(l, "bounds", i) / 16, Field(l, "ink", i), 1.0) << i << " " << l;
  // An upright font of equal scaling is a scale; its diagonal positive.
  EXPECT_EQ(Field(l, "xform", 0), GX_SCALE) << l;
  EXPECT_GT(Field(l, "xform", 1), 0);
  EXPECT_DOUBLE_EQ(Field(l, "xform", 1), Field(l, "xform", 4));

  // Rotated by 90 degrees: a general transform with eM12 negative and eM21 positive.
  Select(MakeFont(u"DejaVu Sans", -60, 900));
  const std::string r = OneTextOut(50, 300, u"O");
  EXPECT_EQ(Field(r, "xform", 0), GX_GENERAL) << r;
  EXPECT_NEAR(Field(r, "xform", 1), 0, 1e-4);
  EXPECT_LT(Field(r, "xform", 2), 0);
  EXPECT_GT(Field(r, "xform", 3), 0);
  EXPECT_NEAR(Field(r, "xform", 4), 0, 1e-4);
  EXPECT_EQ(Field(r, "outline", 1), 2);

  // Stretched to twice its width: a scale of unequal factors.
  LOGFONTW lf{};
  lf.lfHeight = -60;
  lf.lfWidth = 60;
  memcpy(lf.lfFaceName, u"DejaVu Sans", sizeof(u"DejaVu Sans"));
  Select(CreateFontIndirectW(&lf));
  const std::string w = OneTextOut(50, 200, u"O");
  EXPECT_EQ(Field(w, "xform", 0), GX_SCALE) << w;
  EXPECT_GT(Field(w, "xform", 1), Field(w, "xform", 4) * 1.5);
}

TEST_F(FontDriverTest, DeviceFontsHaveNoOutline) {
  Open("devfonts,outlines");
  Select(MakeFont(u"Test Roman", -40));
  ASSERT_EQ(Face(), u"Test Roman");
  const std::string l = OneTextOut(10, 50, u"A");
  EXPECT_NE(l.find("outline=none"), std::string::npos) << l;
  EXPECT_NE(l.find("xform=2,"), std::string::npos) << "a device font's transform too: " << l;
}

}  // namespace
