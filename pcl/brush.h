// Brushes of the PCL core: the realized brush the engine keeps for the driver, brush and
// hatch patterns downloaded as PCL user-defined patterns (halftoned cell by cell so that they
// repeat with the halftone), and the PCL rectangle fill.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "pdev.h"

// Realized brush, allocated with BRUSHOBJ_pvAllocRbrush: this header, then the bits, then the
// palette (cPalette 32-bit colours at offPalette from the start). No pointers and no
// uninitialised bytes: the first 40 bytes identify a brush.
struct RBRUSH {
  LONG cx;              // width in pixels
  LONG cy;              // height in rows
  ULONG iFormat;        // BMF_1BPP, BMF_4BPP, BMF_8BPP or BMF_24BPP
  LONG lDelta;          // row bytes: positive for top-down rows, negative for bottom-up
  FLONG fl;             // RBRUSH_TOPDOWN
  ULONG cPalette;       // palette entries
  ULONG offPalette;     // palette offset from the start of the brush
  ULONG iHatch;         // hatch index (HS_DDI_MAX and above: a pattern brush)
  ULONG iUniq;          // the pattern surface's unique id
  ULONG ulReserved;     // zero
};
static_assert(sizeof(RBRUSH) == 40, "the realized brush header is 40 bytes");
constexpr FLONG RBRUSH_TOPDOWN = 0x1;
inline BYTE *RbrushBits(RBRUSH *rb) { return reinterpret_cast<BYTE *>(rb) + sizeof(RBRUSH); }
inline const BYTE *RbrushBits(const RBRUSH *rb) { return reinterpret_cast<const BYTE *>(rb) + sizeof(RBRUSH); }

// First pattern id of the hatch cache (32 slots) and the two pattern-brush slots of HP-GL/2.
constexpr LONG PATTERN_HATCH_FIRST = 256;
constexpr LONG PATTERN_HATCH_SLOTS = 32;
constexpr LONG PATTERN_BRUSH_SLOT_A = 300;
constexpr LONG PATTERN_BRUSH_SLOT_B = 301;

// Largest side, in pixels, of a brush pattern sent as it is. A brush pattern repeats with the
// halftone, so its sides are the least common multiples of the scaled brush and the cell; an
// awkward brush size makes that grow to thousands of pixels (megabytes of download, and past
// the 16-bit size fields of the pattern header). 256 keeps every ordinary brush exact (an
// 8 x 8 brush is 32 x 32 at 600 dpi, even a 64 x 64 one fits) while a pattern stays within
// 8 KB, two output buffers; a larger brush prints as the gray of its mean darkness.
constexpr LONG BRUSH_PATTERN_MAX_SIDE = 256;

// The realized brush of a hatch (iHatch below HS_DDI_MAX: the built-in 8 x 8 bits) or of a
// pattern surface, in memory from `alloc` (DrvRealizeBrush passes BRUSHOBJ_pvAllocRbrush);
// nullptr when the pattern cannot be read or the memory cannot be had. One-, four- and
// eight-bit patterns keep their rows and direction and take the palette of a table
// translation; 16-, 24- and 32-bit patterns become 24-bit top-down rows of red, green, blue
// bytes, each pixel through XLATEOBJ_iXlate. Rows are whole dwords; palette entries and
// converted pixels are RGB colours.
typedef void *(*PFN_RBRUSHALLOC)(void *context, ULONG size);
RBRUSH *pdlBuildRealizedBrush(PDEV *pdev, SURFOBJ *psoPattern, XLATEOBJ *pxlo, ULONG iHatch, PFN_RBRUSHALLOC alloc,
                              void *context);

// Downloads a realized brush as PCL user-defined pattern `id`, halftoned pixel by pixel so
// that it repeats with the halftone cells; a brush whose pattern would exceed
// BRUSH_PATTERN_MAX_SIDE is downloaded as the halftone cell of its mean darkness instead, so
// `id` always names a pattern. FALSE when nothing was sent (bad arguments, failed write).
BOOL pdlDownloadBrushPattern(PDEV *pdev, const RBRUSH *rb, LONG id);
// The pattern id (256 to 287) of a hatch brush, downloaded into the next cache slot unless a
// slot already holds the same hatch with the same colours; -1 when it cannot be sent.
LONG pdlDownloadHatchPattern(PDEV *pdev, const RBRUSH *rb);
// Downloads a pattern brush for HP-GL/2 as pattern `id` (300 or 301) and forgets the current
// pattern when the download may have replaced it.
BOOL pdlRealizeBrushPattern(PDEV *pdev, const RBRUSH *rb, LONG id);
// Pixel (x, y) of a realized brush of 1, 4, 8 or 24 bits per pixel (x and y taken modulo the
// brush size): the raw value, or with `translate` and a palette entry for it, the palette's
// colour. 24-bit pixels are colours (red in the low byte).
ULONG pdlGetBrushPixel(const RBRUSH *rb, LONG x, LONG y, BOOL translate);
// The colour (red in the low byte) of pixel (x, y) of a realized brush as its pattern shows
// it: the palette's colour when there is one; a 1-bpp brush without a palette is black for 0
// and white for 1 (the device's own two colours); other values stand for themselves.
ULONG pdlBrushPixelColour(const RBRUSH *rb, LONG x, LONG y);
// Fills a rectangle in PCL with a solid colour: cursor to its top-left corner, foreground
// colour, "\e*c%da%db0P". A colour of 0xFFFFFFFF (a brush without one colour) fills black.
void pdlFillRectanglePcl(PDEV *pdev, const RECTL *rc, ULONG colour);
// Forgets the brush patterns downloaded in a job (the printer loses them at the job's end).
void pdlResetBrushPatterns(PDEV *pdev);
