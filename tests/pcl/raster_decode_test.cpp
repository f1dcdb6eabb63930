// The tests' own PCL raster decoder, checked against streams written out by hand from the PCL
// definitions of each method, so that the round trips of the writers rest on a decoder that
// is right by itself.
#include <gtest/gtest.h>

#include <string>

#include "pcl_raster_decode.h"

namespace {

std::string S(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}
const std::string E = "\x1b";

// The ink of row y of a page as a string of '#' and '.'.
std::string Row(const pcltest::InkBitmap &page, int y) {
  std::string r;
  for (int x = 0; x < page.cx; ++x) r += page.Get(x, y) ? '#' : '.';
  return r;
}

TEST(RasterDecode, ReadsEveryRowMethodWrittenByHand) {
  const std::string stream = E + "*r16S" + E + "*p2x1Y" + E + "*r1A" +
                             E + "*b0m2W" + S({0xF0, 0x0F}) +             // unencoded
                             E + "*b1m2W" + S({1, 0xAA}) +                // run length: 2 x AA
                             E + "*b2m5W" + S({0x80, 0x00, 0x0F, 0x00, 0x3C}) +  // PackBits: no-op, 0F, 3C
                             E + "*b3m2W" + S({0x01, 0xFF}) +             // delta: byte 1 := FF
                             E + "*b0W" +                                 // delta of nothing: the seed again
                             E + "*rC";
  const auto d = pcltest::DecodeRaster(stream, 20, 8);
  ASSERT_TRUE(d.errors.empty()) << d.errors[0];
  ASSERT_EQ(d.graphics.size(), 1u);
  EXPECT_EQ(d.graphics[0].rows, 5);
  EXPECT_TRUE(d.graphics[0].endedWithC);
  EXPECT_EQ(Row(d.page, 0), "....................");
  EXPECT_EQ(Row(d.page, 1), "..####........####..");
  EXPECT_EQ(Row(d.page, 2), "..#.#.#.#.#.#.#.#...");
  EXPECT_EQ(Row(d.page, 3), "......####..####....");
  EXPECT_EQ(Row(d.page, 4), "......############..");
  EXPECT_EQ(Row(d.page, 5), "......############..");
}

TEST(RasterDecode, ReadsAdaptiveRecordsAndLongDeltaOffsets) {
  // 40-byte rows: a delta byte at offset 33 (31 + 2), two duplicates, an empty row.
  const std::string block = S({3, 0, 3, 0x1F, 0x02, 0xC0}) + S({5, 0, 2}) + S({4, 0, 1}) + S({2, 0, 2, 0xD9, 0x01});
  const std::string stream = E + "*r320S" + E + "*p0x0Y" + E + "*r1A" + E + "*b5M" + E + "*b" +
                             std::to_string(block.size()) + "W" + block + E + "*rB";
  const auto d = pcltest::DecodeRaster(stream, 320, 6);
  ASSERT_TRUE(d.errors.empty()) << d.errors[0];
  EXPECT_EQ(d.graphics[0].rows, 5);
  for (int y = 0; y < 3; ++y) {
    EXPECT_TRUE(d.page.Get(33 * 8, y)) << y;
    EXPECT_TRUE(d.page.Get(33 * 8 + 1, y)) << y;
    EXPECT_EQ(d.page.InkCount() > 0, true);
  }
  EXPECT_FALSE(d.page.Get(33 * 8, 3));
  // The PackBits row: 40 bytes of 0x01, one ink pixel per byte.
  for (int k = 0; k < 40; ++k) EXPECT_TRUE(d.page.Get(k * 8 + 7, 4)) << k;
  EXPECT_EQ(d.page.InkCount(), 3 * 2 + 40);
}

TEST(RasterDecode, ReportsMalformedData) {
  const std::string cases[] = {
      E + "*r8S" + E + "*r1A" + E + "*b3m1W" + S({0x1F}),            // offset extension missing
      E + "*r8S" + E + "*r1A" + E + "*b2m1W" + S({0x05}),            // literal runs past the data
      E + "*r8S" + E + "*r1A" + E + "*b5m2W" + S({0x07, 0}),         // record head cut short
      E + "*r8S" + E + "*r1A" + E + "*b5m3W" + S({0x07, 0, 1}),      // unknown adaptive code
      E + "*r8S" + E + "*r1A" + E + "*b9W",                          // transfer longer than the stream
  };
  for (const auto &c : cases) EXPECT_FALSE(pcltest::DecodeRaster(c, 8, 8).errors.empty()) << c.size();
}

TEST(RasterDecode, StepsOverOtherTransfers) {
  const std::string stream = E + "*c5g3W" + S({0x1B, '*', 'b'}) + E + "*r8S" + E + "*r1A" + E + "*b0m1W" + S({0x81}) +
                             E + "*rB";
  const auto d = pcltest::DecodeRaster(stream, 8, 1);
  EXPECT_TRUE(d.errors.empty());
  EXPECT_EQ(d.page.InkCount(), 2);
}

}  // namespace
