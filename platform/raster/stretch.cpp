// Stretching into a temporary image of the visible target part, then one bit_blit from it.
#include "raster/stretch.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "raster/halftone.h"

namespace plat::raster {

namespace {

struct Axis {
  int64_t dst0, n;  // normalised target start and length
  int64_t src0, m;  // normalised source start and length
  bool flip;
};

Axis make_axis(int32_t d, int32_t dc, int32_t s, int32_t sc) {
  Axis ax;
  ax.dst0 = dc < 0 ? int64_t(d) + dc + 1 : d;
  ax.n = std::llabs(int64_t(dc));
  ax.src0 = sc < 0 ? int64_t(s) + sc + 1 : s;
  ax.m = std::llabs(int64_t(sc));
  ax.flip = (dc < 0) != (sc < 0);
  return ax;
}

// Source range [lo, hi) of target index i (in source order, after mirroring).
void source_range(const Axis &ax, int64_t i, int64_t *lo, int64_t *hi) {
  int64_t k = ax.flip ? ax.n - 1 - i : i;
  *lo = k * ax.m / ax.n;
  *hi = std::max(*lo + 1, (k + 1) * ax.m / ax.n);
}

int64_t centre(const Axis &ax, int64_t i) {
  int64_t k = ax.flip ? ax.n - 1 - i : i;
  return stretch_sample(k, ax.n, ax.m);
}

// Area weights of the source pixels under target pixel i, as (source index, weight) pairs.
void area_weights(const Axis &ax, int64_t i, std::vector<std::pair<int64_t, double>> &w) {
  w.clear();
  int64_t k = ax.flip ? ax.n - 1 - i : i;
  double a = double(k) * ax.m / ax.n, b = double(k + 1) * ax.m / ax.n;
  for (int64_t j = static_cast<int64_t>(a); double(j) < b && j < ax.m; ++j) {
    double lo = std::max(a, double(j)), hi = std::min(b, double(j + 1));
    if (hi > lo) w.emplace_back(j, hi - lo);
  }
}

}  // namespace

bool stretch_blt(const StretchArgs &a) {
  if (!a.dst || !a.dst->scan0 || !a.src || !a.src->scan0) return false;
  if (a.dcx == 0 || a.dcy == 0 || a.scx == 0 || a.scy == 0) return false;
  if (a.mode < kBlackOnWhite || a.mode > kHalftone) return false;
  Axis ax = make_axis(a.dx, a.dcx, a.sx, a.scx), ay = make_axis(a.dy, a.dcy, a.sy, a.scy);
  // Only the source pixels that exist may be read.
  if (ax.src0 < 0 || ay.src0 < 0 || ax.src0 + ax.m > a.src->width || ay.src0 + ay.m > a.src->height) return false;

  // The part of the target that can change: target rectangle, surface and clip.
  int64_t vl = std::max<int64_t>(ax.dst0, 0), vt = std::max<int64_t>(ay.dst0, 0);
  int64_t vr = std::min<int64_t>(ax.dst0 + ax.n, a.dst->width), vb = std::min<int64_t>(ay.dst0 + ay.n, a.dst->height);
  if (a.clip) {
    Rect cb = a.clip->bounds();
    vl = std::max<int64_t>(vl, cb.left); vt = std::max<int64_t>(vt, cb.top);
    vr = std::min<int64_t>(vr, cb.right); vb = std::min<int64_t>(vb, cb.bottom);
  }
  if (vl >= vr || vt >= vb) return true;
  int32_t w = static_cast<int32_t>(vr - vl), h = static_cast<int32_t>(vb - vt);
  const Surface &src = *a.src;
  auto src_pixel = [&](int64_t j, int64_t k) {
    return get_pixel(src, static_cast<int32_t>(ax.src0 + j), static_cast<int32_t>(ay.src0 + k));
  };

  Bitmap temp;
  Xlate hx;  // translation from the temporary image to the target
  const Xlate *xl = a.xlate;
  if (a.mode != kHalftone) {
    temp = Bitmap(w, h, src.format, true,
                  src.palette ? std::vector<Rgb>(src.palette, src.palette + src.palette_size) : std::vector<Rgb>{});
    temp.set_masks(src.red_mask, src.green_mask, src.blue_mask);
    bool combine = a.mode != kColorOnColor;
    for (int32_t y = 0; y < h; ++y) {
      int64_t ti = vt - ay.dst0 + y;
      int64_t r0, r1;
      source_range(ay, ti, &r0, &r1);
      for (int32_t x = 0; x < w; ++x) {
        int64_t tj = vl - ax.dst0 + x;
        uint32_t v;
        if (!combine || (ax.m <= ax.n && ay.m <= ay.n)) {
          v = src_pixel(centre(ax, tj), centre(ay, ti));
        } else {
          int64_t c0, c1;
          source_range(ax, tj, &c0, &c1);
          int64_t rr0 = ay.m <= ay.n ? centre(ay, ti) : r0, rr1 = ay.m <= ay.n ? rr0 + 1 : r1;
          if (ax.m <= ax.n) { c0 = centre(ax, tj); c1 = c0 + 1; }
          v = a.mode == kBlackOnWhite ? 0xFFFFFFFFu : 0u;
          for (int64_t k = rr0; k < rr1; ++k)
            for (int64_t j = c0; j < c1; ++j) {
              uint32_t s = src_pixel(j, k);
              v = a.mode == kBlackOnWhite ? (v & s) : (v | s);
            }
        }
        temp.put(x, y, v);
      }
    }
  } else {
    Xlate own = Xlate::to_rgb(src);
    const Xlate &rgb = a.to_rgb ? *a.to_rgb : own;
    bool mono = a.dst->format == Format::Bpp1;
    if (mono) {
      temp = Bitmap(w, h, Format::Bpp1, true,
                    a.dst->palette ? std::vector<Rgb>(a.dst->palette, a.dst->palette + a.dst->palette_size)
                                   : mono_palette());
    } else {
      temp = Bitmap(w, h, Format::Bpp32, true);
      temp.set_masks(0x0000FF, 0x00FF00, 0xFF0000);
      hx = Xlate::between(temp.surface(), *a.dst);
      xl = &hx;
    }
    uint32_t white = mono_white_index(*a.dst), black = white ? 0 : 1;
    std::vector<std::pair<int64_t, double>> wy, wx;
    std::vector<double> acc(size_t(ax.m) * 3);
    std::vector<std::vector<std::pair<int64_t, double>>> colw(static_cast<size_t>(w));
    for (int32_t x = 0; x < w; ++x) area_weights(ax, vl - ax.dst0 + x, colw[size_t(x)]);
    int64_t c_lo = ax.m, c_hi = 0;  // source columns any visible target column needs
    for (auto &cw : colw)
      for (auto &p : cw) { c_lo = std::min(c_lo, p.first); c_hi = std::max(c_hi, p.first + 1); }
    for (int32_t y = 0; y < h; ++y) {
      area_weights(ay, vt - ay.dst0 + y, wy);
      double wsum = 0;
      for (auto &p : wy) wsum += p.second;
      std::fill(acc.begin(), acc.end(), 0.0);
      for (auto &p : wy)
        for (int64_t j = c_lo; j < c_hi; ++j) {
          Rgb c = rgb(src_pixel(j, p.first));
          acc[size_t(j) * 3] += p.second * rgb_r(c);
          acc[size_t(j) * 3 + 1] += p.second * rgb_g(c);
          acc[size_t(j) * 3 + 2] += p.second * rgb_b(c);
        }
      for (int32_t x = 0; x < w; ++x) {
        double r = 0, g = 0, b = 0, tw = 0;
        for (auto &p : colw[size_t(x)]) {
          r += p.second * acc[size_t(p.first) * 3];
          g += p.second * acc[size_t(p.first) * 3 + 1];
          b += p.second * acc[size_t(p.first) * 3 + 2];
          tw += p.second;
        }
        double k = tw * wsum > 0 ? 1.0 / (tw * wsum) : 0;
        auto q = [&](double v) {
          int iv = static_cast<int>(v * k + 0.5);
          iv = std::max(0, std::min(255, iv));
          return static_cast<uint8_t>(a.negative ? 255 - iv : iv);
        };
        Rgb c = make_rgb(q(r), q(g), q(b));
        if (mono) {
          bool on = halftone_white(gray_of(c), static_cast<int32_t>(vl + x), static_cast<int32_t>(vt + y),
                                   a.halftone_origin);
          temp.put(x, y, on ? white : black);
        } else {
          temp.put(x, y, c);
        }
      }
    }
  }
  BlitArgs b;
  b.dst = a.dst;
  b.dst_rect = Rect{static_cast<int32_t>(vl), static_cast<int32_t>(vt), static_cast<int32_t>(vr),
                    static_cast<int32_t>(vb)};
  b.src = &temp.surface();
  b.src_origin = Point{0, 0};
  b.xlate = a.mode == kHalftone && a.dst->format == Format::Bpp1 ? nullptr : xl;
  b.rop4 = a.rop4;
  b.brush = a.brush;
  b.brush_origin = a.brush_origin;
  b.mask = a.mask;
  b.mask_origin = Point{static_cast<int32_t>(a.mask_origin.x + (vl - ax.dst0)),
                        static_cast<int32_t>(a.mask_origin.y + (vt - ay.dst0))};
  b.clip = a.clip;
  return bit_blit(b);
}

}  // namespace plat::raster
