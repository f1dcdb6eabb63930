// TrueType soft fonts: the PCL font header of format 15 (or 16) with its "PA", "CC" and "GT"
// segments built from the face's own tables, and the glyphs as class-15 characters, composite
// glyphs' components first.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "softfont.h"
#include "text.h"

// True when the FONTOBJ's TrueType file can be read and its family is not a vertical ("@")
// face.
BOOL pdlTrueTypeDownloadable(FONTOBJ *pfo);
// The face's glyph count (maxp), 0 when unreadable.
ULONG pdlTrueTypeGlyphCount(FONTOBJ *pfo);
// Sends the header of PCL font k (charged, selected, its bit set). FALSE when it cannot be
// built.
BOOL pdlDownloadTrueTypeHeader(PDEV *pdev, TEXTRECORD *tr, SOFTFONT *sf, ULONG k);
// Downloads the glyph of a GDI handle (and its components); its bit is set on success.
BOOL pdlDownloadTrueTypeGlyph(PDEV *pdev, TEXTRECORD *tr, SOFTFONT *sf, HGLYPH hg, WCHAR character);
// The face's glyph index of a handle, -1 when outside.
LONG pdlTrueTypeGlyphIndex(SOFTFONT *sf, HGLYPH hg, WCHAR character);
// The glyph's advance through the font transform, device pixels (0 for none).
double pdlTrueTypeAdvance(PDEV *pdev, TEXTRECORD *tr, SOFTFONT *sf, ULONG glyph);
