// The font-list resource: a soft-font file ("FONT" at offset 16, the first font header's
// offset at 12, a chain of 296-byte headers each followed by its font-metrics record) walked
// as the output module walks it, holding the bitmap Line Printer font.
#include "fonts_support.h"

namespace fonttest {
namespace {

using FontListTest = FontModuleTest;

struct Found {
  uint32_t at;    // record offset
  uint32_t size;  // declared size
};

// Walks the header chain; every header and record must lie inside the file.
std::vector<Found> Walk(const View &v) {
  std::vector<Found> out;
  EXPECT_GE(v.n, 20u);
  EXPECT_EQ(v.sz(16).substr(0, 4), "FONT");
  uint32_t h = v.u32(12);
  for (int guard = 0; h && guard < 64; ++guard) {
    EXPECT_TRUE(v.has(h, 296));
    const uint32_t size = v.u32(h + 4);
    EXPECT_TRUE(v.has(h + 296, size));
    const uint32_t ver = v.u32(h + 296 + 4);
    EXPECT_TRUE(ver >= 1 && ver <= 3);
    EXPECT_GE(v.u32(h + 296), size) << "the record's own size is at least the declared one";
    out.push_back({h + 296, size});
    const uint32_t next = v.u32(h);
    if (next) {
      EXPECT_GT(next, h) << "the chain runs forward";
    }
    h = next;
  }
  EXPECT_TRUE(v.ok);
  return out;
}

TEST_F(FontListTest, HoldsTheLinePrinterFont) {
  const Bytes b = resource(1, kTypeFontList);
  ASSERT_FALSE(b.empty());
  View v(b);
  EXPECT_EQ(v.u32(0), b.size());
  const auto fonts = Walk(v);
  ASSERT_EQ(fonts.size(), 1u);
  const uint32_t r = fonts[0].at;
  EXPECT_EQ(r % 8, 0u) << "records are read in place";
  EXPECT_EQ(v.u32(r + 8), 0x04u | 0x08u) << "fixed-size and fixed-pitch";
  EXPECT_EQ(v.sz(r + v.u32(r + 28)), "\x1b(s0p16.67h8.5v0s0b0T") << "sent unchanged";
  const uint32_t ifi = r + v.u32(r + 52);
  EXPECT_EQ(v.wsz(ifi + v.u32(ifi + 8)), "Line Printer");
  // 8.5 points and 16.67 characters per inch at 600 dots per inch.
  EXPECT_EQ(v.s16(ifi + 56), 71);
  const uint16_t widths = v.u16(r + 60);
  ASSERT_GT(widths, 0);
  for (uint16_t i = 0; i < widths; ++i) ASSERT_EQ(v.u16(r + v.u32(r + 48) + 2u * i), 36) << i;
  EXPECT_EQ(v.s16(ifi + 76), 36);
  EXPECT_EQ(v.u32(r + 16), View(resource(12, kTypeSymbolSet)).u32(16)) << "prints through the text set";
  // This module's own header fields: the face name and typeface.
  const uint32_t h = v.u32(12);
  EXPECT_EQ(v.wsz(h + 16), "Line Printer");
  EXPECT_EQ(v.u32(h + 144), 0u);
  EXPECT_TRUE(v.ok);
}

}  // namespace
}  // namespace fonttest
