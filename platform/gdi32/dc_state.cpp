// The common DC record: lookup, default objects and attributes, selection bookkeeping, the
// SaveDC/RestoreDC stack, and the attribute calls that only keep a value (mixes, modes,
// colours, text alignment, brush origin, current position, miter limit, DC pen and brush
// colours).
#include "gdi32/dc_state.h"

#include <windows.h>

namespace plat::gdi {

Dc::Dc(DcType t) : type(t) {}

Dc::~Dc() {
  // A DC that never reached DeleteDC (a failed creation) still gives its objects back.
  dc_release_objects(*this);
}

raster::Rect Dc::device_rect() const {
  DeviceMetrics m = metrics();
  return raster::Rect{0, 0, m.width, m.height};
}

std::shared_ptr<Dc> dc_get(HDC h) {
  auto d = handle_get_as<Dc>(h, ObjectKind::Dc);
  if (!d || d->deleted) return nullptr;
  return d;
}

namespace {

// Moves one selection slot to `obj`, keeping the selection counts.
template <class T>
void reselect(std::shared_ptr<T> &slot, std::shared_ptr<T> obj) {
  std::lock_guard<std::recursive_mutex> g(objects_mutex());
  if (obj) ++obj->selected;
  if (slot) --slot->selected;
  slot = std::move(obj);
}

void reselect_bitmap(Dc &dc, std::shared_ptr<BitmapObj> bm) {
  std::lock_guard<std::recursive_mutex> g(objects_mutex());
  if (dc.attr.bitmap && dc.attr.bitmap->selected_into == dc.handle && !dc.attr.bitmap->stock)
    dc.attr.bitmap->selected_into = nullptr;
  if (bm && !bm->stock) bm->selected_into = dc.handle;
  reselect(dc.attr.bitmap, std::move(bm));
}

// An object saved by SaveDC that was deleted since falls back to the DC's default.
template <class T>
std::shared_ptr<T> alive_or(const std::shared_ptr<T> &obj, int stock_index) {
  if (obj && !obj->deleted) return obj;
  return stock_as<T>(stock_index);
}

}  // namespace

void dc_init_defaults(Dc &dc) {
  dc.attr = DcAttributes{};
  reselect(dc.attr.pen, stock_as<Pen>(BLACK_PEN));
  reselect(dc.attr.brush, stock_as<Brush>(WHITE_BRUSH));
  reselect(dc.attr.font, stock_as<FontObj>(SYSTEM_FONT));
  reselect(dc.attr.palette, stock_as<PaletteObj>(DEFAULT_PALETTE));
  reselect_bitmap(dc, stock_as<BitmapObj>(kDefaultBitmapStock));
}

void dc_release_objects(Dc &dc) {
  reselect(dc.attr.pen, std::shared_ptr<Pen>());
  reselect(dc.attr.brush, std::shared_ptr<Brush>());
  reselect(dc.attr.font, std::shared_ptr<FontObj>());
  reselect(dc.attr.palette, std::shared_ptr<PaletteObj>());
  reselect_bitmap(dc, nullptr);
  dc.saved.clear();
}

std::shared_ptr<GdiObject> dc_select(Dc &dc, const std::shared_ptr<GdiObject> &obj) {
  std::lock_guard<std::recursive_mutex> g(objects_mutex());
  if (!obj || obj->deleted) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::shared_ptr<GdiObject> prev;
  switch (obj->obj_type()) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
      prev = dc.attr.pen;
      reselect(dc.attr.pen, std::static_pointer_cast<Pen>(obj));
      return prev;
    case OBJ_BRUSH:
      prev = dc.attr.brush;
      reselect(dc.attr.brush, std::static_pointer_cast<Brush>(obj));
      return prev;
    case OBJ_FONT:
      prev = dc.attr.font;
      reselect(dc.attr.font, std::static_pointer_cast<FontObj>(obj));
      return prev;
    case OBJ_PAL:
      prev = dc.attr.palette;
      reselect(dc.attr.palette, std::static_pointer_cast<PaletteObj>(obj));
      return prev;
    case OBJ_BITMAP: {
      // Bitmaps go into memory DCs only, and into one DC at a time.
      auto bm = std::static_pointer_cast<BitmapObj>(obj);
      if (dc.type != DcType::Memory || (!bm->stock && bm->selected_into && bm->selected_into != dc.handle)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      prev = dc.attr.bitmap;
      if (bm != dc.attr.bitmap) reselect_bitmap(dc, bm);
      return prev;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

COLORREF pen_color(const Dc &dc) {
  if (dc.attr.pen == stock_object(DC_PEN)) return dc.attr.dc_pen_color;
  return dc.attr.pen->brush.lbColor;
}

COLORREF brush_color(const Dc &dc) {
  if (dc.attr.brush == stock_object(DC_BRUSH)) return dc.attr.dc_brush_color;
  return dc.attr.brush->color;
}

raster::Format compatible_format(const Dc &dc) {
  if (dc.type == DcType::Memory && dc.attr.bitmap) return dc.attr.bitmap->surface.format;
  DeviceMetrics m = dc.metrics();
  int bpp = m.bpp * m.planes;
  if (bpp <= 1) return raster::Format::Bpp1;
  if (bpp <= 4) return raster::Format::Bpp4;
  if (bpp <= 8) return raster::Format::Bpp8;
  if (bpp <= 16) return raster::Format::Bpp16;
  if (bpp <= 24) return raster::Format::Bpp24;
  return raster::Format::Bpp32;
}

}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

namespace {

// Sets an int attribute inside [lo, hi]; answers the previous value or `fail`.
template <class T>
T set_ranged(HDC hdc, int value, int lo, int hi, T fail, T DcAttributes::*field) {
  return with_dc(hdc, fail, [&](Dc &dc) -> T {
    if (value < lo || value > hi) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return fail;
    }
    T prev = dc.attr.*field;
    dc.attr.*field = static_cast<T>(value);
    return prev;
  });
}

template <class T>
T get_field(HDC hdc, T fail, T DcAttributes::*field) {
  return with_dc(hdc, fail, [&](Dc &dc) { return dc.attr.*field; });
}

COLORREF set_color(HDC hdc, COLORREF color, COLORREF DcAttributes::*field) {
  return with_dc(hdc, static_cast<COLORREF>(CLR_INVALID), [&](Dc &dc) {
    COLORREF prev = dc.attr.*field;
    dc.attr.*field = color;
    return prev;
  });
}

BOOL set_point(HDC hdc, int x, int y, LPPOINT prev, POINT DcAttributes::*field) {
  return with_dc(hdc, FALSE, [&](Dc &dc) {
    if (prev) *prev = dc.attr.*field;
    dc.attr.*field = POINT{x, y};
    return TRUE;
  });
}

BOOL get_point(HDC hdc, LPPOINT out, POINT DcAttributes::*field) {
  return with_dc(hdc, FALSE, [&](Dc &dc) {
    if (!out) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    *out = dc.attr.*field;
    return TRUE;
  });
}

}  // namespace

WINGDIAPI int WINAPI SaveDC(HDC hdc) {
  return with_dc(hdc, 0, [&](Dc &dc) {
    dc.saved.push_back(dc.attr);
    return static_cast<int>(dc.saved.size());
  });
}

WINGDIAPI BOOL WINAPI RestoreDC(HDC hdc, int level) {
  return with_dc(hdc, FALSE, [&](Dc &dc) {
    int depth = static_cast<int>(dc.saved.size());
    // A negative level counts back from the most recent save.
    int target = level < 0 ? depth + level + 1 : level;
    if (level == 0 || target < 1 || target > depth) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    DcAttributes s = std::move(dc.saved[static_cast<size_t>(target - 1)]);
    dc.saved.resize(static_cast<size_t>(target - 1));
    // The selections move over with their counts; the attributes are copied whole.
    auto pen = alive_or(s.pen, BLACK_PEN);
    auto brush = alive_or(s.brush, WHITE_BRUSH);
    auto font = alive_or(s.font, SYSTEM_FONT);
    auto pal = alive_or(s.palette, DEFAULT_PALETTE);
    auto bm = s.bitmap;
    {
      std::lock_guard<std::recursive_mutex> g(objects_mutex());
      // A bitmap deleted or taken by another DC since the save is not brought back.
      if (!bm || bm->deleted || (!bm->stock && bm->selected_into && bm->selected_into != dc.handle))
        bm = dc.attr.bitmap;
    }
    s.pen = dc.attr.pen;
    s.brush = dc.attr.brush;
    s.font = dc.attr.font;
    s.palette = dc.attr.palette;
    s.bitmap = dc.attr.bitmap;
    dc.attr = std::move(s);
    reselect(dc.attr.pen, pen);
    reselect(dc.attr.brush, brush);
    reselect(dc.attr.font, font);
    reselect(dc.attr.palette, pal);
    if (bm != dc.attr.bitmap) reselect_bitmap(dc, bm);
    return TRUE;
  });
}

WINGDIAPI int WINAPI SetROP2(HDC hdc, int rop2) { return set_ranged(hdc, rop2, R2_BLACK, R2_WHITE, 0, &DcAttributes::rop2); }
WINGDIAPI int WINAPI GetROP2(HDC hdc) { return get_field(hdc, 0, &DcAttributes::rop2); }
WINGDIAPI int WINAPI SetBkMode(HDC hdc, int mode) {
  return set_ranged(hdc, mode, TRANSPARENT, OPAQUE, 0, &DcAttributes::bk_mode);
}
WINGDIAPI int WINAPI GetBkMode(HDC hdc) { return get_field(hdc, 0, &DcAttributes::bk_mode); }
WINGDIAPI int WINAPI SetPolyFillMode(HDC hdc, int mode) {
  return set_ranged(hdc, mode, ALTERNATE, WINDING, 0, &DcAttributes::poly_fill_mode);
}
WINGDIAPI int WINAPI GetPolyFillMode(HDC hdc) { return get_field(hdc, 0, &DcAttributes::poly_fill_mode); }
WINGDIAPI BOOL WINAPI GetColorAdjustment(HDC hdc, LPCOLORADJUSTMENT ca) {
  return with_dc(hdc, FALSE, [&](Dc &dc) {
    if (!ca) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    *ca = dc.attr.color_adjust;
    return TRUE;
  });
}

WINGDIAPI BOOL WINAPI SetColorAdjustment(HDC hdc, const COLORADJUSTMENT *ca) {
  return with_dc(hdc, FALSE, [&](Dc &dc) {
    auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    const bool valid =
        ca && ca->caSize == sizeof(COLORADJUSTMENT) && !(ca->caFlags & ~(CA_NEGATIVE | CA_LOG_FILTER)) &&
        ca->caIlluminantIndex <= ILLUMINANT_MAX_INDEX && in(ca->caRedGamma, RGB_GAMMA_MIN, RGB_GAMMA_MAX) &&
        in(ca->caGreenGamma, RGB_GAMMA_MIN, RGB_GAMMA_MAX) && in(ca->caBlueGamma, RGB_GAMMA_MIN, RGB_GAMMA_MAX) &&
        in(ca->caReferenceBlack, REFERENCE_BLACK_MIN, REFERENCE_BLACK_MAX) &&
        in(ca->caReferenceWhite, REFERENCE_WHITE_MIN, REFERENCE_WHITE_MAX) &&
        in(ca->caContrast, COLOR_ADJ_MIN, COLOR_ADJ_MAX) && in(ca->caBrightness, COLOR_ADJ_MIN, COLOR_ADJ_MAX) &&
        in(ca->caColorfulness, COLOR_ADJ_MIN, COLOR_ADJ_MAX) && in(ca->caRedGreenTint, COLOR_ADJ_MIN, COLOR_ADJ_MAX);
    if (!valid) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    dc.attr.color_adjust = *ca;
    return TRUE;
  });
}

WINGDIAPI int WINAPI SetStretchBltMode(HDC hdc, int mode) {
  return set_ranged(hdc, mode, BLACKONWHITE, HALFTONE, 0, &DcAttributes::stretch_mode);
}
WINGDIAPI int WINAPI GetStretchBltMode(HDC hdc) { return get_field(hdc, 0, &DcAttributes::stretch_mode); }
WINGDIAPI int WINAPI SetArcDirection(HDC hdc, int direction) {
  return set_ranged(hdc, direction, AD_COUNTERCLOCKWISE, AD_CLOCKWISE, 0, &DcAttributes::arc_direction);
}
WINGDIAPI int WINAPI GetArcDirection(HDC hdc) { return get_field(hdc, 0, &DcAttributes::arc_direction); }

WINGDIAPI COLORREF WINAPI SetBkColor(HDC hdc, COLORREF c) { return set_color(hdc, c, &DcAttributes::bk_color); }
WINGDIAPI COLORREF WINAPI GetBkColor(HDC hdc) {
  return get_field(hdc, static_cast<COLORREF>(CLR_INVALID), &DcAttributes::bk_color);
}
WINGDIAPI COLORREF WINAPI SetTextColor(HDC hdc, COLORREF c) { return set_color(hdc, c, &DcAttributes::text_color); }
WINGDIAPI COLORREF WINAPI GetTextColor(HDC hdc) {
  return get_field(hdc, static_cast<COLORREF>(CLR_INVALID), &DcAttributes::text_color);
}
WINGDIAPI COLORREF WINAPI SetDCBrushColor(HDC hdc, COLORREF c) {
  return set_color(hdc, c, &DcAttributes::dc_brush_color);
}
WINGDIAPI COLORREF WINAPI GetDCBrushColor(HDC hdc) {
  return get_field(hdc, static_cast<COLORREF>(CLR_INVALID), &DcAttributes::dc_brush_color);
}
WINGDIAPI COLORREF WINAPI SetDCPenColor(HDC hdc, COLORREF c) { return set_color(hdc, c, &DcAttributes::dc_pen_color); }
WINGDIAPI COLORREF WINAPI GetDCPenColor(HDC hdc) {
  return get_field(hdc, static_cast<COLORREF>(CLR_INVALID), &DcAttributes::dc_pen_color);
}

WINGDIAPI UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
  return with_dc(hdc, static_cast<UINT>(GDI_ERROR), [&](Dc &dc) {
    UINT prev = dc.attr.text_align;
    dc.attr.text_align = align;
    return prev;
  });
}
WINGDIAPI UINT WINAPI GetTextAlign(HDC hdc) {
  return get_field(hdc, static_cast<UINT>(GDI_ERROR), &DcAttributes::text_align);
}

WINGDIAPI DWORD WINAPI SetMapperFlags(HDC hdc, DWORD flags) {
  return with_dc(hdc, static_cast<DWORD>(GDI_ERROR), [&](Dc &dc) {
    DWORD prev = dc.attr.mapper_flags;
    dc.attr.mapper_flags = flags;
    return prev;
  });
}

WINGDIAPI BOOL WINAPI SetMiterLimit(HDC hdc, FLOAT limit, FLOAT *prev) {
  return with_dc(hdc, FALSE, [&](Dc &dc) {
    if (!(limit >= 1.0f)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (prev) *prev = dc.attr.miter_limit;
    dc.attr.miter_limit = limit;
    return TRUE;
  });
}

WINGDIAPI BOOL WINAPI GetMiterLimit(HDC hdc, FLOAT *limit) {
  return with_dc(hdc, FALSE, [&](Dc &dc) {
    if (!limit) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    *limit = dc.attr.miter_limit;
    return TRUE;
  });
}

WINGDIAPI BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT prev) {
  return set_point(hdc, x, y, prev, &DcAttributes::brush_org);
}
WINGDIAPI BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT org) { return get_point(hdc, org, &DcAttributes::brush_org); }
WINGDIAPI BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT prev) {
  return set_point(hdc, x, y, prev, &DcAttributes::cur_pos);
}
WINGDIAPI BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT pos) {
  return get_point(hdc, pos, &DcAttributes::cur_pos);
}
