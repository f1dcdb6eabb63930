// The glyph cache of the engine's text drawing: each realised glyph's bitmap kept as a 1-bpp
// mask laid out for the blit's word-at-a-time path (rows of whole 64-bit words), keyed by
// the font realisation and the glyph handle, so a page of text looks each glyph up once per
// drawing and never converts it again.
#pragma once

#include <winddi.h>

#include <memory>

#include "engine/text_objects.h"
#include "raster/surface.h"

namespace plat::engine {

struct GlyphMask {
  raster::Surface mask;  // 1 bpp, rows of whole words
  POINTL origin{};       // the bitmap's top-left corner from the glyph's position
  std::vector<uint64_t> bits;
};

// The glyph's mask; nullptr when the glyph has no bitmap (or no pixels). TrueType
// realisations are cached for the process; other fonts' glyphs are converted each time.
std::shared_ptr<const GlyphMask> glyph_mask(EngFont &font, HGLYPH hg);

}  // namespace plat::engine
