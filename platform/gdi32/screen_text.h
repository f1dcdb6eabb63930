// The text mode of DCs that are not printer DCs: real glyphs, or placeholder boxes (each glyph
// a filled box of its advance and the font's ascent) for pictures that must not depend on the
// glyph renderer. The layout is the same in both modes.
#pragma once

namespace plat::gdi {

bool screen_text_boxes();
void set_screen_text_boxes(bool on);

}  // namespace plat::gdi
