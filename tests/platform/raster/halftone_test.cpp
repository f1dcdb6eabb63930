// Halftoning: the threshold cell is a permutation of 0..63, a grey ramp gives monotone
// density with exactly level(g) white pixels per cell, the documented grey weights, the
// dither origin, and halftone brush patterns.
#include <gtest/gtest.h>

#include <set>

#include "raster/halftone.h"

namespace plat::raster {
namespace {

TEST(HalftoneTest, CellIsAPermutation) {
  std::set<int> seen;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) seen.insert(bayer_threshold(x, y));
  EXPECT_EQ(seen.size(), 64u);
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), 63);
  // The 2x2 base order and its dispersed refinement.
  EXPECT_EQ(bayer_threshold(0, 0), 0);
  EXPECT_EQ(bayer_threshold(1, 0), 32);
  EXPECT_EQ(bayer_threshold(0, 1), 48);
  EXPECT_EQ(bayer_threshold(1, 1), 16);
  EXPECT_EQ(bayer_threshold(2, 2), 4);
}

TEST(HalftoneTest, GrayRampDensityIsMonotone) {
  int last = -1;
  for (int g = 0; g <= 255; ++g) {
    int white = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) white += halftone_white(uint8_t(g), x, y) ? 1 : 0;
    EXPECT_EQ(white, 4 * halftone_level(uint8_t(g))) << g;
    EXPECT_GE(white, last) << g;
    last = white;
  }
  EXPECT_EQ(halftone_level(0), 0);
  EXPECT_EQ(halftone_level(255), 64);
  EXPECT_EQ(halftone_level(128), 32);
}

TEST(HalftoneTest, GrayWeightsAndOrigin) {
  EXPECT_EQ(gray_of(make_rgb(255, 0, 0)), 76);
  EXPECT_EQ(gray_of(make_rgb(0, 255, 0)), 150);
  EXPECT_EQ(gray_of(make_rgb(0, 0, 255)), 29);
  EXPECT_EQ(gray_of(make_rgb(255, 255, 255)), 255);
  // Moving the origin moves the cell with it.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(halftone_white(100, x + 3, y + 5, Point{3, 5}), halftone_white(100, x, y));
  Bitmap p = halftone_pattern(make_rgb(128, 128, 128));
  int white = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) white += int(p.get(x, y));
  EXPECT_EQ(white, halftone_level(128));
}

}  // namespace
}  // namespace plat::raster
