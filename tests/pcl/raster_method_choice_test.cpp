// The compression chosen for each raster row: in adaptive compression the row code (empty,
// duplicate, PackBits, delta row, unencoded) of a table of rows, checked against the lengths the
// encoders themselves give so that the shorter one always wins; and in rows of method 0/3 the
// method of each row as the decoder reads it from the stream.
#include <random>
#include <string>
#include <vector>

#include "channel.h"
#include "compress.h"
#include "pcl_fixture.h"
#include "pcl_raster_decode.h"
#include "raster.h"
#include "raster_fixture.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Repeat(size_t n, BYTE b) { return Bytes(n, b); }
Bytes With(Bytes row, std::initializer_list<size_t> at, BYTE value) {
  for (size_t i : at) row[i] = value;
  return row;
}
Bytes Noise(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (auto &b : out) b = static_cast<BYTE>(rng());
  return out;
}
// Distinct bytes: no runs, so PackBits never shortens it.
// Six runs of eight bytes of different values.
Bytes Runs() {
  Bytes r(48);
  for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<BYTE>(i / 8 * 3 + 1);
  return r;
}
Bytes Counting(size_t n) {
  Bytes out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<BYTE>(1 + i * 7);
  return out;
}

struct Adaptive {
  explicit Adaptive(DWORD cbRow) : work(pdlAdaptiveWorkSize(cbRow)) { pdlAdaptiveBegin(&block, work.data(), cbRow); }
  Bytes work;
  ADAPTIVEBLOCK block{};
};

// The code the rule gives for `row` after `seed`: empty, duplicate, then the shorter of
// PackBits and delta row when shorter than the row (a tie to delta row), else unencoded.
BYTE ExpectedCode(const Bytes &seed, bool seedValid, const Bytes &row) {
  bool empty = true;
  for (BYTE b : row) empty = empty && b == 0;
  if (empty) return ADAPTIVE_EMPTY;
  if (seedValid && row == seed) return ADAPTIVE_DUPLICATE;
  Bytes out(row.size());
  const DWORD n = static_cast<DWORD>(row.size());
  const DWORD packed = pdlPackBits(row.data(), out.data(), n);
  DWORD delta = seedValid ? pdlDeltaRow(seed.data(), row.data(), out.data(), n, 0xFF) : PCL_NOT_ENCODED;
  if (delta != PCL_NOT_ENCODED && delta >= n) delta = PCL_NOT_ENCODED;
  if (packed == PCL_NOT_ENCODED && delta == PCL_NOT_ENCODED) return ADAPTIVE_UNENCODED;
  if (delta != PCL_NOT_ENCODED && (packed == PCL_NOT_ENCODED || delta <= packed)) return ADAPTIVE_DELTAROW;
  return ADAPTIVE_PACKBITS;
}

