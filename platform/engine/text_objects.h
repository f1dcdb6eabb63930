// The engine's records behind the FONTOBJ and STROBJ it hands to drivers: a realised font
// (TrueType through the font core, or one of the driver's device fonts) with the IFIMETRICS,
// glyph set and glyph data it gives out, and a laid-out string with its glyph positions and
// enumeration state. gdi32's text output builds them; the FONTOBJ_*, STROBJ_* services and
// EngTextOut read them. The public object is the first member, so the service functions find
// the record from the pointer the driver passes (and check a signature before trusting it).
#pragma once

#include <winddi.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/ddi_objects.h"
#include "fonts/realized_font.h"
#include "raster/region.h"
#include "raster/surface.h"

namespace plat::engine {

constexpr uint32_t kFontSignature = 0x464E5446;    // "FTNF"
constexpr uint32_t kStringSignature = 0x53545253;  // "SRTS"

struct EngFont {
  FONTOBJ fo{};  // first: FONTOBJ* is EngFont*
  uint32_t signature = kFontSignature;

  // TrueType realisation (fo.flFontType has FO_TYPE_TRUETYPE).
  std::shared_ptr<fonts::RealizedFont> tt;

  // Device font (FO_TYPE_DEVICE): the driver's records and hooks.
  DHPDEV dhpdev = nullptr;
  PFN_DrvQueryFontData query_font_data = nullptr;
  PFN_DrvQueryAdvanceWidths query_advance_widths = nullptr;
  const IFIMETRICS *device_ifi = nullptr;      // the driver's, valid while its PDEV lives
  const FD_GLYPHSET *device_glyphs = nullptr;  // the driver's, idem
  double device_scale = 1;                     // device pixels per font unit of device_ifi
  std::map<HGLYPH, LONG> device_widths;      // advances the driver gave, device pixels

  // What the engine built for TrueType fonts, kept for the realisation.
  std::vector<uint8_t> ifi;       // IFIMETRICS and its names
  std::vector<uint8_t> glyphset;  // FD_GLYPHSET with its runs and handles
  std::vector<HGLYPH> all_handles;
  FD_XFORM xform{};               // notional to device, for FONTOBJ_pxoGetXform's users
  // The XFORMOBJ FONTOBJ_pxoGetXform hands out: made from `xform` on first use, owned by the
  // realisation and valid while it lives.
  std::unique_ptr<EngXform> xo;

  // Glyph data handed out by FONTOBJ_cGetGlyphs and used by EngTextOut: stable for the
  // realisation's life (one entry per glyph, the bits behind it).
  struct Glyph {
    GLYPHDATA gd{};
    std::vector<uint64_t> bits;  // GLYPHBITS, 8-byte aligned storage
    bool have_bits = false;
  };
  std::recursive_mutex mu;  // recursive: a driver asked for glyph data may call FONTOBJ services back
  std::map<HGLYPH, std::unique_ptr<Glyph>> glyphs;
  std::vector<uint8_t> glyph_attrs;

  // The outline FONTOBJ_cGetGlyphs(FO_PATHOBJ) handed out last, valid until the next call.
  std::unique_ptr<EngPath> glyph_path;
  GLYPHDATA path_glyph{};

  // A test font (plattest::CreateTestFont): its own TrueType file and glyph outlines.
  const void *test_file = nullptr;
  ULONG test_file_size = 0;
  std::map<HGLYPH, std::pair<std::vector<POINTFIX>, std::vector<ULONG>>> test_outlines;

  ~EngFont();
};

// The engine's font behind a FONTOBJ pointer, or nullptr when it is not one of ours.
EngFont *eng_font(FONTOBJ *pfo);

// Creates the FONTOBJ for a TrueType realisation (iUniq from the realisation, iTTUniq from
// the file, iFace the face's member index + 1, sizLogResPpi the device resolution).
std::unique_ptr<EngFont> make_truetype_font(const std::shared_ptr<fonts::RealizedFont> &rf, LONG dpi_x, LONG dpi_y,
                                            ULONG style_size);

// The glyph data of one glyph with its bitmap (for TrueType: rendered by the font core; for
// device fonts: DrvQueryFontData's metrics only unless the driver renders bitmaps); nullptr
// when the glyph cannot be had.
EngFont::Glyph *font_glyph(EngFont &font, HGLYPH hg, bool want_bits);

struct EngString {
  STROBJ so{};  // first: STROBJ* is EngString*
  uint32_t signature = kStringSignature;
  EngFont *font = nullptr;
  std::u16string text;              // pwszOrg points here
  std::vector<GLYPHPOS> pos;        // every glyph with its device position
  std::vector<POINTQF> advances;    // device advance vectors (STROBJ_bGetAdvanceWidths)
  DWORD code_page = 1252;
  size_t next = 0;                  // enumeration position
  static constexpr size_t kBatch = 64;
};

EngString *eng_string(STROBJ *pstro);

// EngTextOut's drawing into a raster surface: the opaque rectangle (when given with its brush)
// in the opaque brush with R2_COPYPEN, then the glyphs' foreground pixels and the extra
// rectangles (a list ended by an empty one; may be null) with the foreground brush under the
// mix, all through `clip` exactly. False when a brush cannot be drawn by the engine. `shift`
// moves the drawing (glyphs, rectangles, brush origin) when `dst` stands for part of a larger
// surface; `clip` is already in dst's pixels.
bool render_text(const raster::Surface &dst, EngString &str, const raster::Region &clip, const RECTL *opaque,
                 BRUSHOBJ *pbo_opaque, BRUSHOBJ *pbo_fore, const RECTL *extra, raster::Point org, MIX mix,
                 raster::Point shift = {});

}  // namespace plat::engine
