// The blit engine's fast paths against its general per-pixel path (argument path: 0 fast,
// 1 general), in pixels per second: glyph masks blitted with a solid colour onto a 600-dpi
// A4-wide band (1 and 24 bpp, glyph rows packed as a driver's and as the glyph cache's),
// solid and pattern span fills (1, 8 and 32 bpp), same-format copies (32 bpp) and colour to
// monochrome copies (24 to 1 bpp through the translation).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "raster/blit.h"

namespace {

using namespace plat::raster;

constexpr int kW = 4960, kH = 128;  // a band of a 600-dpi A4 page

Bitmap Page(Format f) {
  std::vector<Rgb> pal;
  if (f == Format::Bpp1) pal = mono_palette();
  if (f == Format::Bpp8) pal.assign(256, 0);
  Bitmap b(kW, kH, f, true, pal);
  std::fill(b.bytes().begin(), b.bytes().end(), 0xFF);
  return b;
}

// Text-like glyphs of 50 x 80 pixels: strokes and bowls, rows of `stride` bytes.
struct Glyphs {
  std::vector<std::vector<uint8_t>> bits;
  std::vector<Surface> masks;
  Glyphs(size_t stride) {
    std::mt19937 rng(3);
    for (int g = 0; g < 26; ++g) {
      bits.emplace_back(stride * 80, 0);
      for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 50; ++x) {
          const bool stem = x >= 6 + g % 5 && x < 12 + g % 5;
          const bool bowl = (x - 30) * (x - 30) + (y - 50) * (y - 50) < 300 && (x - 30) * (x - 30) + (y - 50) * (y - 50) > 150;
          const bool bar = y >= 70 && y < 76 && (rng() % 8) != 0;
          if (stem || bowl || bar) bits.back()[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    for (auto &b : bits) {
      Surface s;
      s.scan0 = b.data();
      s.width = 50;
      s.height = 80;
      s.stride = static_cast<ptrdiff_t>(stride);
      s.format = Format::Bpp1;
      masks.push_back(s);
    }
  }
};

// Arguments: path (0 fast, 1 general), target bits per pixel, glyph row bytes (7 packed, 8 words).
void BM_GlyphBlit(benchmark::State &state) {
  const bool general = state.range(0) != 0;
  const Format f = state.range(1) == 1 ? Format::Bpp1 : Format::Bpp24;
  Bitmap page = Page(f);
  Glyphs glyphs(static_cast<size_t>(state.range(2)));
  Brush ink;
  ink.color = 0;
  long pixels = 0;
  for (auto _ : state) {
    int k = 0;
    for (int x = 100; x + 50 < kW; x += 59, ++k) {  // one line of glyphs across the band
      BlitArgs a;
      a.dst = &page.surface();
      a.dst_rect = Rect{x, 20, x + 50, 100};
      a.mask = &glyphs.masks[static_cast<size_t>(k % 26)];
      a.brush = &ink;
      a.rop4 = 0xAAF0;
      if (general) bit_blit_general(a);
      else bit_blit(a);
      pixels += 50 * 80;
    }
    benchmark::ClobberMemory();
  }
  state.counters["pixels_per_second"] = benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GlyphBlit)
    ->ArgNames({"path", "bpp", "glyph_row_bytes"})
    ->Args({0, 1, 7})
    ->Args({0, 1, 8})
    ->Args({1, 1, 8})
    ->Args({0, 24, 8})
    ->Args({1, 24, 8});

// Arguments: path, target bits per pixel, brush (0 solid, 1 8x8 pattern), ROP3.
void BM_SpanFill(benchmark::State &state) {
  const bool general = state.range(0) != 0;
  const Format f = state.range(1) == 1 ? Format::Bpp1 : state.range(1) == 8 ? Format::Bpp8 : Format::Bpp32;
  Bitmap page = Page(f);
  Bitmap pattern(8, 8, Format::Bpp1, true, mono_palette());
  for (size_t i = 0; i < pattern.bytes().size(); ++i) pattern.bytes()[i] = static_cast<uint8_t>(0x55 << (i % 2));
  Brush brush;
  brush.color = 0;
  if (state.range(2)) brush.pattern = &pattern.surface();
  SpanList spans;
  for (int y = 0; y < kH; ++y) spans.push_back(Span{y, 3 + y % 29, kW - 5 - y % 31});
  long pixels = 0;
  for (const Span &s : spans) pixels += s.x1 - s.x0;
  long total = 0;
  for (auto _ : state) {
    if (general) fill_spans_general(page.surface(), spans, brush, Point{1, 2}, static_cast<uint8_t>(state.range(3)));
    else fill_spans(page.surface(), spans, brush, Point{1, 2}, static_cast<uint8_t>(state.range(3)));
    total += pixels;
    benchmark::ClobberMemory();
  }
  state.counters["pixels_per_second"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SpanFill)
    ->ArgNames({"path", "bpp", "pattern", "rop"})
    ->Args({0, 1, 0, 0xF0})
    ->Args({1, 1, 0, 0xF0})
    ->Args({0, 1, 0, 0x55})
    ->Args({0, 1, 1, 0xF0})
    ->Args({1, 1, 1, 0xF0})
    ->Args({0, 8, 0, 0xF0})
    ->Args({1, 8, 0, 0xF0})
    ->Args({0, 32, 0, 0xF0})
    ->Args({1, 32, 0, 0xF0});

// Arguments: path, source bits per pixel (32: a same-format copy; 24: onto 1 bpp).
void BM_Copy(benchmark::State &state) {
  const bool general = state.range(0) != 0;
  const bool to_mono = state.range(1) == 24;
  Bitmap dst = Page(to_mono ? Format::Bpp1 : Format::Bpp32);
  Bitmap src(kW, kH, to_mono ? Format::Bpp24 : Format::Bpp32);
  std::mt19937 rng(9);
  for (size_t i = 0; i < src.bytes().size(); i += 64) src.bytes()[i] = static_cast<uint8_t>(rng());
  const Xlate xl = Xlate::between(src.surface(), dst.surface());
  long total = 0;
  for (auto _ : state) {
    BlitArgs a;
    a.dst = &dst.surface();
    a.dst_rect = Rect{3, 0, kW - 2, kH};
    a.src = &src.surface();
    a.src_origin = Point{1, 0};
    a.xlate = &xl;
    a.rop4 = 0xCCCC;
    if (general) bit_blit_general(a);
    else bit_blit(a);
    total += long(kW - 5) * kH;
    benchmark::ClobberMemory();
  }
  state.counters["pixels_per_second"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Copy)->ArgNames({"path", "src_bpp"})->Args({0, 32})->Args({1, 32})->Args({0, 24})->Args({1, 24});

}  // namespace
