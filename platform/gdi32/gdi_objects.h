// GDI objects behind HPEN, HBRUSH, HBITMAP, HPALETTE, HRGN and HFONT handles: the record of
// each kind as gdi32 keeps it, the selection count that protects a selected object from
// DeleteObject, and lookup by handle. The drawing, DDI and font areas read these records to
// build their own objects (LINEATTRS, BRUSHOBJ, SURFOBJ, CLIPOBJ, FONTOBJ).
//
// Locking: the mutable parts of an object (selection count, bitmap pixels through SetDIBits,
// region contents, palette entries) change under objects_mutex(). Code that holds a DC's own
// mutex may take objects_mutex() after it, never the other way round.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <vector>

#include "core/handles.h"
#include "raster/region.h"
#include "raster/surface.h"

namespace plat::gdi {

std::recursive_mutex &objects_mutex();

// Every GDI object: the handle table's kind is GdiObject, the OBJ_* type says which record.
struct GdiObject : Object {
  ObjectKind kind() const override { return ObjectKind::GdiObject; }
  // CloseHandle does not delete GDI objects.
  bool on_close() override;
  virtual DWORD obj_type() const = 0;  // OBJ_PEN ... OBJ_EXTPEN
  // GetObjectW: bytes needed (out == nullptr) or written; 0 when size is too small.
  virtual int get_object(int size, void *out) const = 0;

