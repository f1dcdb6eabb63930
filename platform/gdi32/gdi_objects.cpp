// The GDI object table: inserting and finding objects, GetObjectType, GetObjectW with each
// kind's record, DeleteObject (stock objects stay, selected objects refuse), SelectObject and
// GetCurrentObject; also the standard colour tables of device-dependent bitmaps.
#include "gdi32/gdi_objects.h"

#include <platform_test.h>
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "core/faults.h"
#include "gdi32/dc_state.h"

namespace plat::gdi {

std::recursive_mutex &objects_mutex() {
  static std::recursive_mutex mu;
  return mu;
}

bool GdiObject::on_close() {
  SetLastError(ERROR_INVALID_HANDLE);
  return false;
}

HGDIOBJ insert_object(std::shared_ptr<GdiObject> obj) {
  GdiObject *raw = obj.get();
  HGDIOBJ h = handle_insert(std::move(obj));
  raw->handle = h;
  return h;
}

std::shared_ptr<GdiObject> object_get(HGDIOBJ h) {
  auto o = handle_get_as<GdiObject>(h, ObjectKind::GdiObject);
  if (!o || o->deleted) return nullptr;
  return o;
}

raster::Format format_for_bpp(int bpp) {
  switch (bpp) {
    case 1: return raster::Format::Bpp1;
    case 4: return raster::Format::Bpp4;
    case 8: return raster::Format::Bpp8;
    case 16: return raster::Format::Bpp16;
    case 24: return raster::Format::Bpp24;
    default: return raster::Format::Bpp32;
  }
}

const std::vector<PALETTEENTRY> &default_palette_entries() {
  // The 20 reserved colours of the system palette: the first ten and the last ten.
  static const std::vector<PALETTEENTRY> entries = {
      {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
      {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
      {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
      {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
  };
  return entries;
}

std::vector<raster::Rgb> default_palette_for(raster::Format format) {
  using raster::make_rgb;
  switch (format) {
    case raster::Format::Bpp1: return {make_rgb(0, 0, 0), make_rgb(255, 255, 255)};
    case raster::Format::Bpp4:
      // The 16 colours of a VGA device in their index order.
      return {make_rgb(0, 0, 0),       make_rgb(128, 0, 0),   make_rgb(0, 128, 0),   make_rgb(128, 128, 0),
              make_rgb(0, 0, 128),     make_rgb(128, 0, 128), make_rgb(0, 128, 128), make_rgb(192, 192, 192),
              make_rgb(128, 128, 128), make_rgb(255, 0, 0),   make_rgb(0, 255, 0),   make_rgb(255, 255, 0),
              make_rgb(0, 0, 255),     make_rgb(255, 0, 255), make_rgb(0, 255, 255), make_rgb(255, 255, 255)};
    case raster::Format::Bpp8: {
      // The 256-colour table of 8-bpp device bitmaps: the 20 reserved colours at both ends
      // (0-9, 246-255), a 6x6x6 colour cube (10-225) and a ramp of 20 greys (226-245), so
      // that any colour has a near entry.
      std::vector<raster::Rgb> t;
      const auto &sys = default_palette_entries();
      for (int i = 0; i < 10; ++i) t.push_back(make_rgb(sys[i].peRed, sys[i].peGreen, sys[i].peBlue));
      for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
          for (int b = 0; b < 6; ++b)
            t.push_back(make_rgb(static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51),
                                 static_cast<uint8_t>(b * 51)));
      for (int i = 1; i <= 20; ++i) {
        auto v = static_cast<uint8_t>(i * 255 / 21);
        t.push_back(make_rgb(v, v, v));
      }
      for (int i = 10; i < 20; ++i) t.push_back(make_rgb(sys[i].peRed, sys[i].peGreen, sys[i].peBlue));
      return t;
    }
    default: return {};
  }
}

std::shared_ptr<BitmapObj> make_bitmap(int32_t width, int32_t height, raster::Format format,
                                       std::vector<raster::Rgb> palette, bool check_fault) {
  DWORD err = 0;
  if (check_fault && fault_hit("CreateBitmap", &err)) {
    SetLastError(err);
    return nullptr;
  }
  if (width <= 0 || height <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  size_t stride = raster::row_bytes(format, width);
  // A bitmap beyond 1 GiB is refused as the system refuses what it cannot allocate.
  if (stride > (size_t{1} << 30) / static_cast<size_t>(height)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto bm = std::make_shared<BitmapObj>();
  bm->own_bits.assign(stride * static_cast<size_t>(height), 0);
  bm->palette = std::move(palette);
  bm->surface.scan0 = bm->own_bits.data();
  bm->surface.width = width;
  bm->surface.height = height;
  bm->surface.stride = static_cast<ptrdiff_t>(stride);
  bm->surface.format = format;
  bm->surface.palette = bm->palette.empty() ? nullptr : bm->palette.data();
  bm->surface.palette_size = static_cast<uint32_t>(bm->palette.size());
  if (format == raster::Format::Bpp16) {
    // Device bitmaps of 16 bpp are 5-6-5.
    bm->surface.red_mask = raster::kMask565Red;
    bm->surface.green_mask = raster::kMask565Green;
    bm->surface.blue_mask = raster::kMask565Blue;
  }
  return bm;
}

BitmapObj::~BitmapObj() {
  if (view) UnmapViewOfFile(view);
}

// ---- GetObjectW records ----

int Pen::get_object(int size, void *out) const {
  if (!extended) {
    if (!out) return sizeof(LOGPEN);
    if (size < static_cast<int>(sizeof(LOGPEN))) return 0;
    LOGPEN lp{};
    lp.lopnStyle = style;
    lp.lopnWidth.x = static_cast<LONG>(width);
    lp.lopnColor = brush.lbColor;
    std::memcpy(out, &lp, sizeof lp);
    return sizeof lp;
  }
  size_t need = offsetof(EXTLOGPEN, elpStyleEntry) + user_style.size() * sizeof(DWORD);
  if (!out) return static_cast<int>(need);
  if (size < 0 || static_cast<size_t>(size) < need) return 0;
  EXTLOGPEN head{};
  head.elpPenStyle = style;
  head.elpWidth = width;
  head.elpBrushStyle = brush.lbStyle;
  head.elpColor = brush.lbColor;
  head.elpHatch = brush.lbHatch;
  head.elpNumEntries = static_cast<DWORD>(user_style.size());
  auto *b = static_cast<BYTE *>(out);
  std::memcpy(b, &head, offsetof(EXTLOGPEN, elpStyleEntry));
  if (!user_style.empty())
    std::memcpy(b + offsetof(EXTLOGPEN, elpStyleEntry), user_style.data(), user_style.size() * sizeof(DWORD));
  return static_cast<int>(need);
}

int Brush::get_object(int size, void *out) const {
  if (!out) return sizeof(LOGBRUSH);
  if (size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
  LOGBRUSH lb{style, color, hatch};
  std::memcpy(out, &lb, sizeof lb);
  return sizeof lb;
}

int BitmapObj::get_object(int size, void *out) const {
  if (!out) return dib_section ? sizeof(DIBSECTION) : sizeof(BITMAP);
  if (size < static_cast<int>(sizeof(BITMAP))) return 0;
  DIBSECTION ds{};
  ds.dsBm.bmType = 0;
  ds.dsBm.bmWidth = surface.width;
  ds.dsBm.bmHeight = surface.height;
  ds.dsBm.bmPlanes = 1;
  ds.dsBm.bmBitsPixel = static_cast<WORD>(bpp());
  if (dib_section) {
    ds.dsBm.bmWidthBytes = static_cast<LONG>(raster::row_bytes(surface.format, surface.width));
    // The application's view of the bits starts with the first stored row.
    ds.dsBm.bmBits = surface.stride < 0 ? surface.scan0 + surface.stride * (surface.height - 1) : surface.scan0;
  } else {
    // Device bitmaps report rows padded to 16 bits, as GetBitmapBits hands them out.
    ds.dsBm.bmWidthBytes = static_cast<LONG>((static_cast<int64_t>(surface.width) * bpp() + 15) / 16 * 2);
  }
  if (!dib_section || size < static_cast<int>(sizeof(DIBSECTION))) {
    std::memcpy(out, &ds.dsBm, sizeof(BITMAP));
    return sizeof(BITMAP);
  }
  ds.dsBmih = dib_header;
  std::memcpy(ds.dsBitfields, masks, sizeof masks);
  ds.dshSection = section;
  ds.dsOffset = section_offset;
  std::memcpy(out, &ds, sizeof ds);
  return sizeof ds;
}

int PaletteObj::get_object(int size, void *out) const {
  if (!out) return sizeof(WORD);
  if (size < static_cast<int>(sizeof(WORD))) return 0;
  auto n = static_cast<WORD>(entries.size());
  std::memcpy(out, &n, sizeof n);
  return sizeof n;
}

int FontObj::get_object(int size, void *out) const {
  if (!out) return sizeof(LOGFONTW);
  if (size <= 0) return 0;
  size_t n = std::min(static_cast<size_t>(size), sizeof(LOGFONTW));
  std::memcpy(out, &lf, n);
  return static_cast<int>(n);
}

}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

WINGDIAPI DWORD WINAPI GetObjectType(HGDIOBJ h) {
  if (auto dc = dc_get(static_cast<HDC>(h))) return dc->obj_type();
  std::lock_guard<std::recursive_mutex> g(objects_mutex());
  auto o = object_get(h);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return o->obj_type();
}

WINGDIAPI int WINAPI GetObjectW(HANDLE h, int size, LPVOID out) {
  std::lock_guard<std::recursive_mutex> g(objects_mutex());
  auto o = object_get(h);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (out && size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int r = o->get_object(size, out);
  if (r == 0) SetLastError(ERROR_INVALID_PARAMETER);
  return r;
}

WINGDIAPI BOOL WINAPI DeleteObject(HGDIOBJ h) {
  std::lock_guard<std::recursive_mutex> g(objects_mutex());
  auto o = object_get(h);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (o->stock) return TRUE;  // stock objects are never deleted
  if (o->selected > 0) {
    // A selected object stays until it is deselected; deleting it now fails.
    SetLastError(ERROR_BUSY);
    return FALSE;
  }
  o->deleted = true;
  handle_remove(h);
  return TRUE;
}

WINGDIAPI HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  auto obj = [&] {
    std::lock_guard<std::recursive_mutex> g(objects_mutex());
    return object_get(h);
  }();
  if (obj && obj->obj_type() == OBJ_REGION) {
    // Selecting a region makes a copy of it the clip region; the answer is its complexity.
    int r = ExtSelectClipRgn(hdc, static_cast<HRGN>(h), RGN_COPY);
    return r == ERROR ? HGDI_ERROR : reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(r));
  }
  return with_dc(hdc, static_cast<HGDIOBJ>(nullptr), [&](Dc &dc) -> HGDIOBJ {
    if (!obj) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    auto prev = dc_select(dc, obj);
    return prev ? prev->handle : nullptr;
  });
}

WINGDIAPI HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
  return with_dc(hdc, static_cast<HGDIOBJ>(nullptr), [&](Dc &dc) -> HGDIOBJ {
    switch (type) {
      case OBJ_PEN:
      case OBJ_EXTPEN: return dc.attr.pen->handle;
      case OBJ_BRUSH: return dc.attr.brush->handle;
      case OBJ_FONT: return dc.attr.font->handle;
      case OBJ_PAL: return dc.attr.palette->handle;
      case OBJ_BITMAP: return dc.attr.bitmap->handle;
      default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
  });
}

namespace plattest {
// Live GDI objects (stock objects included), so tests can look for leaks.
PLATTEST_API size_t GdiObjectCount() { return plat::handle_count(plat::ObjectKind::GdiObject); }
}  // namespace plattest
