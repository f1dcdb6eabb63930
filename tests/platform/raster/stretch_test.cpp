// Stretching: enlargement by centre sampling, mirroring by a negative extent on either
// side, the shrink modes that keep black or white, and HALFTONE area averaging into 1 bpp.
#include <gtest/gtest.h>

#include "raster/stretch.h"

namespace plat::raster {
namespace {

Bitmap numbered(int w, int h) {
  Bitmap b(w, h, Format::Bpp8);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.put(x, y, uint32_t(y * 16 + x));
  return b;
}

StretchArgs args(const Surface &dst, const Surface &src) {
  StretchArgs a;
  a.dst = &dst;
  a.src = &src;
  return a;
}

TEST(StretchTest, EnlargeAndMirror) {
  Bitmap src = numbered(3, 2);
  struct Case {
    int32_t dx, dcx, sx, scx, dy, dcy, sy, scy;
    bool flip_x, flip_y;
  } cases[] = {
      {0, 6, 0, 3, 0, 4, 0, 2, false, false},
      {5, -6, 0, 3, 0, 4, 0, 2, true, false},   // negative target width: mirrored
      {0, 6, 2, -3, 0, 4, 0, 2, true, false},   // negative source width: mirrored
      {5, -6, 2, -3, 0, 4, 0, 2, false, false}, // both: not mirrored
      {0, 6, 0, 3, 3, -4, 0, 2, false, true},   // upside down
  };
  for (const Case &c : cases) {
    Bitmap dst(6, 4, Format::Bpp8);
    StretchArgs a = args(dst, src);
    a.dx = c.dx; a.dcx = c.dcx; a.sx = c.sx; a.scx = c.scx;
    a.dy = c.dy; a.dcy = c.dcy; a.sy = c.sy; a.scy = c.scy;
    a.mode = kColorOnColor;
    ASSERT_TRUE(stretch_blt(a));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        int sx = c.flip_x ? 2 - x / 2 : x / 2, sy = c.flip_y ? 1 - y / 2 : y / 2;
        EXPECT_EQ(dst.get(x, y), src.get(sx, sy)) << x << "," << y << " case dx " << c.dx << " scx " << c.scx;
      }
  }
}

TEST(StretchTest, ShrinkModesKeepBlackOrWhite) {
  // A white 8x8 image with one black pixel column at x = 5, shrunk to 2x2.
  Bitmap src(8, 8, Format::Bpp1, true, mono_palette());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) src.put(x, y, x == 5 ? 0 : 1);
  struct Case {
    int mode;
    uint32_t right;  // value of the right column
  } cases[] = {{kBlackOnWhite, 0}, {kWhiteOnBlack, 1}, {kColorOnColor, 1}};
  for (const Case &c : cases) {
    Bitmap dst(2, 2, Format::Bpp1, true, mono_palette());
    StretchArgs a = args(dst, src);
    a.dcx = 2; a.dcy = 2; a.scx = 8; a.scy = 8;
    a.mode = c.mode;
    ASSERT_TRUE(stretch_blt(a));
    EXPECT_EQ(dst.get(0, 0), 1u) << c.mode;
    EXPECT_EQ(dst.get(1, 0), c.right) << c.mode;
    EXPECT_EQ(dst.get(1, 1), c.right) << c.mode;
  }
}

TEST(StretchTest, HalftoneAveragesAreaIntoOneBpp) {
  // A 2x2 checker of black and white averages to mid grey: shrunk 2:1 onto 16x16 and
  // halftoned, half the target's pixels are white.
  Bitmap src(32, 32, Format::Bpp1, true, mono_palette());
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) src.put(x, y, (x + y) & 1);
  Bitmap dst(16, 16, Format::Bpp1, true, mono_palette());
  StretchArgs a = args(dst, src);
  a.dcx = 16; a.dcy = 16; a.scx = 32; a.scy = 32;
  a.mode = kHalftone;
  ASSERT_TRUE(stretch_blt(a));
  int white = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) white += int(dst.get(x, y));
  EXPECT_EQ(white, 128);
  // Negative: the inverse image.
  Bitmap full(8, 8, Format::Bpp1, true, mono_palette());
  Bitmap whitesrc(4, 4, Format::Bpp32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) whitesrc.put(x, y, 0x00FFFFFF);
  StretchArgs n = args(full, whitesrc);
  n.dcx = 8; n.dcy = 8; n.scx = 4; n.scy = 4;
  n.mode = kHalftone;
  n.negative = true;
  ASSERT_TRUE(stretch_blt(n));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(full.get(x, y), 0u);
  // HALFTONE onto a colour target averages the colours.
  Bitmap colour(1, 1, Format::Bpp24);
  Bitmap two(2, 1, Format::Bpp24);
  two.put(0, 0, 0x00FF0000);  // red (stored bytes B, G, R)
  two.put(1, 0, 0x000000FF);  // blue
  StretchArgs c = args(colour, two);
  c.dcx = 1; c.dcy = 1; c.scx = 2; c.scy = 1;
  c.mode = kHalftone;
  ASSERT_TRUE(stretch_blt(c));
  EXPECT_EQ(colour.get(0, 0), 0x00800080u);
}

TEST(StretchTest, RefusesBadInput) {
  Bitmap src = numbered(3, 2), dst(4, 4, Format::Bpp8);
  StretchArgs a = args(dst, src);
  a.dcx = 4; a.dcy = 4; a.scx = 0; a.scy = 2;
  EXPECT_FALSE(stretch_blt(a));
  a.scx = 4;  // wider than the source
  EXPECT_FALSE(stretch_blt(a));
  a.scx = 3;
  a.mode = 9;
  EXPECT_FALSE(stretch_blt(a));
  // Far outside the target: nothing to do, no huge temporary image.
  a.mode = kColorOnColor;
  a.dx = 1 << 30; a.dcx = 1 << 30; a.dcy = 1 << 30;
  EXPECT_TRUE(stretch_blt(a));
}

}  // namespace
}  // namespace plat::raster
