// Laying out and rendering a 600-dpi A4 page (4960 x 7016, 1 bpp DIB section in a memory DC)
// of 12-point text, Liberation Serif chosen through "Times New Roman": sixty lines of ninety
// characters, measured with GetTextExtentExPointW and drawn with ExtTextOutW (text_page.h).
#include <benchmark/benchmark.h>
#include <windows.h>

#include <string>
#include <vector>

#include "text_page.h"

namespace {

using benchpage::kColumns;
using benchpage::kLines;
using benchpage::kW;
using benchpage::Page;

void BM_LayoutPage(benchmark::State &state) {
  Page p;
  std::vector<INT> dx(kColumns);
  for (auto _ : state) {
    for (const std::u16string &line : p.lines) {
      INT fit = 0;
      SIZE sz{};
      GetTextExtentExPointW(p.dc, line.c_str(), static_cast<int>(line.size()), kW - 600, &fit, dx.data(), &sz);
      benchmark::DoNotOptimize(sz);
    }
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.SetLabel(p.face_name);
}
BENCHMARK(BM_LayoutPage)->Unit(benchmark::kMillisecond);

void BM_RenderPage(benchmark::State &state) {
  Page p;
  for (auto _ : state) {
    int y = 300;
    for (const std::u16string &line : p.lines) {
      ExtTextOutW(p.dc, 300, y, 0, nullptr, line.c_str(), static_cast<UINT>(line.size()), nullptr);
      y += p.line_height;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  state.SetLabel(p.face_name);
}
BENCHMARK(BM_RenderPage)->Unit(benchmark::kMillisecond);

}  // namespace
