// Raster operations: all 256 ROP3 codes against the ternary formula on 1-bpp (packed path,
// unaligned source and brush origins) and 32-bpp (per-pixel path) targets, ROP4 with a
// mask, the R2 mixes, clipping and overlapping copies.
#include <gtest/gtest.h>

#include <random>

#include "raster/blit.h"
#include "raster/rop.h"

namespace plat::raster {
namespace {

// Result bit of a ROP3 for one combination of pattern, source and destination bits.
uint32_t formula(uint8_t rop, uint32_t p, uint32_t s, uint32_t d, int bits) {
  uint32_t r = 0;
  for (int i = 0; i < bits; ++i) {
    uint32_t idx = ((p >> i) & 1) << 2 | ((s >> i) & 1) << 1 | ((d >> i) & 1);
    r |= ((uint32_t(rop) >> idx) & 1) << i;
  }
  return r;
}

void randomize(Bitmap &b, std::mt19937 &rng) {
  for (auto &byte : b.bytes()) byte = static_cast<uint8_t>(rng());
}

TEST(RopTest, All256OnOneBpp) {
  std::mt19937 rng(42);
  Bitmap src(45, 9, Format::Bpp1, true, mono_palette()), pat(8, 8, Format::Bpp1, true, mono_palette());
  randomize(src, rng);
  randomize(pat, rng);
  Brush brush;
  brush.pattern = &pat.surface();
  for (int rop = 0; rop < 256; ++rop) {
    Bitmap dst(50, 9, Format::Bpp1, rop % 2 == 0, mono_palette());
    randomize(dst, rng);
    Bitmap before = dst;
    BlitArgs a;
    a.dst = &dst.surface();
    a.dst_rect = Rect{3, 1, 44, 8};
    a.src = &src.surface();
    a.src_origin = Point{1, 0};  // source offset by 2 bits against the target
    a.brush = &brush;
    a.brush_origin = Point{5, 3};
    a.rop4 = uint32_t(rop) << 8 | uint32_t(rop);
    ASSERT_TRUE(bit_blit(a));
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 50; ++x) {
        uint32_t want = before.get(x, y);
        if (x >= 3 && x < 44 && y >= 1 && y < 8) {
          uint32_t p = pat.get(((x - 5) % 8 + 8) % 8, ((y - 3) % 8 + 8) % 8);
          want = formula(uint8_t(rop), p, src.get(x - 2, y - 1), want, 1);
        }
        ASSERT_EQ(dst.get(x, y), want) << "rop " << rop << " at " << x << "," << y;
      }
  }
}

TEST(RopTest, All256On32Bpp) {
  std::mt19937 rng(7);
  Bitmap src(6, 5, Format::Bpp32), pat(3, 2, Format::Bpp32);
  randomize(src, rng);
  randomize(pat, rng);
  Brush brush;
  brush.pattern = &pat.surface();
  for (int rop = 0; rop < 256; ++rop) {
    Bitmap dst(6, 5, Format::Bpp32, false);
    randomize(dst, rng);
    Bitmap before = dst;
    BlitArgs a;
    a.dst = &dst.surface();
    a.dst_rect = Rect{0, 0, 6, 5};
    a.src = &src.surface();
    a.brush = &brush;
    a.brush_origin = Point{1, 1};
    a.rop4 = uint32_t(rop) << 8 | uint32_t(rop);
    ASSERT_TRUE(bit_blit(a));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        uint32_t p = pat.get(((x - 1) % 3 + 3) % 3, ((y - 1) % 2 + 2) % 2);
        ASSERT_EQ(dst.get(x, y), formula(uint8_t(rop), p, src.get(x, y), before.get(x, y), 32)) << rop;
      }
  }
  // Solid brushes take the same path.
  Brush solid;
  solid.color = 0x00123456;
  Bitmap d(2, 1, Format::Bpp32);
  d.put(0, 0, 0x00FF00FF);
  ASSERT_TRUE(pat_blt(d, Rect{0, 0, 2, 1}, solid, Point{}, 0x5A));  // PATINVERT
  EXPECT_EQ(d.get(0, 0), 0x00123456u ^ 0x00FF00FFu);
}

TEST(RopTest, Rop4ChoosesByMask) {
  for (Format f : {Format::Bpp1, Format::Bpp32}) {
    std::mt19937 rng(3);
    Bitmap dst(20, 4, f), src(20, 4, f), mask(20, 4, Format::Bpp1, true, mono_palette());
    randomize(dst, rng);
    randomize(src, rng);
    randomize(mask, rng);
    Bitmap before = dst;
    BlitArgs a;
    a.dst = &dst.surface();
    a.dst_rect = Rect{0, 0, 20, 4};
    a.src = &src.surface();
    a.mask = &mask.surface();
    a.rop4 = 0xAACC;  // source where the mask is 1, destination kept where it is 0
    ASSERT_TRUE(bit_blit(a));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 20; ++x)
        EXPECT_EQ(dst.get(x, y), mask.get(x, y) ? src.get(x, y) : before.get(x, y));
    // Without a mask a ROP4 with different halves is refused.
    a.mask = nullptr;
    EXPECT_FALSE(bit_blit(a));
  }
}

