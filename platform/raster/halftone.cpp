// The halftone brush pattern of a solid colour.
#include "raster/halftone.h"

namespace plat::raster {

Bitmap halftone_pattern(Rgb colour) {
  Bitmap b(kHalftoneCell, kHalftoneCell, Format::Bpp1, true, mono_palette());
  uint8_t g = gray_of(colour);
  for (int32_t y = 0; y < kHalftoneCell; ++y)
    for (int32_t x = 0; x < kHalftoneCell; ++x) b.put(x, y, halftone_white(g, x, y) ? 1 : 0);
  return b;
}

}  // namespace plat::raster
