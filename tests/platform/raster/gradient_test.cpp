// Gradient fills: exact end colours of horizontal and vertical rectangles, vertex colours
// of triangles and their pixel coverage, clipping, and halftoning on 1 bpp.
#include <gtest/gtest.h>

#include "raster/gradient.h"
#include "raster/halftone.h"
#include "raster/scan_fill.h"

namespace plat::raster {
namespace {

GradientVertex V(int x, int y, uint16_t r, uint16_t g, uint16_t b) { return GradientVertex{x, y, r, g, b, 0}; }

TEST(GradientTest, RectangleEndpoints) {
  Bitmap b(10, 6, Format::Bpp32);
  ASSERT_TRUE(gradient_rect(b, V(8, 5, 0xFF00, 0, 0), V(0, 1, 0, 0, 0xFF00), false));
  // Left column: the left vertex's colour (blue), right column (x = 7): red.
  EXPECT_EQ(b.get(0, 1), 0x000000FFu);
  EXPECT_EQ(b.get(7, 4), 0x00FF0000u);
  EXPECT_EQ(b.get(8, 4), 0u);  // right edge excluded
  EXPECT_EQ(b.get(3, 0), 0u);  // top edge at y = 1
  uint32_t prev_red = 0;
  for (int x = 0; x < 8; ++x) {
    uint32_t red = (b.get(x, 2) >> 16) & 0xFF;
    EXPECT_GE(red, prev_red);
    prev_red = red;
  }
  Bitmap v(2, 5, Format::Bpp32);
  ASSERT_TRUE(gradient_rect(v, V(0, 0, 0, 0xFFFF, 0), V(2, 5, 0, 0, 0), true));
  EXPECT_EQ(v.get(1, 0), 0x0000FF00u);
  EXPECT_EQ(v.get(1, 4), 0u);
  EXPECT_EQ(v.get(0, 2), 0x00008000u);
}

TEST(GradientTest, TriangleVerticesAndCoverage) {
  Bitmap b(20, 20, Format::Bpp32);
  GradientVertex a = V(0, 0, 0xFF00, 0, 0), c = V(16, 0, 0, 0xFF00, 0), d = V(0, 16, 0, 0, 0xFF00);
  ASSERT_TRUE(gradient_triangle(b, a, c, d));
  EXPECT_EQ(b.get(0, 0), 0x00FF0000u);
  Region want = Region::from_spans(fill_polygons({{to_fix(Point{0, 0}), to_fix(Point{16, 0}), to_fix(Point{0, 16})}},
                                                 FillMode::Alternate));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) EXPECT_EQ(b.get(x, y) != 0, want.contains(x, y)) << x << "," << y;
  // Along the top edge the colour moves from red towards green.
  EXPECT_GT((b.get(12, 0) >> 8) & 0xFF, (b.get(4, 0) >> 8) & 0xFF);
  // Clipped.
  Bitmap k(20, 20, Format::Bpp32);
  Region clip(Rect{0, 0, 4, 4});
  ASSERT_TRUE(gradient_triangle(k, a, c, d, &clip));
  EXPECT_EQ(k.get(5, 0), 0u);
  EXPECT_NE(k.get(3, 0), 0u);
}

TEST(GradientTest, HalftonedOnOneBpp) {
  Bitmap b(64, 8, Format::Bpp1, true, mono_palette());
  ASSERT_TRUE(gradient_rect(b, V(0, 0, 0, 0, 0), V(64, 8, 0xFFFF, 0xFFFF, 0xFFFF), false));
  int left = 0, right = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      left += int(b.get(x, y));
      right += int(b.get(56 + x, y));
    }
  EXPECT_EQ(b.get(0, 0), 0u);   // black end
  EXPECT_EQ(b.get(63, 7), 1u);  // white end
  EXPECT_LT(left, 8);
  EXPECT_GT(right, 56);
}

}  // namespace
}  // namespace plat::raster
