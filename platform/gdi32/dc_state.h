// The state every device context keeps, whatever its device: the selected objects, the
// mapping (window and viewport, world transform, graphics mode), the clip region in device
// pixels, colours, mixes and modes, brush origin and current position; the stack SaveDC
// pushes; and the base record of every DC in the handle table (kind Dc), from which the
// printer DC (printer_dc.h), memory DCs and the display information DC derive.
//
// For the drawing, DDI and text areas, the contract is:
// - Find the DC with dc_get(), lock Dc::mu for the whole call (with_dc does both).
// - dc_transform() is world x page: logical coordinates to device pixels as one matrix; the
//   pipeline's rounding is lp_to_dp_point() (integers) or to_device_fix() (28.4).
// - dc_clip() is the region every drawing call is clipped to, in device pixels: the clip
//   region (when one is set) intersected with the device's drawable area.
// - attr.pen / attr.brush / attr.font / attr.palette / attr.bitmap are never null; the stock
//   DC_PEN and DC_BRUSH draw in pen_color() / brush_color().
// - Dc::pixels() is the memory DC's selected bitmap (real pixels); printer DCs draw through
//   their engine surface (printer_dc_surface) instead and answer nullptr.
// - New attributes that SaveDC must keep go into DcAttributes; it is copied by value.
// - Object records (gdi_objects.h) change under objects_mutex(), taken after Dc::mu: SetDIBits
//   and SetBitmapBits write a bitmap's pixels under it, so drawing that reads or writes a
//   bitmap another DC or thread may change takes it too.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <vector>

#include "core/handles.h"
#include "gdi32/gdi_objects.h"
#include "raster/region.h"
#include "raster/types.h"

namespace plat::gdi {

enum class DcType { Printer, Memory, Display, Window };

// An affine transform applied to row vectors: x' = x*m11 + y*m21 + dx, y' = x*m12 + y*m22 + dy
// (the layout of XFORM).
struct Matrix {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  static Matrix from(const XFORM &x) { return {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy}; }
  XFORM to_xform() const;
  // This transform followed by `then`.
  Matrix followed_by(const Matrix &then) const;
  bool invert(Matrix *out) const;
  void apply(double x, double y, double *ox, double *oy) const {
    *ox = x * m11 + y * m21 + dx;
    *oy = x * m12 + y * m22 + dy;
  }
  // No rotation or shear: rectangles stay rectangles.
  bool axis_aligned() const { return m12 == 0 && m21 == 0; }
  bool identity() const { return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0; }
};

// What a device tells GDI about itself (GetDeviceCaps and the fixed mapping modes).
struct DeviceMetrics {
  int32_t width = 1024, height = 768;   // HORZRES, VERTRES in pixels
  int32_t dpi_x = 96, dpi_y = 96;       // LOGPIXELSX, LOGPIXELSY
  int32_t size_um_x = 0, size_um_y = 0; // physical size of the drawable area in micrometres
  int bpp = 32, planes = 1;
  int technology = DT_RASDISPLAY;
};

struct DcAttributes {
  std::shared_ptr<Pen> pen;
  std::shared_ptr<Brush> brush;
  std::shared_ptr<FontObj> font;
  std::shared_ptr<PaletteObj> palette;
  std::shared_ptr<BitmapObj> bitmap;  // memory DCs; the stock 1x1 bitmap elsewhere

  int map_mode = MM_TEXT;
  POINT window_org{0, 0}, viewport_org{0, 0};
  SIZE window_ext{1, 1}, viewport_ext{1, 1};
  int graphics_mode = GM_COMPATIBLE;
  XFORM world{1, 0, 0, 1, 0, 0};

  bool has_clip = false;
  raster::Region clip;  // device pixels; meaningful when has_clip

  int rop2 = R2_COPYPEN;
  int bk_mode = OPAQUE;
  COLORREF bk_color = RGB(255, 255, 255);
  COLORREF text_color = RGB(0, 0, 0);
  UINT text_align = TA_LEFT | TA_TOP | TA_NOUPDATECP;
  int poly_fill_mode = ALTERNATE;
  int stretch_mode = BLACKONWHITE;
  // The documented defaults: no flags, the device's illuminant, gammas and white at 1.0.
  COLORADJUSTMENT color_adjust{sizeof(COLORADJUSTMENT), 0, ILLUMINANT_DEVICE_DEFAULT, 10000, 10000, 10000, 0,
                               10000, 0, 0, 0, 0};
  POINT brush_org{0, 0};  // device pixels
  DWORD mapper_flags = 0;
  int arc_direction = AD_COUNTERCLOCKWISE;
  FLOAT miter_limit = 10.0f;
  POINT cur_pos{0, 0};    // logical coordinates
  COLORREF dc_brush_color = RGB(255, 255, 255);
  COLORREF dc_pen_color = RGB(0, 0, 0);
};

struct Dc : Object {
  explicit Dc(DcType t);
  ~Dc() override;
  ObjectKind kind() const override { return ObjectKind::Dc; }
  const DcType type;

