// The font-metrics resources of the resident fonts: the stored record layout (version 3
// header, IFIMETRICS with 32-bit offsets, EXTTEXTMETRIC, widths, selection command), read
// with this test's own offsets, compared with the resident-font table and the measured faces.
#include "fonts_support.h"

#include <algorithm>

namespace fonttest {
namespace {

using MetricsTest = FontModuleTest;

// The stored records carry the system's IFIMETRICS byte for byte.
static_assert(sizeof(IFIMETRICS) == 184, "IFIMETRICS");
static_assert(offsetof(IFIMETRICS, dpwszFamilyName) == 8, "IFIMETRICS.dpwszFamilyName");
static_assert(offsetof(IFIMETRICS, dpwszFaceName) == 16, "IFIMETRICS.dpwszFaceName");
static_assert(offsetof(IFIMETRICS, jWinCharSet) == 44, "IFIMETRICS.jWinCharSet");
static_assert(offsetof(IFIMETRICS, usWinWeight) == 46, "IFIMETRICS.usWinWeight");
static_assert(offsetof(IFIMETRICS, fsSelection) == 52, "IFIMETRICS.fsSelection");
static_assert(offsetof(IFIMETRICS, fwdUnitsPerEm) == 56, "IFIMETRICS.fwdUnitsPerEm");
static_assert(offsetof(IFIMETRICS, fwdWinAscender) == 60, "IFIMETRICS.fwdWinAscender");
static_assert(offsetof(IFIMETRICS, fwdAveCharWidth) == 76, "IFIMETRICS.fwdAveCharWidth");
static_assert(offsetof(IFIMETRICS, fwdMaxCharInc) == 78, "IFIMETRICS.fwdMaxCharInc");
static_assert(offsetof(IFIMETRICS, wcFirstChar) == 112, "IFIMETRICS.wcFirstChar");
static_assert(offsetof(IFIMETRICS, wcDefaultChar) == 116, "IFIMETRICS.wcDefaultChar");
static_assert(sizeof(EXTTEXTMETRIC) == 52, "EXTTEXTMETRIC");

struct Font {
  std::string id, family, style, spacing, set, charset, faces, advance;
  int typeface;
};

std::vector<Font> Fonts() {
  std::vector<Font> out;
  for (auto &r : ReadColumns("fonts.txt"))
    out.push_back({r.at(0), r.at(1), r.at(2), r.at(4), r.at(5), r.at(6), r.at(8), r.at(10), std::atoi(r.at(3).c_str())});
  return out;
}

// The mask of the set a font names, from the module's own sets.
uint64_t MaskOfSet(const Bytes &wanted, std::vector<uint16_t> *positions) {
  View v(wanted);
  if (positions) *positions = SetPositions(v);
  return uint64_t(v.u32(16)) | uint64_t(v.u32(20)) << 32;
}

std::string Expected(const Font &f) {
  const bool bold = f.style == "Bold" || f.style == "BoldItalic";
  const bool italic = f.style == "Italic" || f.style == "BoldItalic";
  const std::string tail = std::to_string(italic ? 1 : 0) + "s" + std::to_string(bold ? 3 : 0) + "b" +
                           std::to_string(f.typeface) + "T";
  if (f.spacing == "fixed") return "\x1b(s0p%d.%d%dh" + tail;
  return "\x1b(s1p%d.%d%dv" + tail;
}

TEST_F(MetricsTest, RecordsMatchTheFontTable) {
  // The set each font names: its designator or merged name -> resource id.
  std::map<std::string, int> setIds;
  for (auto &r : ReadColumns("symsets.txt")) {
    const std::string what = r.at(2);
    setIds[r.at(1) == "merge" ? Trim(what.substr(0, what.find(':'))) : what.substr(0, what.find('.'))] =
        std::atoi(r.at(0).c_str());
  }
  int n = 0;
  for (const Font &f : Fonts()) {
    if (f.id.rfind("list", 0) == 0) continue;
    ++n;
    SCOPED_TRACE(f.family + " " + f.style);
    const Bytes b = resource(UINT(std::atoi(f.id.c_str())), kTypeFontMetrics);
    ASSERT_GE(b.size(), 136u);
    View v(b);
    EXPECT_EQ(v.u32(0), b.size());
    EXPECT_EQ(v.u32(4), 3u);
    EXPECT_EQ(v.u32(8), f.spacing == "fixed" ? 0x08u : 0u);
    ASSERT_TRUE(setIds.count(f.set));
    std::vector<uint16_t> positions;
    const uint64_t mask = MaskOfSet(resource(UINT(setIds[f.set]), kTypeSymbolSet), &positions);
    EXPECT_EQ(uint64_t(v.u32(16)) | uint64_t(v.u32(20)) << 32, mask) << "exactly the mask of a module set";
    EXPECT_EQ(v.u16(24), 600);
    EXPECT_EQ(v.u16(26), 7200) << "widths in the IFIMETRICS units";
    EXPECT_EQ(v.sz(v.u32(28)), Expected(f));
    EXPECT_EQ(v.u32(32), 0u);
    EXPECT_EQ(v.u32(40), 0u);
    EXPECT_EQ(v.u32(56), 0u);
    EXPECT_EQ(v.u16(60), positions.size()) << "one width per position of the set";
    EXPECT_TRUE(v.has(v.u32(48), 2 * positions.size()));
    EXPECT_EQ(v.u32(128), 0u);
    EXPECT_EQ(v.u32(132), 0u);

    // IFIMETRICS.
    const uint32_t ifi = v.u32(52);
    ASSERT_TRUE(v.has(ifi, 184));
    EXPECT_EQ(ifi % 4, 0u);
    const uint32_t cj = v.u32(ifi);
    EXPECT_TRUE(v.has(ifi, cj));
    EXPECT_EQ(v.wsz(ifi + v.u32(ifi + 8)), f.family);
    const std::string style = f.style == "BoldItalic" ? "Bold Italic" : f.style;
    EXPECT_EQ(v.wsz(ifi + v.u32(ifi + 12)), style);
    EXPECT_EQ(v.wsz(ifi + v.u32(ifi + 16)), f.style == "Regular" ? f.family : f.family + " " + style);
    for (uint32_t dp = 8; dp <= 20; dp += 4) EXPECT_LT(v.u32(ifi + dp), cj) << "names inside cjThis";
    EXPECT_EQ(v.u32(ifi + 24), 0u) << "no simulations";
    EXPECT_EQ(v.u8(ifi + 44), f.charset == "symbol" ? SYMBOL_CHARSET : ANSI_CHARSET);
    EXPECT_EQ(v.u8(ifi + 45) & 0x3, f.spacing == "fixed" ? FIXED_PITCH : VARIABLE_PITCH);
    const bool bold = f.style == "Bold" || f.style == "BoldItalic";
    const bool italic = f.style == "Italic" || f.style == "BoldItalic";
    EXPECT_EQ(v.u16(ifi + 46), bold ? 700 : 400);
    EXPECT_EQ((v.u16(ifi + 52) & FM_SEL_ITALIC) != 0, italic);
    EXPECT_EQ((v.u16(ifi + 52) & FM_SEL_BOLD) != 0, bold);
    EXPECT_EQ(v.s16(ifi + 56), 2048);
    EXPECT_EQ(v.u16(ifi + 112), positions.front());
    EXPECT_EQ(v.u16(ifi + 114), positions.back());

    // Widths against the measured face.
    std::istringstream facesIn(f.faces);
    std::string first;
    facesIn >> first;
    const FaceTable face = ReadFace(first);
    const uint32_t wt = v.u32(48);
    uint16_t maxw = 0;
    for (size_t p = 0; p < positions.size(); ++p) {
      const uint16_t w = v.u16(wt + 2 * p);
      maxw = std::max(maxw, w);
      ASSERT_GT(w, 0) << "every character of the set prints";
      if (f.advance != "-") {
        ASSERT_EQ(w, std::atoi(f.advance.c_str()));
      } else if (face.widths.count(positions[p])) {
        ASSERT_EQ(w, face.widths.at(positions[p])) << std::hex << positions[p];
      }
    }
    EXPECT_EQ(v.s16(ifi + 78), maxw);
    if (f.spacing == "fixed") {
      EXPECT_EQ(v.s16(ifi + 76), maxw) << "fixed pitch: average equals maximum";
    }
    EXPECT_EQ(v.u16(ifi + 60), face.values.at("winascent"));

    // EXTTEXTMETRIC.
    EXPECT_EQ(v.s16(74), 52);
    EXPECT_EQ(v.s16(74 + 12), 2048) << "master units";
    EXPECT_EQ(v.s16(74 + 14), face.values.at("capheight"));
    EXPECT_TRUE(v.ok);
  }
  EXPECT_EQ(n, 25);
}

TEST_F(MetricsTest, MetricCompatibleWidths) {
  // A few widths that the metric-compatible faces fix (2048 units per em).
  struct Case {
    UINT id;
    uint16_t ch;
    uint16_t width;
  };
  const Case cases[] = {
      {1, 0x0041, 1229}, {1, 0x2591, 1229},   // Courier: every character 0.6 em
      {13, 0x0020, 569}, {13, 0x0057, 1933},  // Arial
      {17, 0x0020, 512}, {17, 0x004D, 1821},  // Times New
      {21, 0x0041, 1024},                      // Letter Gothic: half an em
  };
  for (const Case &c : cases) {
    const Bytes b = resource(c.id, kTypeFontMetrics);
    View v(b);
    const Bytes set = resource(12, kTypeSymbolSet);  // the text set
    const auto positions = SetPositions(View(set));
    auto it = std::lower_bound(positions.begin(), positions.end(), c.ch);
    ASSERT_TRUE(it != positions.end() && *it == c.ch);
    EXPECT_EQ(v.u16(v.u32(48) + 2 * size_t(it - positions.begin())), c.width) << c.id << " " << std::hex << c.ch;
  }
}

TEST_F(MetricsTest, FontsNeedOnlySetsTheModuleHas) {
  // Every font's mask is covered by the components of loaded sets, and one set has it exactly.
  std::vector<uint64_t> setMasks;
  for (UINT id = 1; FindResourceW(module_, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(kTypeSymbolSet)); ++id) {
    const Bytes b = resource(id, kTypeSymbolSet);
    setMasks.push_back(uint64_t(View(b).u32(16)) | uint64_t(View(b).u32(20)) << 32);
  }
  for (UINT id = 1; FindResourceW(module_, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(kTypeFontMetrics)); ++id) {
    const Bytes b = resource(id, kTypeFontMetrics);
    const uint64_t mask = uint64_t(View(b).u32(16)) | uint64_t(View(b).u32(20)) << 32;
    EXPECT_NE(mask, 0u) << id;
    EXPECT_NE(std::find(setMasks.begin(), setMasks.end(), mask), setMasks.end()) << id;
    EXPECT_EQ(mask & 0x1000000000000000ull, 0u) << "no font asks for the default alias";
  }
}

}  // namespace
}  // namespace fonttest
