// The cache of fonts downloaded to the printer during a job: one SOFTFONT per GDI font text
// output downloads, in a pool of its own; the PCL font ids each takes (253 glyphs per PCL
// font, ids counted down from 16382); the printer-memory budget downloads are charged
// against, with eviction of the least recently used temporary font when ids or memory run
// out; temporary or permanent downloads; and the release of fonts at the record stream's
// reset levels, at job end, at DrvResetPDEV and when the device context goes.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "pdev.h"
#include "pool.h"
#include "truetype.h"

// Printable codes of one PCL font: 1 to 31, 33 to 159, 161 to 255.
constexpr ULONG SOFTFONT_GLYPHS_PER_FONT = 253;
// Bits of the id map: bit b stands for PCL font id 16383 - b.
constexpr LONG SOFTFONT_ID_BITS = 16384;
// Flags.
constexpr DWORD SOFTFONT_BITMAP = 0x1;

struct SOFTFONT {
  DWORD cbSize;
  PDEVPOOL *pPool;             // everything of the font: one release
  ULONG iUniq;
  ULONG_PTR iTTUniq;
  LONG iFirstId;               // PCL font k has id 16384 - (iFirstId + k)
  DWORD flags;                 // SOFTFONT_BITMAP
  const void *pvFile;          // the TrueType file (outline downloads)
  ULONG cjFile;
  LONG cbCharged;              // printer memory charged to the font
  LONG iSpaceGlyph;            // the space character's glyph, -1 when none
  LONG iUse;                   // use sequence number: the smallest is the least recently used
  BOOL fTemporary;
  BOOL fCharged;               // charged at least once (the temporary flag is decided then)
  BOOL fUnicodeMapped;
  BOOL fGlyphIndex;
  TTREADER reader;
  ULONG cGlyphs;
  ULONG cFonts;                // PCL fonts: ceil(cGlyphs / 253)
  WCHAR wcLowest;              // lowest of the first, default and break characters
  IFIMETRICS *pifi;            // a copy in the font's pool
  HGLOBAL hHeader;             // the downloaded font header (global memory)
  BYTE *pbGlyphs;              // one bit per glyph: downloaded
  BYTE *pbFonts;               // one bit per PCL font: header downloaded
  SOFTFONT *pNext;
  HGLYPH *phgAll;              // bitmap fonts: GDI's handles in ascending order (glyph g is the g-th)
  ULONG cHandles;
};

// The downloaded bits: glyph g sent, header of PCL font k sent.
inline bool pdlGlyphSent(const SOFTFONT *sf, ULONG g) { return g < sf->cGlyphs && ((sf->pbGlyphs[g / 8] >> (g % 8)) & 1); }
inline void pdlMarkGlyphSent(SOFTFONT *sf, ULONG g) {
  if (g < sf->cGlyphs) sf->pbGlyphs[g / 8] |= static_cast<BYTE>(1 << (g % 8));
}
inline bool pdlHeaderSent(const SOFTFONT *sf, ULONG k) { return k < sf->cFonts && ((sf->pbFonts[k / 8] >> (k % 8)) & 1); }
inline void pdlMarkHeaderSent(SOFTFONT *sf, ULONG k) {
  if (k < sf->cFonts) sf->pbFonts[k / 8] |= static_cast<BYTE>(1 << (k % 8));
}

// The PCL font id of the k-th PCL font of a soft font.
inline LONG pdlSoftFontId(const SOFTFONT *sf, ULONG k) { return 16384 - (sf->iFirstId + static_cast<LONG>(k)); }

// A new soft font for n glyphs of the FONTOBJ (outline download when asked and the file can be
// read), at the head of the list with its ids taken; nullptr when no ids can be freed or
// memory is lacking.
SOFTFONT *pdlCreateSoftFont(PDEV *pdev, ULONG glyphs, FONTOBJ *pfo, BOOL outline, STROBJ *pstro);
// The soft font made for a FONTOBJ (by iTTUniq for outline downloads, else iUniq), or nullptr.
SOFTFONT *pdlFindSoftFont(PDEV *pdev, FONTOBJ *pfo, BOOL outline);
// At the start of each string: the current IFIMETRICS, a new use number, and the tables read
// again when GDI hands another file pointer; FALSE when the file's size changed.
BOOL pdlRefreshSoftFont(PDEV *pdev, SOFTFONT *sf, FONTOBJ *pfo);
// Charges b bytes before a download (evicting, then deleting the font's own PCL fonts, while
// the budget is spent), decides the temporary flag on the first charge and switches the data
// type for what follows.
void pdlChargeSoftFont(PDEV *pdev, SOFTFONT *sf, LONG bytes);
// Charges the whole font instead of its header when, in record mode, the budget would still be
// ample after it.
void pdlChargeSoftFontHeader(PDEV *pdev, SOFTFONT *sf, LONG headerBytes, LONG wholeBytes);
// A permanent font's download travels as download data, a temporary font's as ordinary data.
void pdlSetDownloadData(PDEV *pdev, SOFTFONT *sf);
void pdlSetOrdinaryData(PDEV *pdev);
// Releases every font (all) or the temporary ones, with printer deletes; forgets the current
// PCL and HP-GL/2 fonts.
void pdlReleaseSoftFonts(PDEV *pdev, BOOL all);
// Releases one font without printer deletes (one that never reached the printer).
void pdlReleaseSoftFont(PDEV *pdev, SOFTFONT *sf);
// The same without printer deletes (the printer has forgotten them or the job is over).
void pdlForgetSoftFonts(PDEV *pdev, BOOL all);
// Deletes a font's downloaded PCL fonts from the printer without releasing the font.
void pdlDeleteSoftFontFonts(PDEV *pdev, SOFTFONT *sf);
// At DrvResetPDEV: forgets the new context's fonts and moves the old one's (counter, list and
// id map) to it.
void pdlMoveSoftFonts(PDEV *newPdev, PDEV *oldPdev);
LONG pdlSoftFontCount(const PDEV *pdev);

// The budget. pdlInitFontMemory: from the model's memory tables and the halftone patterns;
// pdlSetFontMemory: from the usable memory M so found (1 MB or more keeps all but 512 KB,
// less gives 512 KB).
void pdlInitFontMemory(PDEV *pdev);
void pdlSetFontMemory(PDEV *pdev, LONG usable);
LONG pdlLowWaterMark(const PDEV *pdev);
LONG pdlTakeMemory(PDEV *pdev, LONG bytes);
void pdlGiveMemory(PDEV *pdev, LONG bytes);
LONG pdlMemoryState(const PDEV *pdev);
LONG pdlMemoryStateAfter(const PDEV *pdev, LONG bytes);
