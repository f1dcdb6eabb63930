// Per-pixel loops of the transparent blit and the alpha blend over the clipped target.
#include "raster/blend.h"

#include <algorithm>

#include "raster/stretch.h"

namespace plat::raster {

namespace {

bool valid(const Surface &dst, const Surface &src, const BlendRects &r) {
  if (!dst.scan0 || !src.scan0 || r.dcx <= 0 || r.dcy <= 0 || r.scx <= 0 || r.scy <= 0) return false;
  return r.sx >= 0 && r.sy >= 0 && int64_t(r.sx) + r.scx <= src.width && int64_t(r.sy) + r.scy <= src.height;
}

Region target_area(const Surface &dst, const BlendRects &r, const Region *clip) {
  Rect t{r.dx, r.dy, static_cast<int32_t>(std::min<int64_t>(int64_t(r.dx) + r.dcx, INT32_MAX)),
         static_cast<int32_t>(std::min<int64_t>(int64_t(r.dy) + r.dcy, INT32_MAX))};
  Rect s = dst.rect();
  Rect v{std::max(t.left, s.left), std::max(t.top, s.top), std::min(t.right, s.right), std::min(t.bottom, s.bottom)};
  if (v.empty()) return Region();
  return clip ? clip->intersect(v) : Region(v);
}

template <typename Fn>
void each_pixel(const Region &area, const BlendRects &r, Fn fn) {
  for (const Band &b : area.bands())
    for (int32_t y = b.top; y < b.bottom; ++y) {
      int32_t sy = r.sy + stretch_sample(int64_t(y) - r.dy, r.dcy, r.scy);
      for (size_t k = 0; k + 1 < b.x.size(); k += 2)
        for (int32_t x = b.x[k]; x < b.x[k + 1]; ++x)
          fn(x, y, r.sx + stretch_sample(int64_t(x) - r.dx, r.dcx, r.scx), sy);
    }
}

}  // namespace

bool transparent_blt(const Surface &dst, const Surface &src, const BlendRects &r, uint32_t key, const Xlate *xlate,
                     const Region *clip) {
  if (!valid(dst, src, r)) return false;
  Region area = target_area(dst, r, clip);
  each_pixel(area, r, [&](int32_t x, int32_t y, int32_t sx, int32_t sy) {
    uint32_t v = get_pixel(src, sx, sy);
    if (v == key) return;
    put_pixel(dst, x, y, xlate ? (*xlate)(v) : v);
  });
  return true;
}

bool alpha_blend(const Surface &dst, const Surface &src, const BlendRects &r, BlendFunction f, const Xlate *to_rgb,
                 const Region *clip) {
  if (!valid(dst, src, r) || f.op != 0 || f.flags != 0 || f.alpha_format > 1) return false;
  bool per_pixel = f.alpha_format == 1;
  if (per_pixel && src.format != Format::Bpp32) return false;
  Xlate own = Xlate::to_rgb(src);
  const Xlate &rgb = to_rgb ? *to_rgb : own;
  Xlate back = Xlate::from_rgb(dst);
  Xlate dst_rgb = Xlate::to_rgb(dst);
  bool dst_alpha = dst.format == Format::Bpp32;
  uint32_t sca = f.constant_alpha;
  Region area = target_area(dst, r, clip);
  auto mix = [](uint32_t s, uint32_t d, uint32_t sca_, uint32_t inv) {
    uint32_t v = (s * sca_ + d * inv + 127) / 255;
    return static_cast<uint8_t>(std::min<uint32_t>(v, 255));
  };
  each_pixel(area, r, [&](int32_t x, int32_t y, int32_t sx, int32_t sy) {
    uint32_t sv = get_pixel(src, sx, sy);
    uint32_t sa = per_pixel ? (sv >> 24) : 255;
    uint32_t a = (sa * sca + 127) / 255;
    uint32_t inv = per_pixel ? 255 - a : 255 - sca;
    Rgb s = rgb(sv);
    uint32_t dv = get_pixel(dst, x, y);
    Rgb d = dst_rgb(dv);
    Rgb o = make_rgb(mix(rgb_r(s), rgb_r(d), sca, inv), mix(rgb_g(s), rgb_g(d), sca, inv),
                     mix(rgb_b(s), rgb_b(d), sca, inv));
    uint32_t out = back(o);
    if (dst_alpha) out = (out & 0x00FFFFFF) | uint32_t(mix(sa, dv >> 24, sca, inv)) << 24;
    put_pixel(dst, x, y, out);
  });
  return true;
}

}  // namespace plat::raster
