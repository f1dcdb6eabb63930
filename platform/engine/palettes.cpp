// Engine palettes (EngCreatePalette / EngDeletePalette): indexed tables, bit-field masks and
// the RGB and BGR orders a driver gives its device in DEVINFO.hpalDefault. Colour translation
// for drawing reads them later.
#include <windows.h>
#include <winddi.h>

#include "engine/engine_objects.h"

using namespace plat::engine;

WINGDIAPI HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG *pulColors, FLONG flRed,
                                             FLONG flGreen, FLONG flBlue) {
  auto p = std::make_shared<Palette>();
  p->mode = iMode;
  switch (iMode) {
    case PAL_INDEXED:
      // An indexed palette needs its entries; 65536 is more than any device format indexes.
      if (cColors == 0 || cColors > 65536 || !pulColors) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      p->entries.assign(pulColors, pulColors + cColors);
      break;
    case PAL_BITFIELDS:
      if (!flRed && !flGreen && !flBlue) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      p->red = flRed;
      p->green = flGreen;
      p->blue = flBlue;
      break;
    case PAL_RGB:
    case PAL_BGR:
    case PAL_CMYK:
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
  return static_cast<HPALETTE>(plat::handle_insert(p));
}

WINGDIAPI BOOL APIENTRY EngDeletePalette(HPALETTE hpal) {
  if (!palette_get(hpal)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return plat::handle_remove(hpal) ? TRUE : FALSE;
}
