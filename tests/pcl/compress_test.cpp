// The PCL raster compression helpers: PackBits, delta row and the adaptive block builder, by
// their exact bytes where the encoding is fixed and by round trips through the test
// decoder over tables of rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "compress.h"
#include "pcl_raster_decode.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Repeat(size_t n, BYTE b) { return Bytes(n, b); }
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes Counting(size_t n, BYTE start = 1) {
  Bytes out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<BYTE>(start + i * 7);
  return out;
}
Bytes Random(size_t n, unsigned seed, int density = 50) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (auto &b : out) {
    b = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (static_cast<int>(rng() % 100) < density) b |= static_cast<BYTE>(0x80 >> bit);
  }
  return out;
}

Bytes PackBits(const Bytes &row, DWORD *result) {
  Bytes out(row.size() + 1, 0xEE);  // one guard byte: the encoder never writes past the row
  *result = pdlPackBits(row.data(), out.data(), static_cast<DWORD>(row.size()));
  EXPECT_EQ(out.back(), 0xEE);
  if (*result == PCL_NOT_ENCODED) return {};
  return Bytes(out.begin(), out.begin() + *result);
}

Bytes Delta(const Bytes &seed, const Bytes &row, DWORD *result, BYTE mask = 0xFF) {
  Bytes out(row.size() + 1, 0xEE);
  *result = pdlDeltaRow(seed.data(), row.data(), out.data(), static_cast<DWORD>(row.size()), mask);
  EXPECT_EQ(out.back(), 0xEE);
  if (*result == PCL_NOT_ENCODED) return {};
  return Bytes(out.begin(), out.begin() + *result);
}

// ---- PackBits -------------------------------------------------------------------------------

struct PackCase {
  const char *name;
  Bytes row;
  Bytes expected;  // empty: not shorter than the row
};

TEST(PackBits, GivesTheExactRunsAndLiterals) {
  const PackCase cases[] = {
      {"run of three", {7, 7, 7}, {0xFE, 7}},
      {"run of 128", Repeat(128, 0xAA), {0x81, 0xAA}},
      {"run of 129 splits", Repeat(129, 0xAA), {0x81, 0xAA, 0x00, 0xAA}},
      {"run of 130", Repeat(130, 0), {0x81, 0, 0xFF, 0}},
      {"literal then run", Concat({{1, 2, 3}, Repeat(6, 9)}), {2, 1, 2, 3, 0xFB, 9}},
      {"run then literal", Concat({Repeat(6, 9), {1, 2, 3}}), {0xFB, 9, 2, 1, 2, 3}},
      {"literal of 128 in a long row", Concat({Counting(128), Repeat(40, 0)}),
       Concat({{0x7F}, Counting(128), {0xD9, 0}})},
      {"literal of 129 splits", Concat({Counting(129), Repeat(40, 0)}),
       Concat({{0x7F}, Counting(128), {0x00}, Counting(1, static_cast<BYTE>(1 + 128 * 7)), {0xD9, 0}})},
      {"pair inside a literal", Concat({{1, 2, 2, 3}, Repeat(8, 5)}), {0, 1, 0xFF, 2, 0, 3, 0xF9, 5}},
  };
  for (const auto &c : cases) {
    DWORD n;
    EXPECT_EQ(PackBits(c.row, &n), c.expected) << c.name;
    EXPECT_EQ(n, c.expected.size()) << c.name;
  }
}

TEST(PackBits, AnswersNotEncodedWhenNotShorter) {
  const Bytes rows[] = {{}, {5}, {1, 2}, {1, 2, 3, 4, 5}, Counting(128), Counting(300), {1, 1}};
  for (const auto &row : rows) {
    DWORD n;
    PackBits(row, &n);
    EXPECT_EQ(n, PCL_NOT_ENCODED) << "row of " << row.size();
  }
}