TEST(RopTest, Rop2Codes) {
  const uint8_t want[16] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                            0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
  for (int r2 = 1; r2 <= 16; ++r2) EXPECT_EQ(rop3_from_rop2(r2), want[r2 - 1]) << r2;
  EXPECT_EQ(rop4_from_mix(0x0D0D), 0xF0F0u);  // R2_COPYPEN both ways: PATCOPY
  EXPECT_EQ(rop4_from_mix(0x0B0D), 0xAAF0u);  // background R2_NOP
  EXPECT_TRUE(rop3_uses_source(0xCC));
  EXPECT_FALSE(rop3_uses_source(0xF0));
  EXPECT_TRUE(rop3_uses_pattern(0xB8));
  EXPECT_FALSE(rop3_uses_dest(0xCC));
}

TEST(RopTest, ClipAndMissingInputs) {
  Bitmap dst(10, 10, Format::Bpp8);
  Brush b;
  b.color = 7;
  Region clip = Region::combine(Region(Rect{0, 0, 10, 10}), Region(Rect{2, 2, 8, 8}), CombineMode::Diff);
  ASSERT_TRUE(pat_blt(dst, Rect{-5, -5, 20, 20}, b, Point{}, 0xF0, &clip));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(dst.get(x, y), clip.contains(x, y) ? 7u : 0u);
  BlitArgs a;
  a.dst = &dst.surface();
  a.dst_rect = Rect{0, 0, 4, 4};
  a.rop4 = 0xCCCC;
  EXPECT_FALSE(bit_blit(a));  // no source
  a.rop4 = 0xF0F0;
  EXPECT_FALSE(bit_blit(a));  // no brush
  a.rop4 = 0x5555;
  EXPECT_TRUE(bit_blit(a));   // DSTINVERT needs neither
  EXPECT_EQ(dst.get(0, 0), 0xF8u);
}

TEST(RopTest, OverlappingCopyAndSourceEdges) {
  for (Format f : {Format::Bpp1, Format::Bpp8}) {
    Bitmap b(16, 2, f);
    for (int x = 0; x < 16; ++x) b.put(x, 0, x % 3 == 0 ? 1 : 0);
    Bitmap orig = b;
    BlitArgs a;
    a.dst = &b.surface();
    a.dst_rect = Rect{3, 0, 16, 1};
    a.src = &b.surface();
    a.src_origin = Point{0, 0};
    ASSERT_TRUE(bit_blit(a));
    for (int x = 3; x < 16; ++x) EXPECT_EQ(b.get(x, 0), orig.get(x - 3, 0)) << x;
    // A source origin partly outside the source only copies the part that exists.
    Bitmap d(8, 1, f);
    a.dst = &d.surface();
    a.dst_rect = Rect{0, 0, 8, 1};
    a.src = &orig.surface();
    a.src_origin = Point{12, 0};
    ASSERT_TRUE(bit_blit(a));
    for (int x = 0; x < 8; ++x) EXPECT_EQ(d.get(x, 0), x < 4 ? orig.get(12 + x, 0) : 0u);
  }
}

TEST(RopTest, GlyphMaskWithSolidColour) {
  Bitmap glyph(3, 2, Format::Bpp1, true, mono_palette());
  glyph.put(0, 0, 1);
  glyph.put(2, 0, 1);
  glyph.put(1, 1, 1);
  Bitmap dst(6, 4, Format::Bpp32);
  Region clip(Rect{0, 0, 4, 4});
  ASSERT_TRUE(blit_glyph(dst, glyph, Point{1, 1}, 0x00ABCDEF, &clip));
  EXPECT_EQ(dst.get(1, 1), 0x00ABCDEFu);
  EXPECT_EQ(dst.get(2, 1), 0u);
  EXPECT_EQ(dst.get(3, 1), 0x00ABCDEFu);
  EXPECT_EQ(dst.get(2, 2), 0x00ABCDEFu);
  // Clipped away at x = 4: nothing there.
  ASSERT_TRUE(blit_glyph(dst, glyph, Point{2, 0}, 5, &clip));
  EXPECT_EQ(dst.get(4, 0), 0u);
  EXPECT_EQ(dst.get(2, 0), 5u);
}

}  // namespace
}  // namespace plat::raster
