// DIB formats: parsing BITMAPINFO and BITMAPCOREINFO descriptions (1 to 32 bpp, BI_RGB,
// BI_BITFIELDS and the RLE compressions, both row orders, RGB and palette-index colour
// tables), raster views of DIB bits, RLE decoding, and the row conversion between formats.
#include "gdi32/dib.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "raster/xlate.h"

namespace plat::gdi {

size_t DibInfo::row_bytes() const { return (static_cast<size_t>(width) * static_cast<size_t>(bpp) + 31) / 32 * 4; }

raster::Format DibInfo::format() const { return format_for_bpp(bpp); }

const PaletteObj &default_palette() { return *stock_as<PaletteObj>(DEFAULT_PALETTE); }

namespace {

DWORD rd32(const BYTE *p) {
  DWORD v;
  std::memcpy(&v, p, 4);
  return v;
}
WORD rd16(const BYTE *p) {
  WORD v;
  std::memcpy(&v, p, 2);
  return v;
}

bool bad() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// Largest DIB gdi32 accepts: rows of at most 2^28 pixels, 1 GiB of bits.
constexpr size_t kMaxImageBytes = size_t{1} << 30;

}  // namespace

bool parse_dib_info(const void *info, size_t avail, UINT usage, const PaletteObj *pal, DibInfo *out) {
  if (!info || avail < 4 || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return bad();
  const auto *b = static_cast<const BYTE *>(info);
  DibInfo d;
  DWORD size = rd32(b);
  DWORD clr_used = 0;
  if (size == sizeof(BITMAPCOREHEADER)) {
    if (avail < size) return bad();
    d.core = true;
    d.width = rd16(b + 4);
    d.height = rd16(b + 6);
    d.bpp = rd16(b + 10);
    d.header_size = size;
    d.entry_size = usage == DIB_PAL_COLORS ? 2 : 3;
  } else if (size >= sizeof(BITMAPINFOHEADER) && size <= 4096) {
    if (avail < size) return bad();
    BITMAPINFOHEADER h;
    std::memcpy(&h, b, sizeof h);
    if (h.biHeight == INT32_MIN) return bad();
    d.width = h.biWidth;
    d.top_down = h.biHeight < 0;
    d.height = d.top_down ? -h.biHeight : h.biHeight;
    d.bpp = h.biBitCount;
    d.compression = h.biCompression;
    d.size_image = h.biSizeImage;
    d.header_size = size;
    d.entry_size = usage == DIB_PAL_COLORS ? 2 : 4;
    clr_used = h.biClrUsed;
  } else {
    return bad();
  }
  if (d.width <= 0 || d.height <= 0 || d.width > (1 << 28)) return bad();
  if (d.bpp != 1 && d.bpp != 4 && d.bpp != 8 && d.bpp != 16 && d.bpp != 24 && d.bpp != 32) return bad();
  switch (d.compression) {
    case BI_RGB: break;
    case BI_BITFIELDS:
      if (d.bpp != 16 && d.bpp != 32) return bad();
      break;
    case BI_RLE8:
      if (d.bpp != 8 || d.top_down) return bad();
      break;
    case BI_RLE4:
      if (d.bpp != 4 || d.top_down) return bad();
      break;
    default: return bad();
  }
  if (d.row_bytes() > kMaxImageBytes / static_cast<size_t>(d.height)) return bad();

  if (d.compression == BI_BITFIELDS) {
    // The masks follow a 40-byte header and are part of the larger headers.
    if (size == sizeof(BITMAPINFOHEADER)) d.header_size = size + 12;
    else if (size < sizeof(BITMAPINFOHEADER) + 12) return bad();
    if (avail < d.header_size) return bad();
    for (int i = 0; i < 3; ++i) d.masks[i] = rd32(b + sizeof(BITMAPINFOHEADER) + 4 * i);
    if (!d.masks[0] && !d.masks[1] && !d.masks[2]) return bad();
  } else if (d.bpp == 16) {
    d.masks[0] = 0x7C00, d.masks[1] = 0x03E0, d.masks[2] = 0x001F;
  } else if (d.bpp == 32) {
    d.masks[0] = 0xFF0000, d.masks[1] = 0x00FF00, d.masks[2] = 0x0000FF;
  }

  size_t full = d.bpp <= 8 ? size_t{1} << d.bpp : 0;
  if (d.core) d.table_entries = full;
  else if (d.bpp <= 8) d.table_entries = clr_used ? std::min<size_t>(clr_used, full) : full;
  else d.table_entries = std::min<size_t>(clr_used, 256);  // an optional table before the bits
  if (avail != SIZE_MAX && d.bits_offset() > avail) return bad();

  if (d.bpp <= 8) {
    const BYTE *t = b + d.header_size;
    const PaletteObj &p = pal ? *pal : default_palette();
    for (size_t i = 0; i < d.table_entries; ++i) {
      const BYTE *e = t + i * d.entry_size;
      if (usage == DIB_PAL_COLORS) d.colors.push_back(p.rgb(rd16(e)));
      else d.colors.push_back(raster::make_rgb(e[2], e[1], e[0]));
    }
    // Indices past a short table read black.
    d.colors.resize(full, raster::make_rgb(0, 0, 0));
  }
  *out = std::move(d);
  return true;
}

raster::Surface dib_surface(const DibInfo &d, const void *bits) {
  raster::Surface s;
  auto *base = static_cast<uint8_t *>(const_cast<void *>(bits));
  auto rb = static_cast<ptrdiff_t>(d.row_bytes());
  s.width = d.width;
  s.height = d.height;
  s.format = d.format();
  s.stride = d.top_down ? rb : -rb;
  s.scan0 = d.top_down ? base : base + rb * (d.height - 1);
  if (!d.colors.empty()) {
    s.palette = d.colors.data();
    s.palette_size = static_cast<uint32_t>(d.colors.size());
  }
  if (d.compression == BI_BITFIELDS) {
    s.red_mask = d.masks[0];
    s.green_mask = d.masks[1];
    s.blue_mask = d.masks[2];
  }
  return s;
}

bool decode_rle(const DibInfo &d, const BYTE *bits, size_t size, raster::Bitmap *out) {
  bool rle8 = d.compression == BI_RLE8;
  if (!bits || (!rle8 && d.compression != BI_RLE4)) return bad();
  raster::Bitmap bm(d.width, d.height, rle8 ? raster::Format::Bpp8 : raster::Format::Bpp4, true, d.colors);
  int32_t x = 0, y = 0;  // y counts rows from the bottom
  size_t i = 0;
  auto put = [&](uint32_t v) {
    if (x < d.width && y < d.height) bm.put(x, d.height - 1 - y, v);
    ++x;
  };
  while (i + 1 < size) {
    BYTE n = bits[i], v = bits[i + 1];
    i += 2;
    if (n > 0) {
      for (int k = 0; k < n; ++k) put(rle8 ? v : ((k & 1) ? (v & 0x0F) : (v >> 4)));
      continue;
    }
    if (v == 0) {  // end of line
      x = 0;
      ++y;
    } else if (v == 1) {  // end of bitmap
      *out = std::move(bm);
      return true;
    } else if (v == 2) {  // move right and up
      if (i + 1 >= size) break;
      x += bits[i];
      y += bits[i + 1];
      i += 2;
    } else {  // v literal pixels, padded to a 16-bit boundary
      size_t bytes = rle8 ? v : (static_cast<size_t>(v) + 1) / 2;
      if (i + bytes > size) break;
      for (int k = 0; k < v; ++k) put(rle8 ? bits[i + k] : ((k & 1) ? (bits[i + k / 2] & 0x0F) : (bits[i + k / 2] >> 4)));
      i += (bytes + 1) & ~size_t{1};
    }
    if (y > d.height) break;
  }
  // A stream without its end code still shows what it drew.
  *out = std::move(bm);
  return true;
}

void convert_rows(const raster::Surface &src, int32_t sy, const raster::Surface &dst, int32_t dy, int32_t rows,
                  int32_t width) {
  if (rows <= 0 || width <= 0) return;
  bool same_layout = src.format == dst.format && src.red_mask == dst.red_mask && src.green_mask == dst.green_mask &&
                     src.blue_mask == dst.blue_mask;
  if (same_layout && src.palette_size) {
    same_layout = src.palette_size == dst.palette_size && dst.palette &&
                  std::equal(src.palette, src.palette + src.palette_size, dst.palette);
  }
  int bpp = raster::bits_per_pixel(src.format);
  if (same_layout) {
    // Whole bytes are copied; a last partial byte goes pixel by pixel.
    size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(bpp) / 8;
    int32_t done = static_cast<int32_t>(bytes * 8 / static_cast<size_t>(bpp));
    for (int32_t r = 0; r < rows; ++r) {
      std::memcpy(dst.row(dy + r), src.row(sy + r), bytes);
      for (int32_t x = done; x < width; ++x) raster::put_pixel(dst, x, dy + r, raster::get_pixel(src, x, sy + r));
    }
    return;
  }
  raster::Xlate xl = raster::Xlate::between(src, dst);
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t x = 0; x < width; ++x) raster::put_pixel(dst, x, dy + r, xl(raster::get_pixel(src, x, sy + r)));
}

}  // namespace plat::gdi