TEST(PackBits, RoundTripsThroughTheDecoder) {
  std::vector<Bytes> rows = {Repeat(600, 0), Repeat(600, 0xFF), Repeat(77, 0x55), Counting(300),
                             Concat({Repeat(128, 1), Repeat(129, 2), Counting(128), Repeat(2, 3)})};
  for (unsigned seed = 1; seed <= 40; ++seed) {
    rows.push_back(Random(300, seed, 2));
    rows.push_back(Random(97, seed, 50));
    Bytes runs;
    std::mt19937 rng(seed);
    while (runs.size() < 500) runs.insert(runs.end(), 1 + rng() % 200, static_cast<BYTE>(rng() % 3));
    rows.push_back(runs);
  }
  int encoded = 0;
  for (size_t k = 0; k < rows.size(); ++k) {
    DWORD n;
    const Bytes data = PackBits(rows[k], &n);
    if (n == PCL_NOT_ENCODED) continue;
    ++encoded;
    EXPECT_LT(n, rows[k].size());
    std::vector<uint8_t> out(rows[k].size(), 0x33);
    std::string error;
    ASSERT_TRUE(pcltest::DecodeRow(2, data.data(), data.size(), out, &error)) << k << ": " << error;
    EXPECT_EQ(Bytes(out.begin(), out.end()), rows[k]) << "row " << k;
  }
  EXPECT_GT(encoded, 80);
}

// ---- delta row ----------------------------------------------------------------------------

struct DeltaCase {
  const char *name;
  Bytes seed, row;
  Bytes expected;
  BYTE mask;
};

Bytes ChangedAt(Bytes row, std::initializer_list<size_t> at, BYTE value = 0x5A) {
  for (size_t i : at) row[i] = value;
  return row;
}

TEST(DeltaRow, GivesTheExactCommandBytes) {
  const Bytes z = Repeat(400, 0);
  const DeltaCase cases[] = {
      {"equal rows", z, z, {}, 0xFF},
      {"offset 0", z, ChangedAt(z, {0}), {0x00, 0x5A}, 0xFF},
      {"offset 30", z, ChangedAt(z, {30}), {0x1E, 0x5A}, 0xFF},
      {"offset 31", z, ChangedAt(z, {31}), {0x1F, 0x00, 0x5A}, 0xFF},
      {"offset 285", z, ChangedAt(z, {285}), {0x1F, 0xFE, 0x5A}, 0xFF},
      {"offset 286", z, ChangedAt(z, {286}), {0x1F, 0xFF, 0x00, 0x5A}, 0xFF},
      {"stretch of 8", z, ChangedAt(z, {2, 3, 4, 5, 6, 7, 8, 9}),
       {0xE2, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A}, 0xFF},
      {"stretch of 9", z, ChangedAt(z, {2, 3, 4, 5, 6, 7, 8, 9, 10}),
       {0xE2, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x00, 0x5A}, 0xFF},
      {"offsets count from the previous stretch", z, ChangedAt(z, {1, 2, 10}), {0x21, 0x5A, 0x5A, 0x07, 0x5A}, 0xFF},
      {"mask hides a first-byte change", z, ChangedAt(z, {0}, 0xE0), {}, 0x1F},
      {"mask keeps the rest of the first byte", z, ChangedAt(z, {0}, 0xFF), {0x00, 0x1F}, 0x1F},
  };
  for (const auto &c : cases) {
    DWORD n;
    EXPECT_EQ(Delta(c.seed, c.row, &n, c.mask), c.expected) << c.name;
    EXPECT_EQ(n, c.expected.size()) << c.name;
  }
}

TEST(DeltaRow, AnswersNotEncodedWhenItWouldExceedTheRow) {
  // Every other byte changed, first and last included: a command byte per changed byte makes
  // the row one byte longer.
  Bytes seed = Repeat(21, 0), row = seed;
  for (size_t i = 0; i < row.size(); i += 2) row[i] = 1;
  DWORD n;
  Delta(seed, row, &n);
  EXPECT_EQ(n, PCL_NOT_ENCODED);
  // A whole changed row of 8 bytes takes 9.
  Delta(Repeat(8, 0), Repeat(8, 1), &n);
  EXPECT_EQ(n, PCL_NOT_ENCODED);
  // Exactly the row's length still fits: 1 + 7 changed bytes at offset 0 of a row of 8.
  const Bytes fits = Delta(Repeat(8, 0), Concat({Repeat(7, 1), {0}}), &n);
  EXPECT_EQ(n, 8u);
}

