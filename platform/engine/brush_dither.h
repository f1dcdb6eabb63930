// The engine's side of DrvDitherColor: how a solid colour that a device cannot show exactly
// becomes a brush. The engine asks the driver only when the driver hooks DrvDitherColor and
// its DEVINFO gives a dither cell (cxDither and cyDither non-zero: raster devices), with a
// buffer holding a standard bitmap of that cell in DEVINFO's iDitherFormat (rows of whole
// dwords); DCR_SOLID gives the nearest device colour, DCR_DRIVER the driver's cell as the
// brush pattern, and DCR_HALFTONE (or no answer) the engine's own halftone.
#pragma once

#include <winddi.h>

#include <memory>

#include "raster/surface.h"

namespace plat::engine {

enum class DitherKind { Halftone, Solid, Pattern };

struct DitherResult {
  DitherKind kind = DitherKind::Halftone;
  ULONG solid = 0;                          // DitherKind::Solid: the device colour
  std::shared_ptr<raster::Bitmap> pattern;  // DitherKind::Pattern: the driver's cell
};

// `layout` is the device's colour model (its palette for indexed devices).
DitherResult dither_color(PFN_DrvDitherColor fn, DHPDEV dhpdev, const DEVINFO &devinfo,
                          const raster::Surface &layout, raster::Rgb rgb);

}  // namespace plat::engine