TEST(AdaptiveChoice, ATableOfRowsGetsTheShortestCode) {
  const DWORD n = 48;
  const Bytes zero = Repeat(n, 0), dots = With(zero, {3, 20, 40}, 0x10);
  const Bytes noise = Noise(n, 5);
  struct Step {
    const char *name;
    Bytes row;
    BYTE code;
    DWORD size;  // bytes the coded row carries (0 for the counted codes)
  } steps[] = {
      {"an empty row", zero, ADAPTIVE_EMPTY, 0},
      {"empty again is still empty, not a duplicate", zero, ADAPTIVE_EMPTY, 0},
      {"three dots against a zero seed: delta row of 6", dots, ADAPTIVE_DELTAROW, 6},
      {"the same row: duplicate", dots, ADAPTIVE_DUPLICATE, 0},
      {"solid ink: PackBits of one run pair", Repeat(n, 0xFF), ADAPTIVE_PACKBITS, 2},
      {"solid with one byte changed: delta row of 2", With(Repeat(n, 0xFF), {30}, 0x0F), ADAPTIVE_DELTAROW, 2},
      {"noise: neither is shorter", noise, ADAPTIVE_UNENCODED, n},
      {"noise ending in eight zeros: both shorter, delta row (10) beats PackBits (43)",
       With(noise, {40, 41, 42, 43, 44, 45, 46, 47}, 0), ADAPTIVE_DELTAROW, 10},
      {"counting bytes: no run, and every byte changes", Counting(n), ADAPTIVE_UNENCODED, n},
      {"half counting, half a run, after counting: a tie of 27 bytes goes to delta row", [] {
         Bytes r = Counting(48);
         for (size_t i = 24; i < 48; ++i) r[i] = 0xAA;
         return r;
       }(), ADAPTIVE_DELTAROW, 27},
      {"six runs of eight bytes, all changed: PackBits", Runs(), ADAPTIVE_PACKBITS, 12},
      {"the first 16 bytes one run: both shorter, PackBits (10) beats delta row (18)",
       With(Runs(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0x77), ADAPTIVE_PACKBITS, 10},
      {"back to empty", zero, ADAPTIVE_EMPTY, 0},
  };
  Adaptive a(n);
  Bytes seed = zero;
  for (auto &s : steps) {
    SCOPED_TRACE(s.name);
    const BYTE *data = nullptr;
    DWORD size = 0;
    const BYTE code = pdlAdaptiveChooseCode(&a.block, s.row.data(), &data, &size);
    EXPECT_EQ(code, s.code);
    EXPECT_EQ(code, ExpectedCode(seed, true, s.row));
    if (code != ADAPTIVE_EMPTY && code != ADAPTIVE_DUPLICATE) {
      EXPECT_EQ(size, s.size);
    }
    ASSERT_TRUE(pdlAdaptiveAddRow(&a.block, s.row.data()));
    seed = s.row;
  }
}

TEST(AdaptiveChoice, RandomRowsAlwaysTakeTheShortestCode) {
  // Rows made of runs, sparse changes and noise in every mix, each coded after the previous.
  const DWORD n = 64;
  Adaptive a(n);
  Bytes seed(n, 0);
  std::mt19937 rng(11);
  int codes[6] = {};
  for (int i = 0; i < 3000; ++i) {
    Bytes row = seed;
    switch (rng() % 5) {
      case 0: for (auto &b : row) b = static_cast<BYTE>(rng()); break;
      case 1: for (int k = static_cast<int>(rng() % 6); k > 0; --k) row[rng() % n] = static_cast<BYTE>(rng()); break;
      case 2: {
        size_t at = 0;
        while (at < n) {
          const size_t len = 1 + rng() % 20;
          const BYTE v = static_cast<BYTE>(rng() % 4 == 0 ? rng() : 0);
          for (size_t k = at; k < at + len && k < n; ++k) row[k] = v;
          at += len;
        }
        break;
      }
      case 3: row.assign(n, rng() % 2 ? 0 : 0xFF); break;
      default: break;  // unchanged
    }
    const BYTE *data = nullptr;
    DWORD size = 0;
    const BYTE code = pdlAdaptiveChooseCode(&a.block, row.data(), &data, &size);
    ASSERT_EQ(code, ExpectedCode(seed, a.block.fSeedValid != FALSE, row)) << "row " << i;
    if (code <= ADAPTIVE_DELTAROW) {
      EXPECT_LE(size, n) << "row " << i;
    }
    ++codes[code];
    if (!pdlAdaptiveAddRow(&a.block, row.data())) {
      pdlAdaptiveFinish(&a.block);
      pdlAdaptiveNextBlock(&a.block);
      ASSERT_TRUE(pdlAdaptiveAddRow(&a.block, row.data()));
    }
    seed = row;
  }
  for (BYTE c : {ADAPTIVE_UNENCODED, ADAPTIVE_PACKBITS, ADAPTIVE_DELTAROW, ADAPTIVE_EMPTY, ADAPTIVE_DUPLICATE})
    EXPECT_GT(codes[c], 50) << "code " << int(c);
}

TEST(AdaptiveChoice, TheFirstRowOfANewBlockUsesNoSeed) {
  const DWORD n = 16;
  Adaptive a(n);
  const Bytes row = With(Repeat(n, 0), {2}, 0x40);
  ASSERT_TRUE(pdlAdaptiveAddRow(&a.block, row.data()));
  pdlAdaptiveFinish(&a.block);
  pdlAdaptiveNextBlock(&a.block);
  const BYTE *data = nullptr;
  DWORD size = 0;
  // the same row again, but the seed may not carry over: PackBits, neither duplicate nor delta
  EXPECT_EQ(pdlAdaptiveChooseCode(&a.block, row.data(), &data, &size), ADAPTIVE_PACKBITS);
  EXPECT_EQ(ExpectedCode(row, false, row), ADAPTIVE_PACKBITS);
}

// ---- rows of method 0 and 3 -------------------------------------------------------------------

using rastertest::g_out;

class RowMethodChoice : public rastertest::RasterTest {};

TEST_F(RowMethodChoice, DeltaRowWhenItFitsTheRowElseUnencoded) {
  const DWORD n = 24;
  const Bytes zero = Repeat(n, 0);
  // every other byte changed: one command byte each, 12 + 12 = 24 bytes: still fits
  Bytes alternate = zero;
  for (size_t i = 0; i < n; i += 2) alternate[i] = 0x81;
  struct Row {
    const char *name;
    Bytes ink;   // printer polarity
    int method;  // the method the row goes as
    int length;
  } rows[] = {
      {"the first row has no seed: unencoded", With(zero, {0}, 0xF0), 0, static_cast<int>(n)},
      {"the same row: delta row of nothing", With(zero, {0}, 0xF0), 3, 0},
      {"one byte changed: delta row of 2", With(zero, {0, 9}, 0xF0), 3, 2},
      {"changes every other byte: exactly the row's length", alternate, 3, static_cast<int>(n)},
      {"every byte changed: 27 bytes would not fit", Repeat(n, 0x3C), 0, static_cast<int>(n)},
      {"a stretch of 8 and one of 1 byte", With(Repeat(n, 0x3C), {1, 2, 3, 4, 5, 6, 7, 8, 20}, 0xFF), 3, 11},
      {"back to white: three stretches of 8, 27 bytes would not fit", zero, 0, static_cast<int>(n)},
  };
  for (LONG maxMethod : {LONG(RASTER_METHOD_DELTAROW), LONG(RASTER_METHOD_NONE)}) {
    SCOPED_TRACE(::testing::Message() << "highest method " << maxMethod);
    g_out.clear();
    Bytes image;
    for (const Row &r : rows) image.insert(image.end(), r.ink.begin(), r.ink.end());
    RASTERBLOCK b{image.data(), static_cast<LONG>(n), static_cast<LONG>(std::size(rows)), n,
                  static_cast<LONG>(n * 8), 0, 0, 0xFF, TRUE};
    ASSERT_TRUE(pdlSendRasterRows(pdev_, &b, maxMethod));
    const auto d = pcltest::DecodeRaster(g_out, static_cast<int>(n * 8), 16);
    EXPECT_TRUE(d.errors.empty());
    ASSERT_EQ(d.graphics.size(), 1u);
    ASSERT_EQ(d.graphics[0].transfers.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
      SCOPED_TRACE(rows[i].name);
      const auto &t = d.graphics[0].transfers[i];
      EXPECT_EQ(t.method, maxMethod == RASTER_METHOD_NONE ? 0 : rows[i].method);
      EXPECT_EQ(t.length, maxMethod == RASTER_METHOD_NONE ? static_cast<int>(n) : rows[i].length);
      for (int x = 0; x < static_cast<int>(n * 8); ++x)
        ASSERT_EQ(d.page.Get(x, static_cast<int>(i)), ((rows[i].ink[x / 8] >> (7 - x % 8)) & 1) != 0) << x;
    }
  }
}

}  // namespace
