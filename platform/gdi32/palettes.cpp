// Logical palettes: CreatePalette, GetPaletteEntries, SetPaletteEntries,
// GetNearestPaletteIndex, SelectPalette and RealizePalette. The devices here are true-colour
// or monochrome, so realising maps nothing into a hardware palette: the bookkeeping is kept
// and colour lookups go through the logical entries.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gdi32/dc_state.h"
#include "gdi32/gdi_objects.h"

namespace plat::gdi {

UINT PaletteObj::nearest(COLORREF color) const {
  int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  UINT best = 0;
  int64_t best_d = INT64_MAX;
  for (size_t i = 0; i < entries.size(); ++i) {
    int dr = entries[i].peRed - r, dg = entries[i].peGreen - g, db = entries[i].peBlue - b;
    int64_t d = int64_t{dr} * dr + int64_t{dg} * dg + int64_t{db} * db;
    if (d < best_d) {
      best_d = d;
      best = static_cast<UINT>(i);
    }
  }
  return best;
}

raster::Rgb PaletteObj::rgb(UINT index) const {
  if (entries.empty()) return 0;
  const PALETTEENTRY &e = entries[index < entries.size() ? index : 0];
  return raster::make_rgb(e.peRed, e.peGreen, e.peBlue);
}

}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

namespace {
constexpr WORD kPaletteVersion = 0x300;
}

WINGDIAPI HPALETTE WINAPI CreatePalette(const LOGPALETTE *lp) {
  if (!lp || lp->palVersion != kPaletteVersion || lp->palNumEntries == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    auto p = std::make_shared<PaletteObj>();
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return static_cast<HPALETTE>(insert_object(p));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

WINGDIAPI UINT WINAPI GetPaletteEntries(HPALETTE h, UINT start, UINT count, LPPALETTEENTRY out) {
  std::lock_guard<std::recursive_mutex> g(objects_mutex());
  auto p = palette_get(h);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  auto n = static_cast<UINT>(p->entries.size());
  if (!out) return n;  // the number of entries
  if (start >= n) return 0;
  UINT c = std::min(count, n - start);
  std::memcpy(out, p->entries.data() + start, c * sizeof(PALETTEENTRY));
  return c;
}

WINGDIAPI UINT WINAPI SetPaletteEntries(HPALETTE h, UINT start, UINT count, const PALETTEENTRY *in) {
  std::lock_guard<std::recursive_mutex> g(objects_mutex());
  auto p = palette_get(h);
  if (!p || p->stock) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  auto n = static_cast<UINT>(p->entries.size());
  if (!in || start >= n) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UINT c = std::min(count, n - start);
  std::memcpy(p->entries.data() + start, in, c * sizeof(PALETTEENTRY));
  return c;
}

WINGDIAPI UINT WINAPI GetNearestPaletteIndex(HPALETTE h, COLORREF color) {
  std::lock_guard<std::recursive_mutex> g(objects_mutex());
  auto p = palette_get(h);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return CLR_INVALID;
  }
  if (p->entries.empty()) return CLR_INVALID;
  return p->nearest(color & 0x00FFFFFF);
}

WINGDIAPI HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE h, BOOL) {
  auto obj = [&] {
    std::lock_guard<std::recursive_mutex> g(objects_mutex());
    return palette_get(h);
  }();
  return with_dc(hdc, static_cast<HPALETTE>(nullptr), [&](Dc &dc) -> HPALETTE {
    if (!obj) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    auto prev = dc_select(dc, obj);
    return prev ? static_cast<HPALETTE>(prev->handle) : nullptr;
  });
}

WINGDIAPI UINT WINAPI RealizePalette(HDC hdc) {
  // No device here has a hardware palette, so no entry is mapped into one.
  return with_dc(hdc, static_cast<UINT>(GDI_ERROR), [&](Dc &) { return UINT{0}; });
}
