// Building colour translations: tables for indexed sources, RGB conversion otherwise.
#include "raster/xlate.h"

namespace plat::raster {

Surface rgb_layout() {
  Surface s;
  s.format = Format::Bpp32;
  s.red_mask = 0x0000FF;
  s.green_mask = 0x00FF00;
  s.blue_mask = 0xFF0000;
  return s;
}

Xlate Xlate::table(std::vector<uint32_t> t) {
  Xlate x;
  x.kind_ = Kind::Table;
  x.table_ = std::move(t);
  return x;
}

namespace {
bool indexed(Format f) { return f == Format::Bpp1 || f == Format::Bpp4 || f == Format::Bpp8; }

bool same_layout(const Surface &a, const Surface &b) {
  if (indexed(a.format) || indexed(b.format)) {
    if (a.format != b.format || a.palette_size != b.palette_size) return false;
    for (uint32_t i = 0; i < a.palette_size; ++i)
      if ((a.palette[i] & 0xFFFFFF) != (b.palette[i] & 0xFFFFFF)) return false;
    return true;
  }
  // Direct formats with the same channel masks store the same values (24 bpp is 8-8-8).
  auto norm = [](Surface s) {
    if (s.format == Format::Bpp24 || !(s.red_mask | s.green_mask | s.blue_mask)) {
      if (s.format == Format::Bpp16) { s.red_mask = 0x7C00; s.green_mask = 0x03E0; s.blue_mask = 0x1F; }
      else { s.red_mask = 0xFF0000; s.green_mask = 0xFF00; s.blue_mask = 0xFF; }
    }
    return s;
  };
  Surface ca = norm(a), cb = norm(b);
  return ca.red_mask == cb.red_mask && ca.green_mask == cb.green_mask && ca.blue_mask == cb.blue_mask;
}
}  // namespace

Xlate &Xlate::operator=(const Xlate &o) {
  if (this == &o) return *this;
  kind_ = o.kind_;
  table_ = o.table_;
  src_ = o.src_;
  dst_ = o.dst_;
  src_pal_ = o.src_pal_;
  dst_pal_ = o.dst_pal_;
  src_.palette = src_pal_.empty() ? nullptr : src_pal_.data();
  dst_.palette = dst_pal_.empty() ? nullptr : dst_pal_.data();
  return *this;
}

Xlate Xlate::between(const Surface &src, const Surface &dst) {
  Xlate x;
  if (same_layout(src, dst)) return x;
  x.kind_ = Kind::Convert;
  x.src_ = src;
  x.dst_ = dst;
  x.src_.scan0 = x.dst_.scan0 = nullptr;
  if (src.palette) x.src_pal_.assign(src.palette, src.palette + src.palette_size);
  if (dst.palette) x.dst_pal_.assign(dst.palette, dst.palette + dst.palette_size);
  x.src_.palette = x.src_pal_.empty() ? nullptr : x.src_pal_.data();
  x.dst_.palette = x.dst_pal_.empty() ? nullptr : x.dst_pal_.data();
  if (indexed(src.format)) {
    std::vector<uint32_t> t(size_t(1) << bits_per_pixel(src.format));
    for (uint32_t i = 0; i < t.size(); ++i) t[i] = x(i);
    return table(std::move(t));
  }
  return x;
}

}  // namespace plat::raster
