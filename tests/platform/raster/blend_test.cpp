// Transparent blits by colour key and alpha blending with constant and per-pixel alpha,
// stretched and clipped.
#include <gtest/gtest.h>

#include "raster/blend.h"

namespace plat::raster {
namespace {

TEST(BlendTest, TransparentBlitSkipsTheKey) {
  Bitmap src(2, 2, Format::Bpp8), dst(4, 4, Format::Bpp8);
  src.put(0, 0, 9);
  src.put(1, 0, 3);
  src.put(0, 1, 3);
  src.put(1, 1, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) dst.put(x, y, 1);
  BlendRects r{0, 0, 4, 4, 0, 0, 2, 2};
  Xlate plus = Xlate::table({0, 0, 0, 0, 40, 0, 0, 0, 0, 90});
  ASSERT_TRUE(transparent_blt(dst, src, r, 3, &plus));
  EXPECT_EQ(dst.get(0, 0), 90u);
  EXPECT_EQ(dst.get(1, 1), 90u);  // stretched 2x
  EXPECT_EQ(dst.get(2, 0), 1u);   // the key: untouched
  EXPECT_EQ(dst.get(3, 3), 40u);
  Region clip(Rect{0, 0, 1, 1});
  Bitmap d2(4, 4, Format::Bpp8);
  ASSERT_TRUE(transparent_blt(d2, src, r, 3, nullptr, &clip));
  EXPECT_EQ(d2.get(0, 0), 9u);
  EXPECT_EQ(d2.get(3, 3), 0u);
  EXPECT_FALSE(transparent_blt(d2, src, BlendRects{0, 0, 4, 4, 0, 0, 3, 2}, 3));
}

TEST(BlendTest, ConstantAndPerPixelAlpha) {
  Bitmap src(2, 1, Format::Bpp32), dst(2, 1, Format::Bpp32);
  src.put(0, 0, 0x00FF0000);
  src.put(1, 0, 0x00FF0000);
  dst.put(0, 0, 0x000000FF);
  dst.put(1, 0, 0x000000FF);
  BlendFunction half{0, 0, 128, 0};
  ASSERT_TRUE(alpha_blend(dst, src, BlendRects{0, 0, 2, 1, 0, 0, 2, 1}, half));
  EXPECT_EQ(dst.get(0, 0) & 0xFFFFFF, 0x0080007Fu);
  // Per pixel, premultiplied: an opaque pixel replaces, a transparent one leaves the target.
  Bitmap ps(2, 1, Format::Bpp32), pd(2, 1, Format::Bpp32);
  ps.put(0, 0, 0xFF00FF00);
  ps.put(1, 0, 0x00000000);
  pd.put(0, 0, 0x000000FF);
  pd.put(1, 0, 0x000000FF);
  BlendFunction per{0, 0, 255, 1};
  ASSERT_TRUE(alpha_blend(pd, ps, BlendRects{0, 0, 2, 1, 0, 0, 2, 1}, per));
  EXPECT_EQ(pd.get(0, 0) & 0xFFFFFF, 0x0000FF00u);
  EXPECT_EQ(pd.get(1, 0) & 0xFFFFFF, 0x000000FFu);
  // Half-transparent premultiplied green (alpha 128, green 128) over blue.
  Bitmap hs(1, 1, Format::Bpp32), hd(1, 1, Format::Bpp32);
  hs.put(0, 0, 0x80008000);
  hd.put(0, 0, 0x000000FF);
  ASSERT_TRUE(alpha_blend(hd, hs, BlendRects{0, 0, 1, 1, 0, 0, 1, 1}, per));
  EXPECT_EQ(hd.get(0, 0) & 0xFFFFFF, 0x0000807Fu);
  // Bad functions and per-pixel alpha from a source without it are refused.
  EXPECT_FALSE(alpha_blend(hd, hs, BlendRects{0, 0, 1, 1, 0, 0, 1, 1}, BlendFunction{1, 0, 255, 0}));
  Bitmap s24(1, 1, Format::Bpp24);
  EXPECT_FALSE(alpha_blend(hd, s24, BlendRects{0, 0, 1, 1, 0, 0, 1, 1}, per));
}

}  // namespace
}  // namespace plat::raster
