// Brushes: solid, hatched, pattern (from a bitmap, whose pixels the brush copies) and DIB
// pattern brushes (from a packed DIB, copied whole), through their own calls and through
// CreateBrushIndirect; ExtCreatePen uses the same construction for a geometric pen's brush.
#include <windows.h>

#include <cstring>

#include "gdi32/dib.h"
#include "gdi32/gdi_objects.h"

namespace plat::gdi {

namespace {

// The pattern of a DIB pattern brush: the packed DIB is copied, and its pixels are kept as
// a bitmap in the DIB's own format and direction.
bool dib_pattern(Brush &b, const void *packed, size_t avail, UINT usage, DWORD *error) {
  DibInfo d;
  if (!parse_dib_info(packed, avail, usage, nullptr, &d) || d.compression == BI_RLE8 || d.compression == BI_RLE4) {
    *error = ERROR_INVALID_PARAMETER;
    return false;
  }
  size_t total = d.bits_offset() + d.image_bytes();
  if (avail != SIZE_MAX && total > avail) {
    *error = ERROR_INVALID_PARAMETER;
    return false;
  }
  const auto *p = static_cast<const BYTE *>(packed);
  b.packed_dib.assign(p, p + total);
  const BYTE *bits = b.packed_dib.data() + d.bits_offset();
  raster::Surface src = dib_surface(d, bits);
  // Kept in the DIB's own direction: a driver realising the brush sees it as the DIB is.
  auto bm = std::make_shared<raster::Bitmap>(d.width, d.height, d.format(), d.top_down, d.colors);
  if (d.compression == BI_BITFIELDS) bm->set_masks(d.masks[0], d.masks[1], d.masks[2]);
  convert_rows(src, 0, bm->surface(), 0, d.height, d.width);
  b.pattern = std::move(bm);
  b.hatch = reinterpret_cast<ULONG_PTR>(b.packed_dib.data());
  return true;
}

bool bitmap_pattern(Brush &b, HBITMAP hbm, DWORD *error) {
  std::lock_guard<std::recursive_mutex> g(objects_mutex());
  auto src = bitmap_get(hbm);
  if (!src) {
    *error = ERROR_INVALID_HANDLE;
    return false;
  }
  const raster::Surface &s = src->surface;
  auto bm = std::make_shared<raster::Bitmap>(s.width, s.height, s.format, true, src->palette);
  bm->set_masks(s.red_mask, s.green_mask, s.blue_mask);
  convert_rows(s, 0, bm->surface(), 0, s.height, s.width);
  b.pattern = std::move(bm);
  // A monochrome device bitmap draws in the DC's text and background colours.
  b.mono_pattern = s.format == raster::Format::Bpp1 && !src->dib_section;
  b.hatch = reinterpret_cast<ULONG_PTR>(hbm);
  return true;
}

}  // namespace

std::shared_ptr<Brush> brush_from_logbrush(const LOGBRUSH &lb, DWORD *error) {
  auto b = std::make_shared<Brush>();
  b->style = lb.lbStyle;
  b->color = lb.lbColor;
  switch (lb.lbStyle) {
    case BS_SOLID: return b;
    case BS_NULL: b->color = 0; return b;
    case BS_HATCHED:
      if (lb.lbHatch > HS_DIAGCROSS) break;
      b->hatch = lb.lbHatch;
      return b;
    case BS_PATTERN:
    case BS_PATTERN8X8:
      b->style = BS_PATTERN;
      b->color = 0;
      if (!bitmap_pattern(*b, reinterpret_cast<HBITMAP>(lb.lbHatch), error)) return nullptr;
      return b;
    case BS_DIBPATTERN:
    case BS_DIBPATTERN8X8: {
      // lbHatch is movable memory holding the packed DIB.
      auto mem = reinterpret_cast<HGLOBAL>(lb.lbHatch);
      const void *p = mem ? GlobalLock(mem) : nullptr;
      if (!p) break;
      size_t size = GlobalSize(mem);
      bool ok = dib_pattern(*b, p, size, static_cast<UINT>(lb.lbColor & 0xFFFF), error);
      GlobalUnlock(mem);
      if (!ok) return nullptr;
      b->style = BS_DIBPATTERN;
      return b;
    }
    case BS_DIBPATTERNPT:
      if (!lb.lbHatch) break;
      if (!dib_pattern(*b, reinterpret_cast<const void *>(lb.lbHatch), SIZE_MAX,
                       static_cast<UINT>(lb.lbColor & 0xFFFF), error))
        return nullptr;
      return b;
    default: break;
  }
  *error = ERROR_INVALID_PARAMETER;
  return nullptr;
}

}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

namespace {

HBRUSH make(const LOGBRUSH &lb) {
  try {
    DWORD err = ERROR_INVALID_PARAMETER;
    auto b = brush_from_logbrush(lb, &err);
    if (!b) {
      SetLastError(err);
      return nullptr;
    }
    return static_cast<HBRUSH>(insert_object(b));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

}  // namespace

WINGDIAPI HBRUSH WINAPI CreateSolidBrush(COLORREF color) { return make(LOGBRUSH{BS_SOLID, color, 0}); }

WINGDIAPI HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return make(LOGBRUSH{BS_HATCHED, color, static_cast<ULONG_PTR>(hatch)});
}

WINGDIAPI HBRUSH WINAPI CreatePatternBrush(HBITMAP bm) {
  return make(LOGBRUSH{BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(bm)});
}

WINGDIAPI HBRUSH WINAPI CreateDIBPatternBrushPt(const void *packed, UINT usage) {
  if (!packed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return make(LOGBRUSH{BS_DIBPATTERNPT, usage, reinterpret_cast<ULONG_PTR>(packed)});
}

WINGDIAPI HBRUSH WINAPI CreateDIBPatternBrush(HGLOBAL packed, UINT usage) {
  return make(LOGBRUSH{BS_DIBPATTERN, usage, reinterpret_cast<ULONG_PTR>(packed)});
}

WINGDIAPI HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH *lb) {
  if (!lb) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return make(*lb);
}
