// Bitmap surfaces as the rasteriser sees them: a view of rows of pixels in one of the DDI
// bitmap formats (BMF_1BPP ... BMF_32BPP), with a signed row step so bottom-up bitmaps
// work, a palette for indexed formats and channel masks for 16 and 32 bpp; pixel access,
// conversion between pixel values and RGB, and a small owning bitmap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "raster/types.h"

namespace plat::raster {

// The values of BMF_1BPP ... BMF_32BPP.
enum class Format : uint32_t { Bpp1 = 1, Bpp4 = 2, Bpp8 = 3, Bpp16 = 4, Bpp24 = 5, Bpp32 = 6 };

int bits_per_pixel(Format f);
// Bytes of one row, padded to a 32-bit boundary as DIBs and engine bitmaps are.
size_t row_bytes(Format f, int32_t width);

// An RGB colour as a COLORREF: red in the low byte, then green, then blue.
using Rgb = uint32_t;
constexpr Rgb make_rgb(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }
constexpr uint8_t rgb_r(Rgb c) { return static_cast<uint8_t>(c); }
constexpr uint8_t rgb_g(Rgb c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t rgb_b(Rgb c) { return static_cast<uint8_t>(c >> 16); }

// Pixel values are what is stored: an index for 1, 4 and 8 bpp (1 bpp: bit 7 is the
// leftmost pixel), the 16-bit word for 16 bpp, and for 24 and 32 bpp the little-endian
// value of the stored bytes (blue, green, red[, x]), i.e. 0x00RRGGBB.
struct Surface {
  uint8_t *scan0 = nullptr;  // first byte of row 0 (the top row)
  int32_t width = 0, height = 0;
  ptrdiff_t stride = 0;      // bytes from one row to the next below it; negative bottom-up
  Format format = Format::Bpp32;
  const Rgb *palette = nullptr;  // indexed formats: entry i is the colour of index i
  uint32_t palette_size = 0;
  // 16 and 32 bpp channel masks; all zero means 5-5-5 (16) or 8-8-8 (32).
  uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;

  uint8_t *row(int32_t y) const { return scan0 + stride * y; }
  bool inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  Rect rect() const { return Rect{0, 0, width, height}; }
};

// Masks of 5-6-5 for 16-bpp surfaces.
constexpr uint32_t kMask565Red = 0xF800, kMask565Green = 0x07E0, kMask565Blue = 0x001F;

// Unchecked pixel access: (x, y) must be inside. Inline: every per-pixel loop calls them.
inline uint32_t get_pixel(const Surface &s, int32_t x, int32_t y) {
  const uint8_t *r = s.row(y);
  switch (s.format) {
    case Format::Bpp1: return (r[x >> 3] >> (7 - (x & 7))) & 1;
    case Format::Bpp4: return (x & 1) ? (r[x >> 1] & 0x0F) : (r[x >> 1] >> 4);
    case Format::Bpp8: return r[x];
    case Format::Bpp16: return uint32_t(r[2 * x]) | uint32_t(r[2 * x + 1]) << 8;
    case Format::Bpp24: {
      const uint8_t *p = r + 3 * size_t(x);
      return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
    case Format::Bpp32: {
      const uint8_t *p = r + 4 * size_t(x);
      return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
  }
  return 0;
}

inline void put_pixel(const Surface &s, int32_t x, int32_t y, uint32_t v) {
  uint8_t *r = s.row(y);
  switch (s.format) {
    case Format::Bpp1: {
      uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      if (v & 1) r[x >> 3] |= bit; else r[x >> 3] &= static_cast<uint8_t>(~bit);
      return;
    }
    case Format::Bpp4: {
      uint8_t &b = r[x >> 1];
      if (x & 1) b = static_cast<uint8_t>((b & 0xF0) | (v & 0x0F));
      else b = static_cast<uint8_t>((b & 0x0F) | ((v & 0x0F) << 4));
      return;
    }
    case Format::Bpp8: r[x] = static_cast<uint8_t>(v); return;
    case Format::Bpp16:
      r[2 * x] = static_cast<uint8_t>(v);
      r[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      return;
    case Format::Bpp24: {
      uint8_t *p = r + 3 * size_t(x);
      p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); p[2] = static_cast<uint8_t>(v >> 16);
      return;
    }
    case Format::Bpp32: {
      uint8_t *p = r + 4 * size_t(x);
      p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8);
      p[2] = static_cast<uint8_t>(v >> 16); p[3] = static_cast<uint8_t>(v >> 24);
      return;
    }
  }
}

Rgb pixel_to_rgb(const Surface &s, uint32_t value);
// Exact for direct formats (to the channel precision); nearest palette entry (squared RGB
// distance, lowest index on ties) for indexed ones.
uint32_t rgb_to_pixel(const Surface &s, Rgb c);
// The index of the lighter (by luminance) of a two-entry palette: white in a 1-bpp surface.
// Without a palette, index 1 (device surfaces: 0 is black ink, 1 is white paper).
uint32_t mono_white_index(const Surface &s);

// A surface with its own memory, rows 32-bit aligned, every byte `fill` (zero unless given).
// Moving one hands its memory over (the moved-from bitmap is left empty).
class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int32_t width, int32_t height, Format format, bool top_down = true,
         std::vector<Rgb> palette = {}, uint8_t fill = 0);
  Bitmap(const Bitmap &o) { *this = o; }
  Bitmap &operator=(const Bitmap &o);
  Bitmap(Bitmap &&o) noexcept { *this = std::move(o); }
  Bitmap &operator=(Bitmap &&o) noexcept;

  Surface &surface() { return view_; }
  const Surface &surface() const { return view_; }
  operator Surface &() { return view_; }
  operator const Surface &() const { return view_; }
  uint32_t get(int32_t x, int32_t y) const { return get_pixel(view_, x, y); }
  void put(int32_t x, int32_t y, uint32_t v) { put_pixel(view_, x, y, v); }
  void set_masks(uint32_t r, uint32_t g, uint32_t b);
  std::vector<uint8_t> &bytes() { return bits_; }

 private:
  void bind();
  std::vector<uint8_t> bits_;
  std::vector<Rgb> palette_;
  bool top_down_ = true;
  Surface view_;
};

// The standard two-entry palette of monochrome bitmaps: black, white.
std::vector<Rgb> mono_palette();

}  // namespace plat::raster
