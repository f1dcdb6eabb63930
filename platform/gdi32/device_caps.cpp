// GetDeviceCaps on a printer DC: the answers come from the GDIINFO the driver filled, plus the
// capabilities GDI itself provides for every printer (the engine draws what the driver does not).
#include <windows.h>
#include <winddi.h>

#include "gdi32/printer_dc.h"

using namespace plat;
using namespace plat::gdi;

namespace {

// A GDIINFO size is millimetres when positive and micrometres when negative.
int size_in_mm(ULONG value) {
  auto v = static_cast<LONG>(value);
  if (v >= 0) return v;
  int64_t um = -static_cast<int64_t>(v);
  return static_cast<int>((um + 500) / 1000);
}

int device_caps(const PrinterDc &dc, int index) {
  const GDIINFO &gi = dc.pdev.gdiinfo;
  switch (index) {
    case DRIVERVERSION: return static_cast<int>(gi.ulVersion);
    case TECHNOLOGY: return static_cast<int>(gi.ulTechnology);
    case HORZSIZE: return size_in_mm(gi.ulHorzSize);
    case VERTSIZE: return size_in_mm(gi.ulVertSize);
    case HORZRES: return static_cast<int>(gi.ulHorzRes);
    case VERTRES: return static_cast<int>(gi.ulVertRes);
    case BITSPIXEL: return static_cast<int>(gi.cBitsPixel);
    case PLANES: return static_cast<int>(gi.cPlanes);
    case NUMCOLORS: return static_cast<int>(gi.ulNumColors);
    case LOGPIXELSX: return static_cast<int>(gi.ulLogPixelsX);
    case LOGPIXELSY: return static_cast<int>(gi.ulLogPixelsY);
    case PHYSICALWIDTH: return gi.szlPhysSize.cx;
    case PHYSICALHEIGHT: return gi.szlPhysSize.cy;
    case PHYSICALOFFSETX: return gi.ptlPhysOffset.x;
    case PHYSICALOFFSETY: return gi.ptlPhysOffset.y;
    case SCALINGFACTORX:
    case SCALINGFACTORY: return 0;
    case ASPECTX: return static_cast<int>(gi.ulAspectX);
    case ASPECTY: return static_cast<int>(gi.ulAspectY);
    case ASPECTXY: return static_cast<int>(gi.ulAspectXY);
    case TEXTCAPS: return static_cast<int>(gi.flTextCaps);
    case CURVECAPS:
      return CC_CIRCLES | CC_PIE | CC_CHORD | CC_ELLIPSES | CC_WIDE | CC_STYLED | CC_WIDESTYLED | CC_INTERIORS |
             CC_ROUNDRECT;
    case LINECAPS:
      return LC_POLYLINE | LC_MARKER | LC_POLYMARKER | LC_WIDE | LC_STYLED | LC_WIDESTYLED | LC_INTERIORS;
    case POLYGONALCAPS:
      return PC_POLYGON | PC_RECTANGLE | PC_WINDPOLYGON | PC_SCANLINE | PC_WIDE | PC_STYLED | PC_WIDESTYLED |
             PC_INTERIORS | PC_POLYPOLYGON | PC_PATHS;
    case CLIPCAPS: return CP_RECTANGLE;
    case RASTERCAPS: {
      int caps = RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
                 RC_STRETCHBLT | RC_STRETCHDIB;
      if (printer_dc_banding(dc)) caps |= RC_BANDING;
      if (dc.pdev.devinfo.flGraphicsCaps & GCAPS_PALMANAGED) caps |= RC_PALETTE;
      return caps;
    }
    case SIZEPALETTE:
      return (dc.pdev.devinfo.flGraphicsCaps & GCAPS_PALMANAGED) ? static_cast<int>(gi.ulNumPalReg) : 0;
    case COLORRES: return 0;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMFONTS: return 0;
    case NUMMARKERS: return 0;
    default: return 0;
  }
}

}  // namespace

WINGDIAPI int WINAPI GetDeviceCaps(HDC hdc, int index) {
  // Memory and display DCs answer from their reference device.
  if (auto any = dc_get(hdc); any && any->type != DcType::Printer) return plain_device_caps(*any, index);
  auto dc = printer_dc_get(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> g(dc->mu);
  if (dc->deleted) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return device_caps(*dc, index);
}