TEST(DeltaRow, RoundTripsThroughTheDecoder) {
  int encoded = 0;
  for (unsigned s = 1; s <= 60; ++s) {
    std::mt19937 rng(s);
    const size_t len = 1 + rng() % 700;
    Bytes seed = Random(len, s, 30), row = seed;
    const int changes = static_cast<int>(rng() % 40);
    for (int c = 0; c < changes; ++c) {
      const size_t at = rng() % len, width = 1 + rng() % 12;
      for (size_t k = at; k < at + width && k < len; ++k) row[k] = static_cast<BYTE>(rng());
    }
    DWORD n;
    const Bytes data = Delta(seed, row, &n);
    if (n == PCL_NOT_ENCODED) continue;
    ++encoded;
    std::vector<uint8_t> out(seed.begin(), seed.end());
    std::string error;
    ASSERT_TRUE(pcltest::DecodeRow(3, data.data(), data.size(), out, &error)) << s << ": " << error;
    EXPECT_EQ(Bytes(out.begin(), out.end()), row) << "case " << s;
  }
  EXPECT_GT(encoded, 40);
}

// ---- adaptive blocks ----------------------------------------------------------------------------

struct Adaptive {
  explicit Adaptive(DWORD cbRow) : work(pdlAdaptiveWorkSize(cbRow)) { pdlAdaptiveBegin(&block, work.data(), cbRow); }
  Bytes work;
  ADAPTIVEBLOCK block{};
};

TEST(Adaptive, ChoosesTheCodeOfEachRow) {
  const DWORD n = 64;
  Adaptive a(n);
  struct Step {
    const char *name;
    Bytes row;
    BYTE code;
  } steps[] = {
      {"all zero", Repeat(n, 0), ADAPTIVE_EMPTY},
      {"seed row is zero: a short change goes as delta row", ChangedAt(Repeat(n, 0), {5}), ADAPTIVE_DELTAROW},
      {"the same again is a duplicate", ChangedAt(Repeat(n, 0), {5}), ADAPTIVE_DUPLICATE},
      {"all ink compresses best as PackBits", Repeat(n, 0xFF), ADAPTIVE_PACKBITS},
      {"noise is unencoded", Random(n, 7), ADAPTIVE_UNENCODED},
  };
  for (auto &s : steps) {
    const BYTE *data;
    DWORD size;
    EXPECT_EQ(pdlAdaptiveChooseCode(&a.block, s.row.data(), &data, &size), s.code) << s.name;
    ASSERT_TRUE(pdlAdaptiveAddRow(&a.block, s.row.data()));
  }
}

TEST(Adaptive, ATieBetweenPackBitsAndDeltaRowGoesToDeltaRow) {
  const DWORD n = 16;
  Adaptive a(n);
  // Against a seed of sixteen 1s the row {9, 9, 9, 1 x 13} is {0x40, 9, 9, 9} as delta row
  // and {0xFE, 9, 0xF4, 1} as PackBits: four bytes each.
  Bytes seed = Repeat(n, 1);
  ASSERT_TRUE(pdlAdaptiveAddRow(&a.block, seed.data()));
  const Bytes row = Concat({Repeat(3, 9), Repeat(13, 1)});
  const BYTE *data;
  DWORD size;
  EXPECT_EQ(pdlAdaptiveChooseCode(&a.block, row.data(), &data, &size), ADAPTIVE_DELTAROW);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(Bytes(data, data + size), (Bytes{0x40, 9, 9, 9}));
}

TEST(Adaptive, ThreeHundredEqualRowsAreOneRowAndOneDuplicateRecord) {
  const DWORD n = 32;
  Adaptive a(n);
  const Bytes row = Random(n, 3);
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(pdlAdaptiveAddRow(&a.block, row.data()));
  pdlAdaptiveFinish(&a.block);
  const Bytes block(a.block.pBlock, a.block.pBlock + a.block.cbBlock);
  const Bytes expected = Concat({{ADAPTIVE_UNENCODED, 0, static_cast<BYTE>(n)}, row, {ADAPTIVE_DUPLICATE, 0x01, 0x2B}});
  EXPECT_EQ(block, expected);
}