  // Serialises the calls on one DC; recursive because a printer DC's document event may
  // call back into the same DC on the same thread.
  std::recursive_mutex mu;
  HDC handle = nullptr;
  bool deleted = false;

  DcAttributes attr;
  std::vector<DcAttributes> saved;  // SaveDC stack, oldest first
  // The drawing area's own per-DC state (path bracket, brush realisations, the recorded page
  // of a banding printer DC); see draw_dispatch.h.
  std::shared_ptr<void> drawing;

  virtual DeviceMetrics metrics() const = 0;
  // The drawable area in device pixels: the default clip.
  virtual raster::Rect device_rect() const;
  // The pixels drawing writes into, when gdi32 owns them (memory DCs).
  virtual raster::Surface *pixels() { return nullptr; }
  // Window DCs: the part of the window's pixels not covered by other windows, in device
  // pixels; every drawing call is clipped to it too. nullptr: no such limit.
  virtual const raster::Region *visible_region() const { return nullptr; }
  DWORD obj_type() const { return type == DcType::Memory ? OBJ_MEMDC : OBJ_DC; }
};

// The live DC behind a handle (any type), or nullptr.
std::shared_ptr<Dc> dc_get(HDC h);

// Runs f(Dc&) with the DC locked; `fail` (with ERROR_INVALID_HANDLE) for a bad handle and
// (with ERROR_NOT_ENOUGH_MEMORY) when f throws.
template <class R, class F>
R with_dc(HDC h, R fail, F f) {
  auto dc = dc_get(h);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return fail;
  }
  std::lock_guard<std::recursive_mutex> g(dc->mu);
  if (dc->deleted) {
    SetLastError(ERROR_INVALID_HANDLE);
    return fail;
  }
  try {
    return f(*dc);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return fail;
  }
}

// Gives a new DC its default objects (BLACK_PEN, WHITE_BRUSH, SYSTEM_FONT, DEFAULT_PALETTE,
// the 1x1 bitmap) and attributes. Every DC constructor's caller runs it once.
void dc_init_defaults(Dc &dc);
// Drops the DC's selections (DeleteDC), so that its objects can be deleted again.
void dc_release_objects(Dc &dc);

// Selects an object into the DC's state; returns the previous object of its kind, or
// nullptr with the last error set.
std::shared_ptr<GdiObject> dc_select(Dc &dc, const std::shared_ptr<GdiObject> &obj);

// Transforms.
Matrix page_transform(const DcAttributes &a);
Matrix dc_transform(const Dc &dc);  // world x page: logical to device
// Rounds a device coordinate as LPtoDP and the integer drawing paths do.
LONG round_coord(double v);
// Logical point to device pixels; false when the result leaves the 27-bit coordinate space.
bool lp_to_dp_point(const Matrix &m, POINT *p);
// Logical point to 28.4 device coordinates (paths, the DDI).
raster::PointFix to_device_fix(const Matrix &m, double x, double y);
// A logical rectangle as a device region (a polygon when the transform rotates or shears).
raster::Region logical_rect_region(const Dc &dc, const RECT &r);
// Recomputes the extents of a fixed mapping mode and applies the isotropic adjustment.
void set_map_mode(Dc &dc, int mode);

// Clipping: the region drawing is clipped to, in device pixels.
raster::Region dc_clip(const Dc &dc);

// The colours the selected pen and brush draw in (DC_PEN and DC_BRUSH follow the DC).
COLORREF pen_color(const Dc &dc);
COLORREF brush_color(const Dc &dc);

// The bitmap format CreateCompatibleBitmap makes for a DC: that of the selected bitmap for
// memory DCs, the device's otherwise.
raster::Format compatible_format(const Dc &dc);

// DCs that are not printers (memory_dc.cpp): the display information DC CreateDCW makes for
// "DISPLAY", DeleteDC of memory and display DCs, and their GetDeviceCaps answers.
HDC create_display_dc();
// The screen's capabilities: those of the display DC, window DCs and unreferenced memory DCs.
DeviceMetrics screen_metrics();
BOOL delete_plain_dc(Dc &dc);
int plain_device_caps(Dc &dc, int index);

}  // namespace plat::gdi