  HGDIOBJ handle = nullptr;
  bool stock = false;     // never deleted
  int selected = 0;       // DCs that currently have it selected
  bool deleted = false;   // DeleteObject removed the handle
};

struct PaletteObj;

struct Pen : GdiObject {
  DWORD obj_type() const override { return extended ? OBJ_EXTPEN : OBJ_PEN; }
  int get_object(int size, void *out) const override;
  bool extended = false;  // made by ExtCreatePen
  DWORD style = PS_SOLID; // whole style: dash style | end cap | join | type
  DWORD width = 0;        // geometric: world units; cosmetic: pixels (0 and 1 are one pixel)
  LOGBRUSH brush{};       // lbHatch as GetObjectW reports it
  std::vector<DWORD> user_style;
  std::shared_ptr<struct Brush> pattern;  // geometric pens with a hatch or pattern brush
  DWORD dash_style() const { return style & PS_STYLE_MASK; }
  bool geometric() const { return (style & PS_TYPE_MASK) == PS_GEOMETRIC; }
};

struct Brush : GdiObject {
  DWORD obj_type() const override { return OBJ_BRUSH; }
  int get_object(int size, void *out) const override;
  UINT style = BS_SOLID;
  COLORREF color = 0;     // BS_SOLID, BS_HATCHED; for DIB patterns the usage
  ULONG_PTR hatch = 0;    // HS_* index, the pattern bitmap's handle or the packed DIB
  // Pattern brushes: the pattern's pixels in its own format. A monochrome pattern made from
  // a bitmap (not a DIB) is drawn in the DC's text and background colours.
  std::shared_ptr<raster::Bitmap> pattern;
  bool mono_pattern = false;
  std::vector<BYTE> packed_dib;  // DIB patterns: the caller's packed DIB, copied
};

struct BitmapObj : GdiObject {
  DWORD obj_type() const override { return OBJ_BITMAP; }
  int get_object(int size, void *out) const override;
  ~BitmapObj() override;
  // The pixels. DDBs keep their own top-down rows; a DIB section's rows are the memory the
  // application sees (bottom-up for a positive height), with its colour table and masks.
  raster::Surface surface{};
  std::vector<BYTE> own_bits;  // DDBs and DIB sections without a file mapping
  std::vector<raster::Rgb> palette;
  bool dib_section = false;
  BITMAPINFOHEADER dib_header{};  // DIB sections: the header as created (biSizeImage set)
  DWORD masks[3] = {};
  HANDLE section = nullptr;       // the file mapping the bits live in
  DWORD section_offset = 0;
  void *view = nullptr;           // MapViewOfFile result to unmap
  HDC selected_into = nullptr;    // the memory DC holding it (at most one)
  int bpp() const { return raster::bits_per_pixel(surface.format); }
};

struct PaletteObj : GdiObject {
  DWORD obj_type() const override { return OBJ_PAL; }
  int get_object(int size, void *out) const override;
  std::vector<PALETTEENTRY> entries;
  UINT nearest(COLORREF color) const;
  raster::Rgb rgb(UINT index) const;  // index past the end: entry 0 (black when empty)
};

struct RegionObj : GdiObject {
  DWORD obj_type() const override { return OBJ_REGION; }
  int get_object(int, void *) const override { return 0; }
  raster::Region rgn;  // device (or, before selection, any) coordinates
};

// A logical font. The font mapper of the text area realises it; until then it is the LOGFONTW.
struct FontObj : GdiObject {
  DWORD obj_type() const override { return OBJ_FONT; }
  int get_object(int size, void *out) const override;
  LOGFONTW lf{};
};

// Inserts a new object into the handle table and returns its handle.
HGDIOBJ insert_object(std::shared_ptr<GdiObject> obj);
std::shared_ptr<GdiObject> object_get(HGDIOBJ h);

template <class T>
std::shared_ptr<T> object_get_as(HGDIOBJ h, DWORD type) {
  auto o = object_get(h);
  if (!o || o->obj_type() != type) return nullptr;
  return std::static_pointer_cast<T>(o);
}
inline std::shared_ptr<Pen> pen_get(HGDIOBJ h) {
  auto o = object_get(h);
  if (!o || (o->obj_type() != OBJ_PEN && o->obj_type() != OBJ_EXTPEN)) return nullptr;
  return std::static_pointer_cast<Pen>(o);
}
inline std::shared_ptr<Brush> brush_get(HGDIOBJ h) { return object_get_as<Brush>(h, OBJ_BRUSH); }
inline std::shared_ptr<BitmapObj> bitmap_get(HGDIOBJ h) { return object_get_as<BitmapObj>(h, OBJ_BITMAP); }
inline std::shared_ptr<PaletteObj> palette_get(HGDIOBJ h) { return object_get_as<PaletteObj>(h, OBJ_PAL); }
inline std::shared_ptr<RegionObj> region_get(HGDIOBJ h) { return object_get_as<RegionObj>(h, OBJ_REGION); }
inline std::shared_ptr<FontObj> font_get(HGDIOBJ h) { return object_get_as<FontObj>(h, OBJ_FONT); }

// Stock objects (made once per process). stock_object(DEFAULT_BITMAP_INDEX) is the 1x1
// monochrome bitmap every new memory DC holds.
constexpr int kDefaultBitmapStock = 21;
std::shared_ptr<GdiObject> stock_object(int index);
template <class T>
std::shared_ptr<T> stock_as(int index) {
  return std::static_pointer_cast<T>(stock_object(index));
}

// Bitmaps made by gdi32 and by the other areas (LoadBitmapW, the window area's DIBs): a new
// zero-filled bitmap object in a format with top-down rows; nullptr (last error set) when
// the size is unreasonable or memory runs out.
// The failure point "CreateBitmap" makes it fail on demand (unless check_fault is false).
std::shared_ptr<BitmapObj> make_bitmap(int32_t width, int32_t height, raster::Format format,
                                       std::vector<raster::Rgb> palette, bool check_fault = true);
// The standard colour tables of device-dependent bitmaps: black and white for 1 bpp, the 16
// VGA colours for 4 bpp and the default 256-colour table for 8 bpp.
std::vector<raster::Rgb> default_palette_for(raster::Format format);
// The 20 colours of the default palette (DEFAULT_PALETTE).
const std::vector<PALETTEENTRY> &default_palette_entries();

// Converts between raster formats and bits per pixel (0 when not a DIB depth).
raster::Format format_for_bpp(int bpp);

}  // namespace plat::gdi
