// Memory DCs (CreateCompatibleDC) and the display information DC (CreateDCW "DISPLAY"):
// DCs without a driver. A memory DC draws into the bitmap selected into it (a 1x1
// monochrome one at first) and answers GetDeviceCaps for the device it is compatible with;
// the display DC has the screen's fixed capabilities and no pixels. DeleteDC frees such a DC
// and leaves its objects, the selected bitmap included, alive.
#include <windows.h>

#include "gdi32/dc_state.h"

using namespace plat;
using namespace plat::gdi;

namespace plat::gdi {

// The screen every window and memory DC without a reference device belongs to.
DeviceMetrics screen_metrics() {
  DeviceMetrics m;
  m.width = 1024;
  m.height = 768;
  m.dpi_x = m.dpi_y = 96;
  m.size_um_x = static_cast<int32_t>(int64_t{m.width} * 25400 / m.dpi_x);
  m.size_um_y = static_cast<int32_t>(int64_t{m.height} * 25400 / m.dpi_y);
  m.bpp = 32;
  m.planes = 1;
  m.technology = DT_RASDISPLAY;
  return m;
}

}  // namespace plat::gdi

namespace {

struct MemoryDc : Dc {
  explicit MemoryDc(const DeviceMetrics &ref) : Dc(DcType::Memory), reference(ref) {}
  DeviceMetrics metrics() const override { return reference; }
  raster::Rect device_rect() const override {
    if (!attr.bitmap) return raster::Rect{};
    return raster::Rect{0, 0, attr.bitmap->surface.width, attr.bitmap->surface.height};
  }
  raster::Surface *pixels() override { return attr.bitmap ? &attr.bitmap->surface : nullptr; }
  DeviceMetrics reference;
};

struct DisplayDc : Dc {
  DisplayDc() : Dc(DcType::Display) {}
  DeviceMetrics metrics() const override { return screen_metrics(); }
};

HDC insert_dc(const std::shared_ptr<Dc> &dc) {
  dc_init_defaults(*dc);
  HDC h = static_cast<HDC>(handle_insert(dc));
  dc->handle = h;
  return h;
}

}  // namespace

namespace plat::gdi {

HDC create_display_dc() {
  try {
    return insert_dc(std::make_shared<DisplayDc>());
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

BOOL delete_plain_dc(Dc &dc) {
  std::lock_guard<std::recursive_mutex> g(dc.mu);
  if (dc.deleted) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  dc.deleted = true;
  dc_release_objects(dc);
  handle_remove(dc.handle);
  return TRUE;
}

int plain_device_caps(Dc &dc, int index) {
  std::lock_guard<std::recursive_mutex> g(dc.mu);
  DeviceMetrics m = dc.metrics();
  int bpp = m.bpp * m.planes;
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return m.technology;
    case HORZSIZE: return (m.size_um_x + 500) / 1000;
    case VERTSIZE: return (m.size_um_y + 500) / 1000;
    case HORZRES:
    case DESKTOPHORZRES: return m.width;
    case VERTRES:
    case DESKTOPVERTRES: return m.height;
    case BITSPIXEL: return m.bpp;
    case PLANES: return m.planes;
    case LOGPIXELSX: return m.dpi_x;
    case LOGPIXELSY: return m.dpi_y;
    case NUMCOLORS: return bpp <= 8 ? 1 << bpp : -1;
    case NUMBRUSHES:
    case NUMPENS: return bpp <= 8 ? 1 << bpp : -1;
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case CURVECAPS:
      return CC_CIRCLES | CC_PIE | CC_CHORD | CC_ELLIPSES | CC_WIDE | CC_STYLED | CC_WIDESTYLED | CC_INTERIORS |
             CC_ROUNDRECT;
    case LINECAPS:
      return LC_POLYLINE | LC_MARKER | LC_POLYMARKER | LC_WIDE | LC_STYLED | LC_WIDESTYLED | LC_INTERIORS;
    case POLYGONALCAPS:
      return PC_POLYGON | PC_RECTANGLE | PC_WINDPOLYGON | PC_SCANLINE | PC_WIDE | PC_STYLED | PC_WIDESTYLED |
             PC_INTERIORS | PC_POLYPOLYGON | PC_PATHS;
    case CLIPCAPS: return CP_RECTANGLE;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT | RC_STRETCHBLT |
             RC_STRETCHDIB | RC_OP_DX_OUTPUT;
    case NUMRESERVED: return 20;
    case COLORRES: return 24;
    case VREFRESH: return m.technology == DT_RASDISPLAY ? 60 : 0;
    default: return 0;
  }
}

}  // namespace plat::gdi

WINGDIAPI HDC WINAPI CreateCompatibleDC(HDC hdc) {
  try {
    DeviceMetrics ref = screen_metrics();
    if (hdc) {
      auto src = dc_get(hdc);
      if (!src) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      std::lock_guard<std::recursive_mutex> g(src->mu);
      ref = src->metrics();
    }
    return insert_dc(std::make_shared<MemoryDc>(ref));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}
