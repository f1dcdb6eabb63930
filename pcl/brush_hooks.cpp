// Brush realisation and dithering hooks of the PCL core (module slots 20 and 21, see brush.h).
//
// DrvRealizeBrush keeps a brush in one defined form whatever the engine hands over: hatches
// as the built-in 8 x 8 one-bit patterns, one-, four- and eight-bit patterns with their rows
// as they are (direction kept in the sign of the row bytes) and their palette, and every 16-,
// 24- and 32-bit pattern converted pixel by pixel through the colour translation into 24-bit
// top-down rows of red, green, blue bytes. Palette entries and converted pixels are RGB
// colours, also when the device palette is the two-entry black-and-white one of raster mode.
#include <cstring>

#include "brush.h"
#include "colour.h"
#include "hooks.h"
#include "lifecycle.h"
#include "model_access.h"
#include "pdev.h"

namespace {

PDEV *FromSurface(SURFOBJ *pso) {
  void *p = pso ? static_cast<void *>(pso->dhpdev) : nullptr;
  if (!pso) SetLastError(ERROR_INVALID_PARAMETER);
  return pso && pdlValidatePDEV(p) ? static_cast<PDEV *>(p) : nullptr;
}

// The built-in hatches, one byte per row, a set bit drawing the line.
constexpr BYTE kHatches[HS_DDI_MAX][8] = {
    {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // horizontal
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // cross
    {0x01, 0x82, 0x44, 0x28, 0x10, 0x28, 0x44, 0x82},  // diagonal cross
};

// A brush's bits may take at most this much memory; anything larger is refused rather than
// allocated (the engine then draws the brush itself).
constexpr unsigned long long kMaxBrushBytes = 64ull << 20;

// The device palette of a monochrome printer in raster mode is black (0) and white (1); in
// every other case device colours are RGB with red in the low byte.
ULONG DeviceRgb(const PDEV *pdev, ULONG value) {
  const bool indexed = pdev->iRenderMode == RENDER_RASTER &&
                       ModelDataValue(pdev->head.pMCB->pModelData, MDT_PRINTER_CLASS) == 1;
  if (indexed) return value == 0 ? 0x000000 : 0xFFFFFF;
  return value & 0xFFFFFF;
}

ULONG BitsPerPixel(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

unsigned long long RowBytes(LONG cx, ULONG bpp) { return ((static_cast<unsigned long long>(cx) * bpp + 31) / 32) * 4; }

struct Allocator {
  PFN_RBRUSHALLOC pfn;
  void *context;
};

RBRUSH *Allocate(const Allocator &a, unsigned long long size) {
  if (size > kMaxBrushBytes) return nullptr;
  void *p = a.pfn(a.context, static_cast<ULONG>(size));
  // The first 40 bytes identify a brush: nothing in the block may be left undefined.
  if (p) memset(p, 0, static_cast<size_t>(size));
  return static_cast<RBRUSH *>(p);
}

RBRUSH *RealizeHatch(PDEV *pdev, const Allocator &alloc, SURFOBJ *psoPattern, XLATEOBJ *pxlo, ULONG iHatch) {
  constexpr ULONG kRowBytes = 4, kBits = 8 * kRowBytes;
  RBRUSH *rb = Allocate(alloc, sizeof(RBRUSH) + kBits + 2 * sizeof(ULONG));
  if (!rb) return nullptr;
  rb->cx = 8;
  rb->cy = 8;
  rb->iFormat = BMF_1BPP;
  rb->lDelta = kRowBytes;
  rb->fl = RBRUSH_TOPDOWN;
  rb->iHatch = iHatch;
  rb->iUniq = psoPattern ? psoPattern->iUniq : 0;
  for (int y = 0; y < 8; ++y) RbrushBits(rb)[y * kRowBytes] = kHatches[iHatch][y];
  // The engine's translation of a hatch gives the line colour for index 0 and the background
  // for index 1; the built-in bits draw the line with a set bit, so the palette is kept as
  // {background, line}. Without a translation the lines are black on white.
  ULONG background = 0xFFFFFF, line = 0x000000;
  if (pxlo && (pxlo->flXlate & XO_TABLE) && pxlo->pulXlate && pxlo->cEntries >= 2) {
    line = DeviceRgb(pdev, pxlo->pulXlate[0]);
    background = DeviceRgb(pdev, pxlo->pulXlate[1]);
  }
  rb->cPalette = 2;
  rb->offPalette = sizeof(RBRUSH) + kBits;
  ULONG *palette = reinterpret_cast<ULONG *>(reinterpret_cast<BYTE *>(rb) + rb->offPalette);
  palette[0] = background;
  palette[1] = line;
  return rb;
}

ULONG ReadPixel(const BYTE *row, LONG x, ULONG bpp) {
  switch (bpp) {
    case 16: return row[2 * x] | (static_cast<ULONG>(row[2 * x + 1]) << 8);
    case 24: return row[3 * x] | (static_cast<ULONG>(row[3 * x + 1]) << 8) | (static_cast<ULONG>(row[3 * x + 2]) << 16);
    default:
      return row[4 * x] | (static_cast<ULONG>(row[4 * x + 1]) << 8) | (static_cast<ULONG>(row[4 * x + 2]) << 16) |
             (static_cast<ULONG>(row[4 * x + 3]) << 24);
  }
}

RBRUSH *RealizePattern(PDEV *pdev, const Allocator &alloc, SURFOBJ *pat, XLATEOBJ *pxlo, ULONG iHatch) {
  if (!pat || !pat->pvScan0 || pat->sizlBitmap.cx <= 0 || pat->sizlBitmap.cy <= 0) return nullptr;
  const ULONG bpp = BitsPerPixel(pat->iBitmapFormat);
  if (bpp == 0) return nullptr;
  const LONG cx = pat->sizlBitmap.cx, cy = pat->sizlBitmap.cy;
  const LONG srcDelta = pat->lDelta;
  const unsigned long long srcStride = static_cast<unsigned long long>(srcDelta < 0 ? -static_cast<long long>(srcDelta) : srcDelta);
  // A surface whose rows cannot hold its pixels is not read.
  if (srcStride * 8 < static_cast<unsigned long long>(cx) * bpp) return nullptr;
  const bool converted = bpp >= 16;
  const ULONG storedBpp = converted ? 24 : bpp;
  const unsigned long long rowBytes = RowBytes(cx, storedBpp);
  const unsigned long long bits = rowBytes * static_cast<unsigned long long>(cy);
  ULONG cPalette = 0;
  if (!converted && pxlo && (pxlo->flXlate & XO_TABLE) && pxlo->pulXlate) {
    cPalette = pxlo->cEntries;
    if (cPalette > (1u << bpp)) cPalette = 1u << bpp;
  }
  if (rowBytes > 0x7FFFFFFF) return nullptr;
  RBRUSH *rb = Allocate(alloc, sizeof(RBRUSH) + bits + cPalette * sizeof(ULONG));
  if (!rb) return nullptr;
  rb->cx = cx;
  rb->cy = cy;
  rb->iFormat = converted ? BMF_24BPP : pat->iBitmapFormat;
  rb->iHatch = iHatch;
  rb->iUniq = pat->iUniq;
  const BYTE *top = static_cast<const BYTE *>(pat->pvScan0);
  BYTE *out = RbrushBits(rb);
  if (converted) {
    rb->lDelta = static_cast<LONG>(rowBytes);
    rb->fl = RBRUSH_TOPDOWN;
    for (LONG y = 0; y < cy; ++y) {
      const BYTE *src = top + static_cast<ptrdiff_t>(y) * srcDelta;
      BYTE *dst = out + static_cast<size_t>(y) * rowBytes;
      for (LONG x = 0; x < cx; ++x) {
        const ULONG raw = ReadPixel(src, x, bpp);
        const ULONG rgb = DeviceRgb(pdev, pxlo ? XLATEOBJ_iXlate(pxlo, raw) : raw);
        dst[3 * x] = static_cast<BYTE>(rgb);
        dst[3 * x + 1] = static_cast<BYTE>(rgb >> 8);
        dst[3 * x + 2] = static_cast<BYTE>(rgb >> 16);
      }
    }
  } else {
    // Rows as they are, in the surface's memory order: a bottom-up brush keeps its top row
    // last and says so with negative row bytes.
    const bool topDown = srcDelta > 0;
    rb->lDelta = topDown ? static_cast<LONG>(rowBytes) : -static_cast<LONG>(rowBytes);
    rb->fl = topDown ? RBRUSH_TOPDOWN : 0;
    const size_t copy = static_cast<size_t>((static_cast<unsigned long long>(cx) * bpp + 7) / 8);
    for (LONG m = 0; m < cy; ++m) {
      const LONG y = topDown ? m : cy - 1 - m;
      memcpy(out + static_cast<size_t>(m) * rowBytes, top + static_cast<ptrdiff_t>(y) * srcDelta, copy);
    }
  }
  rb->cPalette = cPalette;
  rb->offPalette = cPalette ? static_cast<ULONG>(sizeof(RBRUSH) + bits) : 0;
  ULONG *palette = reinterpret_cast<ULONG *>(reinterpret_cast<BYTE *>(rb) + sizeof(RBRUSH) + bits);
  for (ULONG i = 0; i < cPalette; ++i) palette[i] = DeviceRgb(pdev, pxlo->pulXlate[i]);
  return rb;
}

void *EngineAlloc(void *context, ULONG size) { return BRUSHOBJ_pvAllocRbrush(static_cast<BRUSHOBJ *>(context), size); }

}  // namespace

RBRUSH *pdlBuildRealizedBrush(PDEV *pdev, SURFOBJ *psoPattern, XLATEOBJ *pxlo, ULONG iHatch, PFN_RBRUSHALLOC alloc,
                              void *context) {
  if (!pdev || !alloc) return nullptr;
  const Allocator a{alloc, context};
  if (iHatch < HS_DDI_MAX) return RealizeHatch(pdev, a, psoPattern, pxlo, iHatch);
  return RealizePattern(pdev, a, psoPattern, pxlo, iHatch);
}

BOOL APIENTRY pdlRealizeBrush(BRUSHOBJ *pbo, SURFOBJ *psoTarget, SURFOBJ *psoPattern, SURFOBJ *, XLATEOBJ *pxlo,
                              ULONG iHatch) {
  PDEV *pdev = FromSurface(psoTarget);
  if (!pdev) return FALSE;
  if (!pbo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return pdlBuildRealizedBrush(pdev, psoPattern, pxlo, iHatch, EngineAlloc, pbo) ? TRUE : FALSE;
}

ULONG APIENTRY pdlDitherColor(DHPDEV dhpdev, ULONG, ULONG rgb, ULONG *pul) {
  constexpr ULONG kHalftone = DCR_HALFTONE;  // the engine halftones with its own cells
  if (!pdlValidatePDEV(dhpdev) || !pul) return kHalftone;
  PDEV *pdev = AsPdev(dhpdev);
  const HTRECORD *ht = pdev->pHalftone;
  const BYTE *cell = pdlGetHalftoneCell(pdev, pdlRgbToGray(pdev, rgb & 0xFFFFFF));
  if (!ht || !cell || ht->cCellWidth == 0 || ht->cCellHeight == 0) return kHalftone;
  // The area the device announced as its dither cell: each side rounded up to 32 pixels,
  // rows of whole dwords, a set bit white (the device palette's entry 1).
  const ULONG width = (ht->cCellWidth + 31u) & ~31u, height = (ht->cCellHeight + 31u) & ~31u;
  BYTE *out = reinterpret_cast<BYTE *>(pul);
  const ULONG rowBytes = width / 8;
  for (ULONG y = 0; y < height; ++y) {
    const BYTE *cellRow = cell + static_cast<size_t>(y % ht->cCellHeight) * ht->cRowBytes;
    BYTE *row = out + static_cast<size_t>(y) * rowBytes;
    memset(row, 0, rowBytes);
    for (ULONG x = 0; x < width; ++x) {
      const ULONG cx = x % ht->cCellWidth;
      const bool ink = (cellRow[cx / 8] >> (7 - cx % 8)) & 1;
      if (!ink) row[x / 8] = static_cast<BYTE>(row[x / 8] | (0x80 >> (x % 8)));
    }
  }
  return kHalftone;
}
