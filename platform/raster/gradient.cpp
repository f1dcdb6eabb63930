// Gradient shading per pixel, written through the target's format (halftoned on 1 bpp).
#include "raster/gradient.h"

#include <algorithm>
#include <cmath>

#include "raster/halftone.h"
#include "raster/scan_fill.h"

namespace plat::raster {

namespace {

uint8_t to8(double v16) {
  double v = std::max(0.0, std::min(65535.0, v16));
  return static_cast<uint8_t>(std::min(255.0, std::floor(v / 256.0 + 0.5)));
}

struct Writer {
  const Surface &dst;
  Point org;
  uint32_t white, black;
  bool mono;
  Writer(const Surface &d, Point o) : dst(d), org(o) {
    mono = d.format == Format::Bpp1;
    white = mono_white_index(d);
    black = white ? 0 : 1;
  }
  void put(int32_t x, int32_t y, double r, double g, double b) {
    Rgb c = make_rgb(to8(r), to8(g), to8(b));
    if (mono) put_pixel(dst, x, y, halftone_white(gray_of(c), x, y, org) ? white : black);
    else put_pixel(dst, x, y, rgb_to_pixel(dst, c));
  }
};

Region visible(const Surface &dst, const Rect &r, const Region *clip) {
  Rect s = dst.rect();
  Rect v{std::max(r.left, s.left), std::max(r.top, s.top), std::min(r.right, s.right), std::min(r.bottom, s.bottom)};
  if (v.empty()) return Region();
  return clip ? clip->intersect(v) : Region(v);
}

}  // namespace

bool gradient_rect(const Surface &dst, const GradientVertex &a, const GradientVertex &b, bool vertical,
                   const Region *clip, Point dither_origin) {
  if (!dst.scan0) return false;
  Rect r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  if (r.empty()) return true;
  // The start colour belongs to the left (top) edge whichever vertex comes first.
  const GradientVertex &s = vertical ? (a.y <= b.y ? a : b) : (a.x <= b.x ? a : b);
  const GradientVertex &e = &s == &a ? b : a;
  int64_t n = vertical ? int64_t(r.bottom) - r.top : int64_t(r.right) - r.left;
  Writer w(dst, dither_origin);
  Region area = visible(dst, r, clip);
  for (const Band &band : area.bands())
    for (int32_t y = band.top; y < band.bottom; ++y)
      for (size_t k = 0; k + 1 < band.x.size(); k += 2)
        for (int32_t x = band.x[k]; x < band.x[k + 1]; ++x) {
          int64_t i = vertical ? int64_t(y) - r.top : int64_t(x) - r.left;
          double t = n > 1 ? double(i) / double(n - 1) : 0.0;
          w.put(x, y, s.red + (double(e.red) - s.red) * t, s.green + (double(e.green) - s.green) * t,
                s.blue + (double(e.blue) - s.blue) * t);
        }
  return true;
}

bool gradient_triangle(const Surface &dst, const GradientVertex &a, const GradientVertex &b, const GradientVertex &c,
                       const Region *clip, Point dither_origin) {
  if (!dst.scan0) return false;
  Region limit = visible(dst, dst.rect(), clip);
  Polygon tri{to_fix(Point{a.x, a.y}), to_fix(Point{b.x, b.y}), to_fix(Point{c.x, c.y})};
  SpanList spans = fill_polygons({tri}, FillMode::Alternate, &limit);
  double det = double(b.y - c.y) * (a.x - c.x) + double(c.x - b.x) * (a.y - c.y);
  if (det == 0) return true;  // no area, nothing filled
  Writer w(dst, dither_origin);
  for (const Span &sp : spans)
    for (int32_t x = sp.x0; x < sp.x1; ++x) {
      double l1 = (double(b.y - c.y) * (x - c.x) + double(c.x - b.x) * (sp.y - c.y)) / det;
      double l2 = (double(c.y - a.y) * (x - c.x) + double(a.x - c.x) * (sp.y - c.y)) / det;
      double l3 = 1 - l1 - l2;
      w.put(x, sp.y, l1 * a.red + l2 * b.red + l3 * c.red, l1 * a.green + l2 * b.green + l3 * c.green,
            l1 * a.blue + l2 * b.blue + l3 * c.blue);
    }
  return true;
}

}  // namespace plat::raster
