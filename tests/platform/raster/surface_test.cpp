// Surfaces and colour translation: pixel access in every format, bottom-up rows, 5-5-5 and
// 5-6-5 masks, palettes and the monochrome white index, translation tables and conversions.
#include <gtest/gtest.h>

#include "raster/surface.h"
#include "raster/xlate.h"

namespace plat::raster {
namespace {

TEST(SurfaceTest, PixelsInEveryFormat) {
  struct Case {
    Format f;
    uint32_t v;
    size_t stride;  // for width 5
  } cases[] = {{Format::Bpp1, 1, 4}, {Format::Bpp4, 0xA, 4}, {Format::Bpp8, 0xC3, 8},
               {Format::Bpp16, 0xBEEF, 12}, {Format::Bpp24, 0x123456, 16}, {Format::Bpp32, 0x89ABCDEF, 20}};
  for (const Case &c : cases)
    for (bool top_down : {true, false}) {
      Bitmap b(5, 3, c.f, top_down);
      EXPECT_EQ(row_bytes(c.f, 5), c.stride);
      EXPECT_EQ(b.surface().stride, top_down ? ptrdiff_t(c.stride) : -ptrdiff_t(c.stride));
      b.put(3, 1, c.v);
      b.put(4, 2, c.v);
      EXPECT_EQ(b.get(3, 1), c.v);
      EXPECT_EQ(b.get(2, 1), 0u);
      EXPECT_EQ(b.get(4, 1), 0u);
      // Bottom-up: the last row in memory is row 0.
      const uint8_t *row2 = b.bytes().data() + (top_down ? 2 : 0) * c.stride;
      EXPECT_EQ(row2, b.surface().row(2));
    }
  Bitmap m(9, 1, Format::Bpp1);
  m.put(0, 0, 1);
  m.put(8, 0, 1);
  EXPECT_EQ(m.bytes()[0], 0x80);  // leftmost pixel in the high bit
  EXPECT_EQ(m.bytes()[1], 0x80);
}

TEST(SurfaceTest, MasksAndPalettes) {
  Bitmap b555(1, 1, Format::Bpp16), b565(1, 1, Format::Bpp16);
  b565.set_masks(kMask565Red, kMask565Green, kMask565Blue);
  EXPECT_EQ(rgb_to_pixel(b555, make_rgb(255, 0, 0)), 0x7C00u);
  EXPECT_EQ(rgb_to_pixel(b565, make_rgb(0, 255, 0)), 0x07E0u);
  EXPECT_EQ(pixel_to_rgb(b565, 0xF800), make_rgb(255, 0, 0));
  EXPECT_EQ(pixel_to_rgb(b555, 0x001F), make_rgb(0, 0, 255));
  Bitmap b32(1, 1, Format::Bpp32);
  EXPECT_EQ(rgb_to_pixel(b32, make_rgb(1, 2, 3)), 0x00010203u);
  Bitmap pal(1, 1, Format::Bpp8, true, {make_rgb(0, 0, 0), make_rgb(200, 0, 0), make_rgb(0, 0, 200)});
  EXPECT_EQ(rgb_to_pixel(pal, make_rgb(180, 20, 0)), 1u);
  EXPECT_EQ(pixel_to_rgb(pal, 2), make_rgb(0, 0, 200));
  // A 1-bpp surface: index 0 is the first palette entry; white is whichever is lighter.
  Bitmap mono(1, 1, Format::Bpp1, true, mono_palette());
  EXPECT_EQ(mono_white_index(mono), 1u);
  Bitmap inverted(1, 1, Format::Bpp1, true, {make_rgb(255, 255, 255), make_rgb(0, 0, 0)});
  EXPECT_EQ(mono_white_index(inverted), 0u);
  EXPECT_EQ(rgb_to_pixel(inverted, make_rgb(0, 0, 0)), 1u);
  Bitmap device(1, 1, Format::Bpp1);  // no palette: 1 is white paper
  EXPECT_EQ(mono_white_index(device), 1u);
  EXPECT_EQ(pixel_to_rgb(device, 1), make_rgb(255, 255, 255));
}

TEST(SurfaceTest, Translations) {
  Bitmap mono(1, 1, Format::Bpp1, true, mono_palette());
  Bitmap b24(1, 1, Format::Bpp24), b16(1, 1, Format::Bpp16), b32(1, 1, Format::Bpp32);
  Xlate m = Xlate::between(mono, b24);
  ASSERT_TRUE(m.is_table());
  EXPECT_EQ(m.entries(), (std::vector<uint32_t>{0, 0xFFFFFF}));
  EXPECT_TRUE(Xlate::between(b24, b32).trivial());
  EXPECT_TRUE(Xlate::between(mono, mono).trivial());
  Xlate t = Xlate::between(b32, b16);
  EXPECT_EQ(t(0x00FF0000), 0x7C00u);
  EXPECT_EQ(Xlate::to_rgb(b32)(0x00102030), make_rgb(0x10, 0x20, 0x30));
  EXPECT_EQ(Xlate::from_rgb(mono)(make_rgb(250, 250, 250)), 1u);
  Xlate table = Xlate::table({5, 6});
  EXPECT_EQ(table(1), 6u);
  EXPECT_EQ(table(7), 0u);  // past the table
  Xlate copy = m;
  EXPECT_EQ(copy(1), 0xFFFFFFu);
}

}  // namespace
}  // namespace plat::raster
