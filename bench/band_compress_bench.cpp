// Band compression on a real page of text: sixty lines of 10-point monospaced text ("Courier
// New", as the sample application prints text files) drawn by the platform's GDI on a 600-dpi
// A4 page of 1 bpp, then its rows compressed as the PCL core sends a raster band: blank rows
// end a block and are not compressed, ink rows are turned to printer polarity and go through
// adaptive compression (method 5) or as delta-row rows (method 3). Reports the band bytes
// compressed per second and the PCL bytes per page.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "compress.h"
#include "text_page.h"

namespace {

using benchpage::kH;
using benchpage::kRowBytes;
using benchpage::kW;
constexpr DWORD kRow = (kW + 7) / 8;

// The page drawn once for the process.
const std::vector<BYTE> &TextPage() {
  static std::vector<BYTE> page = [] {
    benchpage::Page p(u"Courier New", 600 / 7);
    std::memset(p.bits, 0xFF, static_cast<size_t>(kRowBytes) * kH);  // white paper
    int y = 300;
    for (const std::u16string &line : p.lines) {
      TextOutW(p.dc, 300, y, line.c_str(), static_cast<int>(line.size()));
      y += 100;
    }
    return std::vector<BYTE>(p.bits, p.bits + static_cast<size_t>(kRowBytes) * kH);
  }();
  return page;
}

bool Blank(const BYTE *row) {
  for (DWORD k = 0; k < kRow; ++k)
    if (row[k] != 0xFF) return false;
  return true;
}

void Report(benchmark::State &state, size_t out_bytes) {
  state.counters["band_bytes_per_second"] =
      benchmark::Counter(static_cast<double>(kRow) * kH * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["pcl_bytes_per_page"] = static_cast<double>(out_bytes);
}

void BM_BandAdaptive(benchmark::State &state) {
  const std::vector<BYTE> &page = TextPage();
  std::vector<BYTE> work(pdlAdaptiveWorkSize(kRow)), row(kRow);
  size_t out = 0;
  for (auto _ : state) {
    out = 0;
    ADAPTIVEBLOCK block;
    bool open = false;
    for (int y = 0; y <= kH; ++y) {
      const BYTE *src = y < kH ? &page[static_cast<size_t>(y) * kRowBytes] : nullptr;
      if (!src || Blank(src)) {
        if (open) {
          pdlAdaptiveFinish(&block);
          out += block.cbBlock;
          open = false;
        }
        continue;
      }
      for (DWORD k = 0; k < kRow; ++k) row[k] = static_cast<BYTE>(~src[k]);
      if (!open) {
        pdlAdaptiveBegin(&block, work.data(), kRow);
        open = true;
      }
      if (!pdlAdaptiveAddRow(&block, row.data())) {
        pdlAdaptiveFinish(&block);
        out += block.cbBlock;
        pdlAdaptiveNextBlock(&block);
        pdlAdaptiveAddRow(&block, row.data());
      }
    }
    benchmark::DoNotOptimize(out);
  }
  Report(state, out);
}
BENCHMARK(BM_BandAdaptive)->Unit(benchmark::kMillisecond);

void BM_BandDeltaRows(benchmark::State &state) {
  const std::vector<BYTE> &page = TextPage();
  std::vector<BYTE> seed(kRow), row(kRow), delta(kRow);
  size_t out = 0;
  for (auto _ : state) {
    out = 0;
    bool first = true;
    for (int y = 0; y < kH; ++y) {
      const BYTE *src = &page[static_cast<size_t>(y) * kRowBytes];
      if (Blank(src)) {
        first = true;  // a new block: its first row goes unencoded
        continue;
      }
      for (DWORD k = 0; k < kRow; ++k) row[k] = static_cast<BYTE>(~src[k]);
      const DWORD n = first ? PCL_NOT_ENCODED : pdlDeltaRow(seed.data(), row.data(), delta.data(), kRow, 0xFF);
      out += n == PCL_NOT_ENCODED ? kRow : n;
      seed.swap(row);
      first = false;
    }
    benchmark::DoNotOptimize(out);
  }
  Report(state, out);
}
BENCHMARK(BM_BandDeltaRows)->Unit(benchmark::kMillisecond);

}  // namespace
