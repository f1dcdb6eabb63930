// TrueType soft fonts (see softfont_truetype.h).
#include "softfont_truetype.h"

BOOL pdlTrueTypeDownloadable(FONTOBJ *) { return FALSE; }
ULONG pdlTrueTypeGlyphCount(FONTOBJ *) { return 0; }
BOOL pdlDownloadTrueTypeHeader(PDEV *, TEXTRECORD *, SOFTFONT *, ULONG) { return FALSE; }
BOOL pdlDownloadTrueTypeGlyph(PDEV *, TEXTRECORD *, SOFTFONT *, HGLYPH, WCHAR) { return FALSE; }
LONG pdlTrueTypeGlyphIndex(SOFTFONT *, HGLYPH, WCHAR) { return -1; }
double pdlTrueTypeAdvance(PDEV *, TEXTRECORD *, SOFTFONT *, ULONG) { return 0; }
