// Compressing a 600-dpi A4 page of 1 bpp (4960 x 7016 pixels, 620 bytes a row, printer
// polarity: a set bit is ink) with each PCL raster method the PCL core writes: 0 (rows as
// they are), 2 (PackBits), 3 (delta row against the previous row, unencoded where it does
// not fit, as the row writer does) and 5 (adaptive blocks of at most 32761 bytes). Pages of
// text-like, photo-like (a halftoned tone ramp with grain) and blank content. Reports MB/s
// of page data taken in, and as counters the bytes of compressed data per page and the
// number of row or block transfers that carry them (each costs one "\e*b#W" header).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "compress.h"

namespace {

constexpr int kW = 4960, kH = 7016;
constexpr DWORD kRow = kW / 8;

enum Content { kText, kPhoto, kBlank };

std::vector<BYTE> MakePage(Content c) {
  std::vector<BYTE> page(static_cast<size_t>(kRow) * kH, 0);
  if (c == kBlank) return page;
  std::mt19937 rng(7);
  // A 4x4 ordered dither, as a photo comes out of halftoning.
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int y = 0; y < kH; ++y) {
    BYTE *row = &page[static_cast<size_t>(y) * kRow];
    for (int x = 0; x < kW; ++x) {
      bool ink;
      if (c == kText) {
        // lines of 12-point text at 600 dpi: 100-row line pitch, 70-row glyph band, glyphs of
        // 40 pixels with 12-pixel gaps and a word space now and then, margins of an inch; each
        // glyph is its own pattern of 4 x 3-pixel cells, so rows change every few pixels
        const int ly = y % 100, gx = x % 52;
        const unsigned glyph = static_cast<unsigned>(x / 52) * 131u + static_cast<unsigned>(y / 100) * 977u;
        const bool inText = x >= 600 && x < kW - 600 && y >= 600 && y < kH - 600 && ly < 70 && gx < 40 &&
                            glyph % 7 != 0;
        const unsigned cell = (glyph * 2654435761u) ^ (static_cast<unsigned>(ly / 3) * 40503u) ^
                              (static_cast<unsigned>(gx / 4) * 69069u);
        ink = inText && ((cell >> 7) % 3 == 0);
      } else {
        const int tone = (x * 16) / kW + ((y / 300) % 3) * 2;  // a ramp in bands of tone
        ink = (kBayer[y % 4][x % 4] + static_cast<int>(rng() % 3)) < tone;
      }
      if (ink) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
  return page;
}

const std::vector<BYTE> &Page(Content c) {
  static std::vector<BYTE> pages[3] = {MakePage(kText), MakePage(kPhoto), MakePage(kBlank)};
  return pages[c];
}

void Report(benchmark::State &state, size_t outBytes, size_t transfers) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRow * kH);
  state.counters["out_bytes_per_page"] = static_cast<double>(outBytes);
  state.counters["transfers_per_page"] = static_cast<double>(transfers);
  state.counters["ratio"] = static_cast<double>(kRow) * kH / (outBytes ? static_cast<double>(outBytes) : 1.0);
}

// One row method over the page: `encode` compresses row y (into `out`, kRow bytes) and gives
// the bytes it sends for it; each row is one transfer.
template <typename Encode>
void RowMethod(benchmark::State &state, Encode encode) {
  const auto &page = Page(static_cast<Content>(state.range(0)));
  std::vector<BYTE> out(kRow);
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (int y = 0; y < kH; ++y) {
      bytes += encode(&page[static_cast<size_t>(y) * kRow], y, out.data());
      benchmark::DoNotOptimize(out.data());
    }
  }
  Report(state, bytes, kH);
}

void BM_Method0(benchmark::State &state) {
  RowMethod(state, [](const BYTE *row, int, BYTE *out) -> size_t {
    memcpy(out, row, kRow);
    return kRow;
  });
}

void BM_Method2(benchmark::State &state) {
  RowMethod(state, [](const BYTE *row, int, BYTE *out) -> size_t {
    const DWORD n = pdlPackBits(row, out, kRow);
    // a row PackBits cannot shorten is one literal stretch per 128 bytes
    return n != PCL_NOT_ENCODED ? n : kRow + (kRow + PACKBITS_MAX_RUN - 1) / PACKBITS_MAX_RUN;
  });
}

void BM_Method3(benchmark::State &state) {
  RowMethod(state, [](const BYTE *row, int y, BYTE *out) -> size_t {
    if (y == 0) return kRow;  // the first row has no seed and goes unencoded
    const DWORD n = pdlDeltaRow(row - kRow, row, out, kRow, 0xFF);
    return n != PCL_NOT_ENCODED ? n : kRow;
  });
}

void BM_Method5(benchmark::State &state) {
  const auto &page = Page(static_cast<Content>(state.range(0)));
  std::vector<BYTE> work(pdlAdaptiveWorkSize(kRow));
  size_t bytes = 0, blocks = 0;
  for (auto _ : state) {
    bytes = 0;
    blocks = 0;
    ADAPTIVEBLOCK block;
    pdlAdaptiveBegin(&block, work.data(), kRow);
    for (int y = 0; y < kH; ++y) {
      const BYTE *row = &page[static_cast<size_t>(y) * kRow];
      if (!pdlAdaptiveAddRow(&block, row)) {
        pdlAdaptiveFinish(&block);
        bytes += block.cbBlock;
        ++blocks;
        pdlAdaptiveNextBlock(&block);
        pdlAdaptiveAddRow(&block, row);
      }
    }
    pdlAdaptiveFinish(&block);
    bytes += block.cbBlock;
    ++blocks;
    benchmark::DoNotOptimize(block.pBlock);
  }
  Report(state, bytes, blocks);
}

// Arguments: 0 text-like, 1 photo-like, 2 blank.
BENCHMARK(BM_Method0)->ArgName("content")->Arg(kText)->Arg(kPhoto)->Arg(kBlank)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Method2)->ArgName("content")->Arg(kText)->Arg(kPhoto)->Arg(kBlank)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Method3)->ArgName("content")->Arg(kText)->Arg(kPhoto)->Arg(kBlank)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Method5)->ArgName("content")->Arg(kText)->Arg(kPhoto)->Arg(kBlank)->Unit(benchmark::kMillisecond);

}  // namespace
