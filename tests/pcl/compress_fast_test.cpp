// The compression methods, which scan eight bytes at a time and skip a method whose result
// cannot be the shortest (by bounds checked here too), against plain byte-at-a-time encoders written here from the
// methods' definitions: the same bytes for PackBits (and the bounded PackBits for every
// limit), for delta row (with first-byte masks, also where only the masked first byte
// differs) and the same code for every row of an adaptive block, over a table of rows: every
// length from 1 to 80 and longer ones, blank, runs, pairs, sparse and dense ink, text-like
// rows, against seeds that repeat them with a few changes; and rows too wide for adaptive
// compression.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "compress.h"

namespace {

using Bytes = std::vector<BYTE>;

// PackBits: a run of two or more equal bytes (at most 128) is -(n-1), byte; else a literal
// stretch up to the next pair (at most 128) is n-1, bytes. Empty: not shorter than the row.
Bytes ReferencePackBits(const Bytes &row) {
  Bytes out;
  size_t in = 0;
  while (in < row.size()) {
    size_t run = 1;
    while (in + run < row.size() && run < 128 && row[in + run] == row[in]) ++run;
    if (run >= 2) {
      out.push_back(static_cast<BYTE>(1 - static_cast<int>(run)));
      out.push_back(row[in]);
      in += run;
      continue;
    }
    size_t lit = 1;
    while (in + lit < row.size() && lit < 128 && !(in + lit + 1 < row.size() && row[in + lit] == row[in + lit + 1]))
      ++lit;
    out.push_back(static_cast<BYTE>(lit - 1));
    out.insert(out.end(), row.begin() + static_cast<long>(in), row.begin() + static_cast<long>(in + lit));
    in += lit;
  }
  if (out.size() >= row.size()) return {};
  return out;
}

// Delta row: stretches of at most eight changed bytes, each a command byte of count - 1 and
// the offset from the previous stretch's end (31 and extension bytes for 31 and more).
// `fits` false when the result would exceed the row.
Bytes ReferenceDelta(const Bytes &seed, const Bytes &row, BYTE mask, bool *fits) {
  Bytes out;
  auto at = [&](size_t i) { return i == 0 ? static_cast<BYTE>(row[0] & mask) : row[i]; };
  size_t pos = 0, i = 0;
  while (i < row.size()) {
    if (at(i) == seed[i]) {
      ++i;
      continue;
    }
    size_t count = 1;
    while (i + count < row.size() && count < 8 && at(i + count) != seed[i + count]) ++count;
    size_t offset = i - pos;
    out.push_back(static_cast<BYTE>(((count - 1) << 5) | std::min<size_t>(offset, 31)));
    if (offset >= 31) {
      offset -= 31;
      for (; offset >= 255; offset -= 255) out.push_back(255);
      out.push_back(static_cast<BYTE>(offset));
    }
    for (size_t k = 0; k < count; ++k) out.push_back(at(i + k));
    i += count;
    pos = i;
  }
  *fits = out.size() <= row.size();
  return out;
}

// Rows of many kinds and the seeds they are compared with.
struct Pair {
  Bytes seed, row;
};

std::vector<Pair> Rows() {
  std::mt19937 rng(1234);
  std::vector<Pair> out;
  auto sparse = [&](size_t n, int per_mille) {
    Bytes r(n, 0);
    for (auto &b : r)
      if (static_cast<int>(rng() % 1000) < per_mille) b = static_cast<BYTE>(rng());
    return r;
  };
  auto text = [&](size_t n) {  // strokes a few pixels wide on white, glyph cells of six bytes
    Bytes r(n, 0);
    for (size_t i = 4; i + 2 < n; i += 6) {
      if (rng() % 4 == 0) continue;
      r[i] = static_cast<BYTE>(rng());
      if (rng() % 2) r[i + 1] = static_cast<BYTE>(0xF0 | rng());
    }
    return r;
  };
  auto changed = [&](Bytes r, int changes) {
    for (int k = 0; k < changes && !r.empty(); ++k) r[rng() % r.size()] ^= static_cast<BYTE>(1 + rng() % 255);
    return r;
  };
  std::vector<size_t> lengths;
  for (size_t n = 1; n <= 80; ++n) lengths.push_back(n);
  // 40000: wider than one adaptive transfer takes.
  for (size_t n : {127u, 128u, 129u, 255u, 256u, 257u, 540u, 620u, 700u, 40000u}) lengths.push_back(n);
  for (size_t n : lengths) {
    std::vector<Bytes> kinds = {Bytes(n, 0), Bytes(n, 0xFF), sparse(n, 20), sparse(n, 300), sparse(n, 1000), text(n)};
    Bytes pairs(n);
    for (size_t i = 0; i < n; ++i) pairs[i] = static_cast<BYTE>((i / 2) * 37);
    kinds.push_back(pairs);
    Bytes runs;
    while (runs.size() < n) runs.insert(runs.end(), 1 + rng() % 140, static_cast<BYTE>(rng() % 3));
    runs.resize(n);
    kinds.push_back(runs);
    for (const Bytes &row : kinds) {
      out.push_back({changed(row, 1), row});
      out.push_back({changed(row, 3 + static_cast<int>(n / 20)), row});
      out.push_back({row, row});
      out.push_back({sparse(n, 500), row});
      Bytes first = row;  // only the masked first byte differs
      first[0] = static_cast<BYTE>(first[0] | 0xC0);
      out.push_back({first, first});
    }
  }
  return out;
}

TEST(CompressFast, PackBitsGivesTheReferenceBytesForEveryLimit) {
  for (const Pair &p : Rows()) {
    const Bytes want = ReferencePackBits(p.row);
    const DWORD n = static_cast<DWORD>(p.row.size());
    Bytes out(p.row.size() + 1, 0xEE);
    const DWORD got = pdlPackBits(p.row.data(), out.data(), n);
    if (want.empty()) {
      ASSERT_EQ(got, PCL_NOT_ENCODED) << "row of " << n;
    } else {
      ASSERT_EQ(got, want.size()) << "row of " << n;
      ASSERT_TRUE(std::equal(want.begin(), want.end(), out.begin())) << "row of " << n;
    }
    ASSERT_EQ(out.back(), 0xEE);
    // Bounded: the same result when it is shorter than the limit, else none.
    for (DWORD limit : {DWORD(1), DWORD(2), n / 4, n / 2, static_cast<DWORD>(want.size()),
                        static_cast<DWORD>(want.size() + 1), n}) {
      Bytes bounded(p.row.size() + 1, 0xEE);
      const DWORD b = pdlPackBitsWithin(p.row.data(), bounded.data(), n, limit);
      if (!want.empty() && want.size() < limit) {
        ASSERT_EQ(b, want.size()) << "row of " << n << ", limit " << limit;
        ASSERT_TRUE(std::equal(want.begin(), want.end(), bounded.begin()));
      } else {
        ASSERT_EQ(b, PCL_NOT_ENCODED) << "row of " << n << ", limit " << limit;
      }
    }
    if (!want.empty()) {
      ASSERT_GE(want.size(), pdlPackBitsLeast(n));
      ASSERT_GE(want.size(), pdlPackBitsAtLeast(p.row.data(), n, n + 1)) << "row of " << n;
    }
    // The bound counts the row's stretches of equal bytes, stopping once it has enough.
    size_t stretches = p.row.empty() ? 0 : 1;
    for (size_t k = 1; k < p.row.size(); ++k) stretches += p.row[k] != p.row[k - 1];
    ASSERT_EQ(pdlPackBitsAtLeast(p.row.data(), n, n + 1), stretches) << "row of " << n;
    const DWORD early = pdlPackBitsAtLeast(p.row.data(), n, 5);
    ASSERT_GE(early, std::min<size_t>(stretches, 5)) << "row of " << n;
    ASSERT_LE(early, stretches) << "row of " << n;
  }
}

TEST(CompressFast, DeltaRowGivesTheReferenceBytes) {
  for (const Pair &p : Rows())
    for (BYTE mask : {BYTE(0xFF), BYTE(0x3F), BYTE(0x01), BYTE(0x00)}) {
      bool fits = false;
      const Bytes want = ReferenceDelta(p.seed, p.row, mask, &fits);
      Bytes out(p.row.size() + 1, 0xEE);
      const DWORD got =
          pdlDeltaRow(p.seed.data(), p.row.data(), out.data(), static_cast<DWORD>(p.row.size()), mask);
      if (!fits) {
        ASSERT_EQ(got, PCL_NOT_ENCODED) << "row of " << p.row.size() << ", mask " << int(mask);
      } else {
        ASSERT_EQ(got, want.size()) << "row of " << p.row.size() << ", mask " << int(mask);
        ASSERT_TRUE(std::equal(want.begin(), want.end(), out.begin()))
            << "row of " << p.row.size() << ", mask " << int(mask);
      }
      ASSERT_EQ(out.back(), 0xEE);
    }
}

TEST(CompressFast, AdaptiveChoosesTheReferenceCode) {
  for (const Pair &p : Rows()) {
    const DWORD n = static_cast<DWORD>(p.row.size());
    if (pdlAdaptiveWorkSize(n) == 0) continue;  // too wide for one transfer
    std::vector<BYTE> work(pdlAdaptiveWorkSize(n));
    ADAPTIVEBLOCK block;
    pdlAdaptiveBegin(&block, work.data(), n);
    ASSERT_TRUE(pdlAdaptiveAddRow(&block, p.seed.data()));
    const BYTE *data = nullptr;
    DWORD size = 0;
    const BYTE code = pdlAdaptiveChooseCode(&block, p.row.data(), &data, &size);
    // The reference: empty, duplicate, else the shortest of delta row, PackBits and the row
    // itself, the delta row winning a tie.
    BYTE want = ADAPTIVE_UNENCODED;
    Bytes wantData = p.row;
    bool fits = false;
    const Bytes delta = ReferenceDelta(p.seed, p.row, 0xFF, &fits);
    const Bytes packed = ReferencePackBits(p.row);
    if (std::all_of(p.row.begin(), p.row.end(), [](BYTE b) { return b == 0; })) {
      want = ADAPTIVE_EMPTY;
      wantData.clear();
    } else if (p.row == p.seed) {
      want = ADAPTIVE_DUPLICATE;
      wantData.clear();
    } else if (fits && delta.size() < n && (packed.empty() || delta.size() <= packed.size())) {
      want = ADAPTIVE_DELTAROW;
      wantData = delta;
    } else if (!packed.empty()) {
      want = ADAPTIVE_PACKBITS;
      wantData = packed;
    }
    ASSERT_EQ(code, want) << "row of " << n;
    ASSERT_EQ(Bytes(data, data + size), wantData) << "row of " << n;
  }
}

}  // namespace
