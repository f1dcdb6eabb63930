// Pixel access and RGB conversion for each bitmap format, and the owning bitmap.
#include "raster/surface.h"

#include <climits>

namespace plat::raster {

int bits_per_pixel(Format f) {
  switch (f) {
    case Format::Bpp1: return 1;
    case Format::Bpp4: return 4;
    case Format::Bpp8: return 8;
    case Format::Bpp16: return 16;
    case Format::Bpp24: return 24;
    case Format::Bpp32: return 32;
  }
  return 0;
}

size_t row_bytes(Format f, int32_t width) {
  if (width <= 0) return 0;
  return ((size_t(width) * size_t(bits_per_pixel(f)) + 31) / 32) * 4;
}

namespace {

struct Masks { uint32_t r, g, b; };

Masks masks_of(const Surface &s) {
  if (s.red_mask | s.green_mask | s.blue_mask) return {s.red_mask, s.green_mask, s.blue_mask};
  if (s.format == Format::Bpp16) return {0x7C00, 0x03E0, 0x001F};
  return {0xFF0000, 0x00FF00, 0x0000FF};
}

int low_bit(uint32_t m) { return m ? __builtin_ctz(m) : 0; }

uint8_t extract(uint32_t v, uint32_t mask) {
  if (!mask) return 0;
  uint32_t max = mask >> low_bit(mask);
  uint32_t c = (v & mask) >> low_bit(mask);
  return static_cast<uint8_t>((uint64_t(c) * 255 + max / 2) / max);
}

uint32_t insert(uint8_t c, uint32_t mask) {
  if (!mask) return 0;
  uint32_t max = mask >> low_bit(mask);
  return static_cast<uint32_t>(((uint64_t(c) * max + 127) / 255) << low_bit(mask)) & mask;
}

bool indexed(Format f) { return f == Format::Bpp1 || f == Format::Bpp4 || f == Format::Bpp8; }

}  // namespace

Rgb pixel_to_rgb(const Surface &s, uint32_t v) {
  if (indexed(s.format)) {
    if (s.palette && v < s.palette_size) return s.palette[v] & 0xFFFFFF;
    if (s.format == Format::Bpp1) return v ? make_rgb(255, 255, 255) : 0;
    return 0;
  }
  Masks m = masks_of(s);
  return make_rgb(extract(v, m.r), extract(v, m.g), extract(v, m.b));
}

uint32_t rgb_to_pixel(const Surface &s, Rgb c) {
  if (indexed(s.format)) {
    if (!s.palette || s.palette_size == 0) {
      if (s.format != Format::Bpp1) return 0;
      return (299u * rgb_r(c) + 587u * rgb_g(c) + 114u * rgb_b(c)) >= 128000u ? 1 : 0;
    }
    uint32_t best = 0;
    int64_t best_d = INT64_MAX;
    uint32_t n = s.palette_size;
    uint32_t limit = 1u << bits_per_pixel(s.format);
    if (n > limit) n = limit;
    for (uint32_t i = 0; i < n; ++i) {
      int dr = int(rgb_r(s.palette[i])) - rgb_r(c), dg = int(rgb_g(s.palette[i])) - rgb_g(c),
          db = int(rgb_b(s.palette[i])) - rgb_b(c);
      int64_t d = int64_t(dr) * dr + int64_t(dg) * dg + int64_t(db) * db;
      if (d < best_d) { best_d = d; best = i; }
    }
    return best;
  }
  Masks m = masks_of(s);
  return insert(rgb_r(c), m.r) | insert(rgb_g(c), m.g) | insert(rgb_b(c), m.b);
}

uint32_t mono_white_index(const Surface &s) {
  if (!s.palette || s.palette_size < 2) return 1;
  auto lum = [](Rgb c) { return 299u * rgb_r(c) + 587u * rgb_g(c) + 114u * rgb_b(c); };
  return lum(s.palette[0]) > lum(s.palette[1]) ? 0 : 1;
}

Bitmap::Bitmap(int32_t width, int32_t height, Format format, bool top_down, std::vector<Rgb> palette, uint8_t fill)
    : palette_(std::move(palette)), top_down_(top_down) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  view_.width = width;
  view_.height = height;
  view_.format = format;
  bits_.assign(row_bytes(format, width) * size_t(height), fill);
  bind();
}

Bitmap &Bitmap::operator=(Bitmap &&o) noexcept {
  if (this == &o) return *this;
  bits_ = std::move(o.bits_);
  palette_ = std::move(o.palette_);
  top_down_ = o.top_down_;
  view_ = o.view_;
  bind();
  o.bits_.clear();
  o.palette_.clear();
  o.view_ = Surface{};
  o.bind();
  return *this;
}

Bitmap &Bitmap::operator=(const Bitmap &o) {
  if (this == &o) return *this;
  bits_ = o.bits_;
  palette_ = o.palette_;
  top_down_ = o.top_down_;
  view_ = o.view_;
  bind();
  return *this;
}

void Bitmap::bind() {
  ptrdiff_t rb = static_cast<ptrdiff_t>(row_bytes(view_.format, view_.width));
  if (bits_.empty()) {
    view_.scan0 = nullptr;
    view_.stride = rb;
  } else if (top_down_) {
    view_.scan0 = bits_.data();
    view_.stride = rb;
  } else {
    view_.scan0 = bits_.data() + rb * (view_.height - 1);
    view_.stride = -rb;
  }
  view_.palette = palette_.empty() ? nullptr : palette_.data();
  view_.palette_size = static_cast<uint32_t>(palette_.size());
}

void Bitmap::set_masks(uint32_t r, uint32_t g, uint32_t b) {
  view_.red_mask = r;
  view_.green_mask = g;
  view_.blue_mask = b;
}

std::vector<Rgb> mono_palette() { return {make_rgb(0, 0, 0), make_rgb(255, 255, 255)}; }

}  // namespace plat::raster
