// The DC's selected font as text output and the metrics functions use it: the LOGFONTW of the
// selected font object realised for the DC's resolution and transform, either as a TrueType
// realisation of the font core or as one of a printer driver's device fonts, with the
// engine's FONTOBJ for it (kept per DC and realisation, so that FONTOBJ.pvConsumer and iUniq
// stay stable while the same font is used). Also the DC's text spacing state
// (SetTextCharacterExtra, SetTextJustification), kept beside the DC.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "engine/text_objects.h"
#include "fonts/font_mapper.h"
#include "fonts/realized_font.h"
#include "gdi32/dc_state.h"

namespace plat::gdi {

// One device font of a printer PDEV, as the driver described it.
struct DeviceFont {
  ULONG iface = 0;
  const IFIMETRICS *ifi = nullptr;           // the driver's record
  const FD_GLYPHSET *glyphs = nullptr;       // QFT_GLYPHSET
  const FD_KERNINGPAIR *kern = nullptr;      // QFT_KERNPAIRS, ended by a zero pair
  fonts::DeviceFace face;
  std::u16string style, full_name;
  HGLYPH glyph_of(WCHAR ch) const;           // HGLYPH_INVALID when not in the glyph set
};

// The device fonts of a DC's driver (empty for other DCs), asked once per PDEV.
const std::vector<DeviceFont> &dc_device_fonts(Dc &dc);

struct TextFont {
  LOGFONTW lf{};
  std::shared_ptr<fonts::RealizedFont> tt;  // TrueType realisation, or
  const DeviceFont *dev = nullptr;          // a device font
  double dev_em = 0;                        // device font: em height in device pixels
  engine::EngFont *fo = nullptr;            // the DC's FONTOBJ for this realisation
  Matrix xf;                                // logical to device
  double sx = 1, sy = 1;                    // device pixels per logical unit along x and y
  LONG dpi_x = 96, dpi_y = 96;
  BYTE charset = ANSI_CHARSET;

  // Metrics in device pixels along the font's axes.
  LONG ascent = 0, descent = 0, internal_leading = 0, external_leading = 0;
  LONG ave_width = 0, max_width = 0, weight = FW_NORMAL;
  std::u16string face_name;

  // Glyph handle and advance (device pixels) of a character (or of a glyph index).
  HGLYPH glyph(WCHAR ch) const;
  LONG advance_of_glyph(HGLYPH g) const;
};

// Realises the DC's selected font; false (last error set) when no face can be had.
bool dc_text_font(Dc &dc, TextFont *out);

// Device pixels to logical units along x and y, rounded.
LONG to_logical_x(const TextFont &f, double device);
LONG to_logical_y(const TextFont &f, double device);

struct TextSpacing {
  int char_extra = 0;   // logical units
  int break_extra = 0;  // logical units spread over break_count break characters
  int break_count = 0;
};
TextSpacing &dc_text_spacing(Dc &dc);

}  // namespace plat::gdi

namespace plat::gdi {
// The FONTOBJ of the DC's selected font (font-management escapes), or nullptr.
FONTOBJ *dc_fontobj(Dc &dc);
}  // namespace plat::gdi
