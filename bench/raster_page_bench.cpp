// Filling and blitting a 600-dpi A4 page of 1 bpp (4960 x 7016 pixels, 1 white, 0 ink):
// polygon fill, wide strokes, pattern fills, copies with ROPs and halftoned stretching.
#include <benchmark/benchmark.h>

#include <cmath>

#include "raster/blit.h"
#include "raster/halftone.h"
#include "raster/scan_fill.h"
#include "raster/stretch.h"
#include "raster/widen.h"

namespace {

using namespace plat::raster;

constexpr int32_t kW = 4960, kH = 7016;

Bitmap page() { return Bitmap(kW, kH, Format::Bpp1, true, mono_palette()); }

Path star(double cx, double cy, double r, int points) {
  Path p;
  for (int i = 0; i < 2 * points; ++i) {
    double a = 3.14159265358979 * i / points, rr = i % 2 ? r * 0.4 : r;
    PointFix q{static_cast<Fix>(std::lround((cx + rr * std::cos(a)) * 16)),
               static_cast<Fix>(std::lround((cy + rr * std::sin(a)) * 16))};
    if (i == 0) p.move_to(q); else p.line_to(q);
  }
  p.close_figure();
  return p;
}

void BM_FillPolygonPage(benchmark::State &state) {
  Bitmap b = page();
  Region clip(b.surface().rect());
  Path p = star(kW / 2.0, kH / 2.0, 3400, 12);
  Brush ink;
  ink.color = 0;
  for (auto _ : state) {
    SpanList s = fill_path(p, FillMode::Winding, &clip);
    fill_spans(b, s, ink, Point{});
    benchmark::DoNotOptimize(b.bytes().data());
  }
}
BENCHMARK(BM_FillPolygonPage)->Unit(benchmark::kMillisecond);

void BM_StrokeGridPage(benchmark::State &state) {
  Bitmap b = page();
  Region clip(b.surface().rect());
  Path grid;
  for (int x = 100; x < kW; x += 200) { grid.move_to(to_fix(Point{x, 50})); grid.line_to(to_fix(Point{x, kH - 50})); }
  for (int y = 100; y < kH; y += 200) { grid.move_to(to_fix(Point{50, y})); grid.line_to(to_fix(Point{kW - 50, y})); }
  GeometricPen pen;
  pen.width = 6;
  Brush ink;
  for (auto _ : state) {
    fill_spans(b, stroke_geometric(grid, pen, &clip), ink, Point{});
    benchmark::DoNotOptimize(b.bytes().data());
  }
}
BENCHMARK(BM_StrokeGridPage)->Unit(benchmark::kMillisecond);

void BM_HalftonePatternPage(benchmark::State &state) {
  Bitmap b = page();
  Bitmap pat = halftone_pattern(make_rgb(90, 140, 200));
  Brush brush;
  brush.pattern = &pat.surface();
  for (auto _ : state) {
    pat_blt(b, b.surface().rect(), brush, Point{0, 0}, 0xA0);  // DPa: pattern AND target
    benchmark::DoNotOptimize(b.bytes().data());
  }
}
BENCHMARK(BM_HalftonePatternPage)->Unit(benchmark::kMillisecond);

void BM_CopyPage(benchmark::State &state) {
  Bitmap src = page(), dst = page();
  for (size_t i = 0; i < src.bytes().size(); ++i) src.bytes()[i] = static_cast<uint8_t>(i * 37);
  BlitArgs a;
  a.dst = &dst.surface();
  a.dst_rect = Rect{3, 0, kW, kH};  // not byte aligned against the source
  a.src = &src.surface();
  a.rop4 = static_cast<uint32_t>(state.range(0));
  Brush ink;  // for the ROPs that use a pattern
  a.brush = &ink;
  for (auto _ : state) {
    bit_blit(a);
    benchmark::DoNotOptimize(dst.bytes().data());
  }
}
BENCHMARK(BM_CopyPage)->Arg(0xCCCC)->Arg(0x8888)->Arg(0xB8B8)->Unit(benchmark::kMillisecond);

void BM_HalftoneStretchToPage(benchmark::State &state) {
  Bitmap src(620, 877, Format::Bpp8, true, [] {
    std::vector<Rgb> gray;
    for (int i = 0; i < 256; ++i) gray.push_back(make_rgb(uint8_t(i), uint8_t(i), uint8_t(i)));
    return gray;
  }());
  for (int y = 0; y < 877; ++y)
    for (int x = 0; x < 620; ++x) src.put(x, y, uint32_t((x + y) & 0xFF));
  Bitmap dst = page();
  StretchArgs a;
  a.dst = &dst.surface();
  a.src = &src.surface();
  a.dcx = kW; a.dcy = kH; a.scx = 620; a.scy = 877;
  a.mode = kHalftone;
  for (auto _ : state) {
    stretch_blt(a);
    benchmark::DoNotOptimize(dst.bytes().data());
  }
}
BENCHMARK(BM_HalftoneStretchToPage)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
