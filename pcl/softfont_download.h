// Soft-font download: GDI fonts sent to the printer as PCL soft fonts, lazily, through the
// soft-font cache (softfont.h). TrueType faces go as scalable TrueType fonts (font header
// format 15, or 16 for large Unicode-indexed fonts, glyphs as class-15 characters); other
// fonts, simulated fonts and faces whose file cannot be read go as bitmap fonts at the device
// resolution (format 20 header, format-4 characters of class 1 or, compressed, class 2).
#pragma once

#include <windows.h>
#include <winddi.h>

#include "softfont.h"
#include "text.h"

// Finds or creates the string's soft font, downloads the glyphs it lacks and selects it.
// FALSE when no soft font can be made (the string then goes as graphics).
BOOL pdlDownloadTextGlyphs(PDEV *pdev, FONTOBJ *pfo, STROBJ *pstro, TEXTRECORD *tr, BOOL pcl);

// Selects the PCL font holding a glyph: "\e*c%dD" and "\e(0%dX" in PCL, "FI%d;SS" in
// HP-GL/2, each only when it is not the current font (the run flushed first).
void pdlSelectSoftFontPCL(PDEV *pdev, SOFTFONT *sf, ULONG glyph);
void pdlSelectSoftFontHPGL(PDEV *pdev, SOFTFONT *sf, ULONG glyph);

// The number of the default symbol set's first component (the symbol set of soft fonts that
// are not Unicode-mapped); 277 (Roman-8) without one.
LONG pdlDefaultSymbolSetNumber(PDEV *pdev);

// Class-2 encoding of a glyph bitmap (rows of cbRow bytes, width in pixels): per row not yet
// covered a count of following identical rows, then alternating runs of 0 and 1 pixels
// starting with 0, runs above 255 as 255, 0, rest. Bytes written, 0 when past `limit`.
DWORD pdlCompressGlyphRows(const BYTE *rows, LONG width, LONG height, BYTE *out, DWORD limit);
// The number of rows after `row` identical to it on the used bits, at most 255.
LONG pdlCountRepeatedRows(const BYTE *rows, LONG width, LONG height, LONG row);
