// Bitmap objects: device-dependent bitmaps (CreateBitmap, CreateBitmapIndirect,
// CreateCompatibleBitmap, CreateDIBitmap), DIB sections with their application-visible bits
// (CreateDIBSection, also in a file mapping; GetDIBColorTable, SetDIBColorTable), and the
// transfers between bitmaps and DIB bits in any format (SetDIBits, GetDIBits) or the device
// layout (GetBitmapBits, SetBitmapBits).
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/faults.h"
#include "gdi32/dc_state.h"
#include "gdi32/dib.h"
#include "gdi32/gdi_objects.h"
#include "raster/xlate.h"

namespace plat::gdi {

// A DIB section laid out as `d` describes, in new memory or in a view of `section`.
std::shared_ptr<BitmapObj> make_dib_section(const DibInfo &d, HANDLE section, DWORD offset, DWORD *err) {
  auto bm = std::make_shared<BitmapObj>();
  size_t bytes = d.image_bytes();
  BYTE *base;
  if (section) {
    if (offset % sizeof(DWORD)) {
      *err = ERROR_INVALID_PARAMETER;
      return nullptr;
    }
    // Views start on the allocation granularity; the bits start at the offset inside it.
    DWORD aligned = offset & ~DWORD{0xFFFF};
    void *view = MapViewOfFile(section, FILE_MAP_WRITE, 0, aligned, (offset - aligned) + bytes);
    if (!view) {
      *err = GetLastError() ? GetLastError() : ERROR_INVALID_PARAMETER;
      return nullptr;
    }
    bm->view = view;
    base = static_cast<BYTE *>(view) + (offset - aligned);
  } else {
    bm->own_bits.assign(bytes, 0);
    base = bm->own_bits.data();
  }
  bm->dib_section = true;
  bm->section = section;
  bm->section_offset = offset;
  // The section keeps the colour table it was given (GetDIBColorTable answers its length).
  bm->palette.assign(d.colors.begin(), d.colors.begin() + static_cast<ptrdiff_t>(std::min(d.colors.size(), d.table_entries)));
  bm->surface = dib_surface(d, base);
  bm->surface.palette = bm->palette.empty() ? nullptr : bm->palette.data();
  bm->surface.palette_size = static_cast<uint32_t>(bm->palette.size());
  std::memcpy(bm->masks, d.masks, sizeof bm->masks);
  BITMAPINFOHEADER &h = bm->dib_header;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = d.width;
  h.biHeight = d.top_down ? -d.height : d.height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(d.bpp);
  h.biCompression = d.compression;
  h.biSizeImage = static_cast<DWORD>(bytes);
  h.biClrUsed = d.bpp <= 8 && d.table_entries != (size_t{1} << d.bpp) ? static_cast<DWORD>(d.table_entries) : 0;
  return bm;
}

}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