TEST(Adaptive, EmptyRowsAreCountedAndRunsEndAtACodeChange) {
  const DWORD n = 8;
  Adaptive a(n);
  const Bytes zero = Repeat(n, 0), ink = Repeat(n, 0xFF);
  for (int i = 0; i < 5; ++i) pdlAdaptiveAddRow(&a.block, zero.data());
  pdlAdaptiveAddRow(&a.block, ink.data());
  pdlAdaptiveAddRow(&a.block, ink.data());
  pdlAdaptiveAddRow(&a.block, zero.data());
  pdlAdaptiveFinish(&a.block);
  const Bytes expected = {ADAPTIVE_EMPTY,     0, 5, ADAPTIVE_PACKBITS, 0, 2, 0xF9, 0xFF,
                          ADAPTIVE_DUPLICATE, 0, 1, ADAPTIVE_EMPTY,    0, 1};
  EXPECT_EQ(Bytes(a.block.pBlock, a.block.pBlock + a.block.cbBlock), expected);
}

// Feeds rows through the builder as a writer would, splitting blocks, and decodes each block.
std::vector<Bytes> RoundTrip(const std::vector<Bytes> &rows, DWORD n, int *blocks, bool seedCarriesOver) {
  Adaptive a(n);
  std::vector<Bytes> blockBytes;
  auto finish = [&]() {
    pdlAdaptiveFinish(&a.block);
    EXPECT_LE(a.block.cbBlock, ADAPTIVE_BLOCK_LIMIT);
    blockBytes.emplace_back(a.block.pBlock, a.block.pBlock + a.block.cbBlock);
  };
  for (const auto &r : rows) {
    if (!pdlAdaptiveAddRow(&a.block, r.data())) {
      finish();
      pdlAdaptiveNextBlock(&a.block);
      EXPECT_TRUE(pdlAdaptiveAddRow(&a.block, r.data()));
    }
  }
  finish();
  *blocks = static_cast<int>(blockBytes.size());
  std::vector<uint8_t> seed(n, 0);
  std::vector<std::vector<uint8_t>> decoded;
  for (const auto &b : blockBytes) {
    if (!seedCarriesOver) std::fill(seed.begin(), seed.end(), 0);
    std::string error;
    EXPECT_TRUE(pcltest::DecodeAdaptive(b.data(), b.size(), seed, decoded, &error)) << error;
  }
  std::vector<Bytes> out;
  for (const auto &d : decoded) out.emplace_back(d.begin(), d.end());
  return out;
}

TEST(Adaptive, BlocksStayWithinOneTransferAndDecodeEitherWayTheSeedIsKept) {
  const DWORD n = 600;  // a 600-dpi row of 4800 pixels
  std::vector<Bytes> rows;
  for (unsigned i = 0; i < 400; ++i) {
    switch (i % 5) {
      case 0: rows.push_back(Random(n, i, 50)); break;          // incompressible
      case 1: rows.push_back(rows.back()); break;                // duplicate
      case 2: rows.push_back(Repeat(n, 0)); break;               // empty
      case 3: rows.push_back(ChangedAt(rows[rows.size() - 3], {1, 300, 599})); break;  // delta
      default: rows.push_back(Random(n, i, 1)); break;           // sparse: PackBits
    }
  }
  for (bool carries : {false, true}) {
    int blocks = 0;
    EXPECT_EQ(RoundTrip(rows, n, &blocks, carries), rows) << "seed carries over: " << carries;
    EXPECT_GT(blocks, 2);
  }
}

TEST(Adaptive, RepeatRunsLongerThanSixteenBitsSplit) {
  const DWORD n = 2;
  std::vector<Bytes> rows(70000, Repeat(n, 0));
  int blocks = 0;
  EXPECT_EQ(RoundTrip(rows, n, &blocks, false).size(), rows.size());
}

TEST(Adaptive, RowsTooWideForOneTransferAreRefused) {
  EXPECT_EQ(pdlAdaptiveWorkSize(0), 0u);
  EXPECT_EQ(pdlAdaptiveWorkSize(ADAPTIVE_BLOCK_LIMIT - 5), 0u);
  EXPECT_NE(pdlAdaptiveWorkSize(ADAPTIVE_BLOCK_LIMIT - 6), 0u);
}

}  // namespace