namespace {

// The DC's palette, for DIB_PAL_COLORS tables.
std::shared_ptr<PaletteObj> dc_palette(HDC hdc) {
  auto dc = dc_get(hdc);
  if (!dc) return nullptr;
  std::lock_guard<std::recursive_mutex> g(dc->mu);
  return dc->attr.palette;
}

HBITMAP insert_bitmap(const std::shared_ptr<BitmapObj> &bm) {
  return static_cast<HBITMAP>(insert_object(bm));
}

HBITMAP default_bitmap() { return static_cast<HBITMAP>(stock_object(kDefaultBitmapStock)->handle); }

// Rounds a depth up to one the bitmaps keep.
int bitmap_depth(UINT bits) {
  if (bits <= 1) return 1;
  if (bits <= 4) return 4;
  if (bits <= 8) return 8;
  if (bits <= 16) return 16;
  if (bits <= 24) return 24;
  return 32;
}

// Rows of device bitmaps in GetBitmapBits and SetBitmapBits are padded to 16 bits.
size_t word_row(const raster::Surface &s) {
  return (static_cast<size_t>(s.width) * static_cast<size_t>(raster::bits_per_pixel(s.format)) + 15) / 16 * 2;
}

// The scan lines [start, start + lines) of a DIB of `dib_height` rows that meet a bitmap of
// `bm_height` rows; *first_row is the bitmap row of the topmost of them.
UINT clip_lines(UINT start, UINT lines, int32_t dib_height, int32_t bm_height, bool top_down, int32_t *first_row) {
  auto limit = static_cast<UINT>(std::min(dib_height, bm_height));
  if (start >= limit) return 0;
  lines = std::min(lines, limit - start);
  *first_row = top_down ? static_cast<int32_t>(start) : bm_height - static_cast<int32_t>(start + lines);
  return lines;
}

// A view of `lines` rows of DIB bits as stored in a caller's buffer, top row first.
raster::Surface buffer_view(const DibInfo &d, void *bits, UINT lines) {
  DibInfo part = d;
  part.height = static_cast<int32_t>(lines);
  raster::Surface s = dib_surface(part, bits);
  s.palette = d.colors.empty() ? nullptr : d.colors.data();
  return s;
}

int set_dib_bits(HDC hdc, BitmapObj &bm, UINT start, UINT lines, const void *bits, const BITMAPINFO *info,
                 UINT usage) {
  if (!bits || !info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto pal = usage == DIB_PAL_COLORS ? dc_palette(hdc) : nullptr;
  DibInfo d;
  if (!parse_dib_info(info, SIZE_MAX, usage, pal.get(), &d)) return 0;
  const raster::Surface &dst = bm.surface;
  if (d.compression == BI_RLE8 || d.compression == BI_RLE4) {
    raster::Bitmap decoded;
    size_t size = d.size_image ? d.size_image : d.image_bytes();
    if (!decode_rle(d, static_cast<const BYTE *>(bits), size, &decoded)) return 0;
    // The decoded picture is top-down; its scan lines count from the bottom.
    int32_t first = 0;
    UINT n = clip_lines(start, lines, d.height, dst.height, false, &first);
    int32_t src_row = d.height - static_cast<int32_t>(start + n);
    convert_rows(decoded.surface(), src_row, dst, first, static_cast<int32_t>(n), std::min(d.width, dst.width));
    return static_cast<int>(n);
  }
  int32_t first = 0;
  UINT n = clip_lines(start, lines, d.height, dst.height, d.top_down, &first);
  if (n == 0) return 0;
  raster::Surface src = buffer_view(d, const_cast<void *>(bits), n);
  convert_rows(src, 0, dst, first, static_cast<int32_t>(n), std::min(d.width, dst.width));
  return static_cast<int>(n);
}

}  // namespace

WINGDIAPI HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bpp, const void *bits) {
  if (width < 0 || height < 0 || planes * bpp > 32 || planes > 32) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    // An empty size gives the 1x1 monochrome bitmap.
    if (width == 0 || height == 0) return default_bitmap();
    raster::Format f = format_for_bpp(bitmap_depth(planes * bpp));
    auto bm = make_bitmap(width, height, f, default_palette_for(f));
    if (!bm) return nullptr;
    if (bits) {
      size_t wb = word_row(bm->surface);
      for (int32_t y = 0; y < height; ++y)
        std::memcpy(bm->surface.row(y), static_cast<const BYTE *>(bits) + wb * static_cast<size_t>(y), wb);
    }
    return insert_bitmap(bm);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

WINGDIAPI HBITMAP WINAPI CreateBitmapIndirect(const BITMAP *b) {
  if (!b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateBitmap(b->bmWidth, b->bmHeight, b->bmPlanes, b->bmBitsPixel, b->bmBits);
}

WINGDIAPI HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height) {
  return with_dc(hdc, static_cast<HBITMAP>(nullptr), [&](Dc &dc) -> HBITMAP {
    if (width < 0 || height < 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    if (width == 0 || height == 0) return default_bitmap();
    std::shared_ptr<BitmapObj> sel = dc.type == DcType::Memory ? dc.attr.bitmap : nullptr;
    if (sel && sel->dib_section) {
      // A memory DC holding a DIB section makes DIB sections of the same format.
      BYTE buf[sizeof(BITMAPINFOHEADER) + 12 + 256 * sizeof(RGBQUAD)] = {};
      BITMAPINFOHEADER h = sel->dib_header;
      h.biWidth = width;
      h.biHeight = sel->dib_header.biHeight < 0 ? -height : height;
      h.biSizeImage = 0;
      h.biClrUsed = static_cast<DWORD>(sel->palette.size());
      std::memcpy(buf, &h, sizeof h);
      size_t off = sizeof h;
      if (h.biCompression == BI_BITFIELDS) {
        std::memcpy(buf + off, sel->masks, 12);
        off += 12;
      }
      for (size_t i = 0; i < sel->palette.size() && i < 256; ++i) {
        RGBQUAD q{raster::rgb_b(sel->palette[i]), raster::rgb_g(sel->palette[i]), raster::rgb_r(sel->palette[i]), 0};
        std::memcpy(buf + off + i * sizeof q, &q, sizeof q);
      }
      DibInfo d;
      if (!parse_dib_info(buf, sizeof buf, DIB_RGB_COLORS, nullptr, &d)) return nullptr;
      DWORD err = ERROR_NOT_ENOUGH_MEMORY;
      auto bm = make_dib_section(d, nullptr, 0, &err);
      if (!bm) {
        SetLastError(err);
        return nullptr;
      }
      return insert_bitmap(bm);
    }
    raster::Format f = compatible_format(dc);
    std::vector<raster::Rgb> pal = sel && !sel->palette.empty() ? sel->palette : default_palette_for(f);
    auto bm = make_bitmap(width, height, f, std::move(pal));
    return bm ? insert_bitmap(bm) : nullptr;
  });
}

WINGDIAPI HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO *info, UINT usage, void **bits, HANDLE section,
                                          DWORD offset) {
  if (bits) *bits = nullptr;
  try {
    auto pal = usage == DIB_PAL_COLORS ? dc_palette(hdc) : nullptr;
    DibInfo d;
    if (!parse_dib_info(info, SIZE_MAX, usage, pal.get(), &d)) return nullptr;
    if (d.compression != BI_RGB && d.compression != BI_BITFIELDS) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    DWORD err = 0;
    if (fault_hit("CreateBitmap", &err)) {
      SetLastError(err);
      return nullptr;
    }
    err = ERROR_NOT_ENOUGH_MEMORY;
    auto bm = make_dib_section(d, section, offset, &err);
    if (!bm) {
      SetLastError(err);
      return nullptr;
    }
    HBITMAP h = insert_bitmap(bm);
    if (bits) *bits = bm->surface.stride < 0 ? bm->surface.scan0 + bm->surface.stride * (bm->surface.height - 1)
                                              : bm->surface.scan0;
    return h;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

WINGDIAPI HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *header, DWORD init, const void *bits,
                                        const BITMAPINFO *info, UINT usage) {
  if (!header) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    int32_t width, height;
    if (header->biSize == sizeof(BITMAPCOREHEADER)) {
      const auto *core = reinterpret_cast<const BITMAPCOREHEADER *>(header);
      width = core->bcWidth;
      height = core->bcHeight;
    } else if (header->biSize >= sizeof(BITMAPINFOHEADER)) {
      width = header->biWidth;
      height = header->biHeight == INT32_MIN ? 0 : std::abs(header->biHeight);
    } else {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    if (width <= 0 || height <= 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    // The bitmap is compatible with the DC; without one it is monochrome.
    raster::Format f = raster::Format::Bpp1;
    if (hdc) {
      auto dc = dc_get(hdc);
      if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      std::lock_guard<std::recursive_mutex> g(dc->mu);
      f = compatible_format(*dc);
    }
    auto bm = make_bitmap(width, height, f, default_palette_for(f));
    if (!bm) return nullptr;
    if (init & CBM_INIT) {
      std::lock_guard<std::recursive_mutex> g(objects_mutex());
      if (set_dib_bits(hdc, *bm, 0, static_cast<UINT>(height), bits, info, usage) == 0) return nullptr;
    }
    return insert_bitmap(bm);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

WINGDIAPI int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, const void *bits,
                               const BITMAPINFO *info, UINT usage) {
  try {
    std::lock_guard<std::recursive_mutex> g(objects_mutex());
    auto bm = bitmap_get(hbm);
    if (!bm || bm->stock) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    return set_dib_bits(hdc, *bm, start, lines, bits, info, usage);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

WINGDIAPI int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
                               UINT usage) {
  try {
    if (!info || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    auto pal = usage == DIB_PAL_COLORS ? dc_palette(hdc) : nullptr;
    std::lock_guard<std::recursive_mutex> g(objects_mutex());
    auto bm = bitmap_get(hbm);
    if (!bm) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    const raster::Surface &src = bm->surface;
    BITMAPINFOHEADER &h = info->bmiHeader;
    bool core = h.biSize == sizeof(BITMAPCOREHEADER);
    if (!core && h.biSize < sizeof(BITMAPINFOHEADER)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    WORD req_bpp = core ? reinterpret_cast<BITMAPCOREHEADER *>(info)->bcBitCount : h.biBitCount;
    if (req_bpp == 0) {
      // Only the description of the bitmap is asked for.
      if (bits) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      if (core) {
        auto *c = reinterpret_cast<BITMAPCOREHEADER *>(info);
        c->bcWidth = static_cast<WORD>(src.width);
        c->bcHeight = static_cast<WORD>(src.height);
        c->bcPlanes = 1;
        c->bcBitCount = static_cast<WORD>(bm->bpp());
        return 1;
      }
      h.biWidth = src.width;
      h.biHeight = bm->dib_section ? bm->dib_header.biHeight : src.height;
      h.biPlanes = 1;
      h.biBitCount = static_cast<WORD>(bm->bpp());
      h.biCompression = bm->dib_section ? bm->dib_header.biCompression : BI_RGB;
      h.biSizeImage = static_cast<DWORD>(raster::row_bytes(src.format, src.width) * static_cast<size_t>(src.height));
      h.biXPelsPerMeter = h.biYPelsPerMeter = 0;
      h.biClrUsed = h.biClrImportant = 0;
      return 1;
    }
    if (!core && h.biCompression == BI_BITFIELDS && (req_bpp == 16 || req_bpp == 32) && h.biSize == sizeof h) {
      // Bit fields without masks get the device's layout.
      DWORD *m = reinterpret_cast<DWORD *>(info->bmiColors);
      if (!m[0] && !m[1] && !m[2]) {
        if (req_bpp == 16) m[0] = 0xF800, m[1] = 0x07E0, m[2] = 0x001F;
        else m[0] = 0xFF0000, m[1] = 0x00FF00, m[2] = 0x0000FF;
      }
    }
    DibInfo d;
    if (!parse_dib_info(info, SIZE_MAX, usage, pal.get(), &d)) return 0;
    if (d.compression != BI_RGB && d.compression != BI_BITFIELDS) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    if (d.bpp <= 8) {
      // The colour table: the bitmap's own when it has the same depth, else the standard one.
      std::vector<raster::Rgb> table;
      if (raster::bits_per_pixel(src.format) == d.bpp && !bm->palette.empty()) table = bm->palette;
      else table = default_palette_for(d.format());
      if (usage == DIB_PAL_COLORS) {
        const PaletteObj &p = pal ? *pal : default_palette();
        table.clear();
        for (size_t i = 0; i < (size_t{1} << d.bpp); ++i) table.push_back(p.rgb(static_cast<UINT>(i)));
      }
      table.resize(size_t{1} << d.bpp, 0);
      BYTE *t = reinterpret_cast<BYTE *>(info) + d.header_size;
      for (size_t i = 0; i < d.table_entries; ++i) {
        if (usage == DIB_PAL_COLORS) {
          auto idx = static_cast<WORD>(i);
          std::memcpy(t + i * 2, &idx, 2);
        } else if (core) {
          RGBTRIPLE q{raster::rgb_b(table[i]), raster::rgb_g(table[i]), raster::rgb_r(table[i])};
          std::memcpy(t + i * 3, &q, 3);
        } else {
          RGBQUAD q{raster::rgb_b(table[i]), raster::rgb_g(table[i]), raster::rgb_r(table[i]), 0};
          std::memcpy(t + i * 4, &q, 4);
        }
      }
      d.colors = table;
    }
    if (!core) h.biSizeImage = static_cast<DWORD>(d.image_bytes());
    if (!bits) return 1;
    int32_t first = 0;
    UINT n = clip_lines(start, lines, d.height, src.height, d.top_down, &first);
    if (n == 0) return 0;
    raster::Surface out = buffer_view(d, bits, n);
    convert_rows(src, first, out, 0, static_cast<int32_t>(n), std::min(d.width, src.width));
    return static_cast<int>(n);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

WINGDIAPI LONG WINAPI GetBitmapBits(HBITMAP hbm, LONG size, LPVOID bits) {
  std::lock_guard<std::recursive_mutex> g(objects_mutex());
  auto bm = bitmap_get(hbm);
  if (!bm) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  const raster::Surface &s = bm->surface;
  size_t wb = word_row(s), total = wb * static_cast<size_t>(s.height);
  if (!bits) return static_cast<LONG>(total);
  if (size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t want = std::min(static_cast<size_t>(size), total), done = 0;
  for (int32_t y = 0; done < want; ++y) {
    size_t n = std::min(wb, want - done);
    std::memcpy(static_cast<BYTE *>(bits) + done, s.row(y), n);
    done += n;
  }
  return static_cast<LONG>(done);
}

WINGDIAPI LONG WINAPI SetBitmapBits(HBITMAP hbm, DWORD size, const void *bits) {
  std::lock_guard<std::recursive_mutex> g(objects_mutex());
  auto bm = bitmap_get(hbm);
  if (!bm || bm->stock) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (!bits) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const raster::Surface &s = bm->surface;
  size_t wb = word_row(s), total = wb * static_cast<size_t>(s.height);
  size_t want = std::min(static_cast<size_t>(size), total), done = 0;
  for (int32_t y = 0; done < want; ++y) {
    size_t n = std::min(wb, want - done);
    std::memcpy(s.row(y), static_cast<const BYTE *>(bits) + done, n);
    done += n;
  }
  return static_cast<LONG>(done);
}

namespace {

// The DIB section selected into a memory DC, for its colour table.
std::shared_ptr<BitmapObj> selected_dib(Dc &dc) {
  if (dc.type != DcType::Memory || !dc.attr.bitmap || !dc.attr.bitmap->dib_section) return nullptr;
  return dc.attr.bitmap;
}

}  // namespace

WINGDIAPI UINT WINAPI GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD *colors) {
  return with_dc(hdc, UINT{0}, [&](Dc &dc) -> UINT {
    std::lock_guard<std::recursive_mutex> g(objects_mutex());
    auto bm = selected_dib(dc);
    if (!bm || !colors || start >= bm->palette.size()) return 0;
    UINT n = std::min<UINT>(count, static_cast<UINT>(bm->palette.size()) - start);
    for (UINT i = 0; i < n; ++i) {
      raster::Rgb c = bm->palette[start + i];
      colors[i] = RGBQUAD{raster::rgb_b(c), raster::rgb_g(c), raster::rgb_r(c), 0};
    }
    return n;
  });
}

WINGDIAPI UINT WINAPI SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD *colors) {
  return with_dc(hdc, UINT{0}, [&](Dc &dc) -> UINT {
    std::lock_guard<std::recursive_mutex> g(objects_mutex());
    auto bm = selected_dib(dc);
    if (!bm || !colors || start >= bm->palette.size()) return 0;
    UINT n = std::min<UINT>(count, static_cast<UINT>(bm->palette.size()) - start);
    // In place: the surface's palette pointer stays valid.
    for (UINT i = 0; i < n; ++i)
      bm->palette[start + i] = raster::make_rgb(colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue);
    return n;
  });
}
