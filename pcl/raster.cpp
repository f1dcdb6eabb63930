// Raster output of the PCL core (see raster.h): block detection, the two block writers and
// the band steps of a raster page.
#include "raster.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "channel.h"
#include "colour.h"
#include "compress.h"
#include "model_access.h"
#include "pool.h"
#include "record_stream.h"
#include "sequencing.h"

namespace {

// The model flag that ends raster graphics with "\e*rB" (keeping the compression method)
// instead of "\e*rC".
constexpr DWORD MODEL_FLAG_END_RASTER_B = 0x200;
// Drawing state bits of a raster page that each band clears.
constexpr DWORD kBandStateBits = 0x20000 | 0x80000;
constexpr DWORD kRopRasterBand = 252;

bool Ok(LONG written) { return written != 0; }

// Room for a row's transfer command ("\e*b#m#W") in front of its data.
constexpr size_t kRowCommandRoom = 32;

const BYTE *RowAt(const BYTE *first, LONG lDelta, LONG i) {
  return first + static_cast<ptrdiff_t>(lDelta) * i;
}

// The mask of the pixels of the last byte of a row of `cxPixels` pixels in `cbRow` bytes.
BYTE LastByteMask(DWORD cbRow, LONG cxPixels) {
  const long long pad = static_cast<long long>(cbRow) * 8 - cxPixels;
  if (pad <= 0) return 0xFF;
  if (pad >= 8) return 0;
  return static_cast<BYTE>(0xFF << pad);
}

// Row i of a block in printer polarity, with the pixels outside the image (leading bits,
// pad bits after the last pixel) white.
void PrepareRow(const RASTERBLOCK *b, LONG i, BYTE *out) {
  const BYTE *src = RowAt(b->pFirst, b->lDelta, i);
  if (b->fPrinterPolarity) {
    memcpy(out, src, b->cbRow);
  } else {
    DWORD k = 0;
#if defined(__SSE2__)
    const __m128i ones = _mm_set1_epi8(-1);
    for (; k + 16 <= b->cbRow; k += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + k));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(out + k), _mm_xor_si128(v, ones));
    }
#endif
    for (; k + 8 <= b->cbRow; k += 8) {
      uint64_t w;
      memcpy(&w, src + k, 8);
      w = ~w;
      memcpy(out + k, &w, 8);
    }
    for (; k < b->cbRow; ++k) out[k] = static_cast<BYTE>(~src[k]);
  }
  out[0] &= b->bFirstByteMask;
  out[b->cbRow - 1] &= LastByteMask(b->cbRow, b->cxPixels);
}

bool BeginRaster(PDEV *pdev, const RASTERBLOCK *b) {
  // Raster data follows the print direction: place it in the unrotated page.
  pdlSetPrintDirection(pdev, 0);
  if (!Ok(pdlWriteFormat(pdev, LANG_PCL, "\x1b*r%dS", b->cxPixels))) return false;
  pdlMoveCursor(pdev, CURSOR_ABSOLUTE, b->x, b->y);
  return Ok(pdlWriteFormat(pdev, LANG_PCL, "\x1b*r1A"));
}

bool EndRaster(PDEV *pdev) {
  const char *end = (pdev->dwModelFlags & MODEL_FLAG_END_RASTER_B) ? "\x1b*rB" : "\x1b*rC";
  // Raster graphics leave the cursor below the image: the remembered point no longer holds.
  pdev->chan.fCursorSet = 0;
  return Ok(pdlOutputString(pdev, LANG_PCL, end));
}

bool WriteData(PDEV *pdev, const BYTE *data, DWORD size) {
  return size == 0 || Ok(pdlOutput(pdev, LANG_PCL, data, size));
}

bool WriteBlock(PDEV *pdev, const RASTERBLOCK *b) {
  const LONG method = pdlGetMaxCompression(pdev->head.pMCB);
  if (method == RASTER_METHOD_ADAPTIVE && pdlAdaptiveWorkSize(b->cbRow) != 0) return pdlSendAdaptive(pdev, b) != FALSE;
  // Rows too wide for one adaptive transfer still go, as delta-row rows.
  return pdlSendRasterRows(pdev, b, method == RASTER_METHOD_ADAPTIVE ? RASTER_METHOD_DELTAROW : method) != FALSE;
}

// Bytes from the row start up to the last byte with ink (0 for a blank row). Blank stretches
// are passed eight bytes at a time: most rows of a page are blank or end blank.
DWORD InkExtent(const BYTE *row, DWORD cbRow, LONG cxPixels, BYTE firstMask, BOOL printerPolarity) {
  if (cbRow == 0) return 0;
  const BYTE lastMask = LastByteMask(cbRow, cxPixels);
  const BYTE flip = printerPolarity ? 0x00 : 0xFF;
  auto ink = [&](DWORD k) {
    BYTE v = static_cast<BYTE>(row[k] ^ flip);
    if (k == 0) v &= firstMask;
    if (k == cbRow - 1) v &= lastMask;
    return v;
  };
  if (ink(cbRow - 1)) return cbRow;
  DWORD k = cbRow - 1;  // bytes [0, k) are left
  const uint64_t blank = printerPolarity ? 0 : ~uint64_t(0);
#if defined(__SSE2__)
  const __m128i white = _mm_set1_epi8(static_cast<char>(printerPolarity ? 0x00 : 0xFF));
  while (k >= 17) {  // sixteen bytes, none of them the first
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + k - 16));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, white)) != 0xFFFF) break;
    k -= 16;
  }
#endif
  while (k >= 9) {  // eight bytes, none of them the first
    uint64_t w;
    memcpy(&w, row + k - 8, 8);
    if (w != blank) break;
    k -= 8;
  }
  for (; k > 0; --k)
    if (ink(k - 1)) return k;
  return 0;
}

}  // namespace

BYTE pdlLeadingBitsMask(LONG leadingBits) {
  if (leadingBits <= 0) return 0xFF;
  if (leadingBits > 7) return 0;
  return static_cast<BYTE>(0xFF >> leadingBits);
}

BOOL pdlSendRasterRows(PDEV *pdev, const RASTERBLOCK *b, LONG maxMethod) {
  if (!pdev || !b || !b->pFirst || b->cbRow == 0 || b->cRows <= 0) return TRUE;
  const bool deltaAllowed = maxMethod == RASTER_METHOD_DELTAROW || maxMethod == RASTER_METHOD_ADAPTIVE;
  // Current row, seed row and the delta-row result, each after room for the row's transfer
  // command, so that command and data go out in one write.
  const size_t area = kRowCommandRoom + static_cast<size_t>(b->cbRow);
  BYTE *work = static_cast<BYTE *>(pdlPoolAlloc(pdev->pPool, 3 * area));
  if (!work) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  BYTE *row = work + kRowCommandRoom, *seed = row + area, *delta = seed + area;
  bool ok = BeginRaster(pdev, b);
  LONG previous = -1;  // the first row of a block always names its method
  for (LONG i = 0; ok && i < b->cRows; ++i) {
    PrepareRow(b, i, row);
    LONG method = RASTER_METHOD_NONE;
    BYTE *data = row;
    DWORD size = b->cbRow;
    if (deltaAllowed && i > 0) {
      const DWORD n = pdlDeltaRow(seed, row, delta, b->cbRow, 0xFF);
      if (n != PCL_NOT_ENCODED) {
        method = RASTER_METHOD_DELTAROW;
        data = delta;
        size = n;
      }
    }
    char command[kRowCommandRoom];
    const DWORD c = method == previous ? pdlFormat(command, sizeof command, "\x1b*b%dW", size)
                                       : pdlFormat(command, sizeof command, "\x1b*b%dm%dW", method, size);
    memcpy(data - c, command, c);
    ok = Ok(pdlOutput(pdev, LANG_PCL, data - c, c + size));
    previous = method;
    BYTE *t = seed;
    seed = row;
    row = t;
  }
  ok = ok && EndRaster(pdev);
  pdlPoolFree(pdev->pPool, work);
  return ok ? TRUE : FALSE;
}

BOOL pdlSendAdaptive(PDEV *pdev, const RASTERBLOCK *b) {
  if (!pdev || !b || !b->pFirst || b->cbRow == 0 || b->cRows <= 0) return TRUE;
  const size_t workSize = pdlAdaptiveWorkSize(b->cbRow);
  if (!workSize) return pdlSendRasterRows(pdev, b, RASTER_METHOD_DELTAROW);
  BYTE *work = static_cast<BYTE *>(pdlPoolAlloc(pdev->pPool, workSize + b->cbRow));
  if (!work) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  BYTE *row = work + workSize;
  ADAPTIVEBLOCK block;
  pdlAdaptiveBegin(&block, work, b->cbRow);
  bool ok = BeginRaster(pdev, b) && Ok(pdlWriteFormat(pdev, LANG_PCL, "\x1b*b5M"));
  auto flush = [&]() {
    pdlAdaptiveFinish(&block);
    ok = ok && Ok(pdlWriteFormat(pdev, LANG_PCL, "\x1b*b%dW", block.cbBlock)) &&
         WriteData(pdev, block.pBlock, block.cbBlock);
  };
  // Rows already in printer polarity with every pixel counting go from the image as they are.
  const bool direct = b->fPrinterPolarity && b->bFirstByteMask == 0xFF && LastByteMask(b->cbRow, b->cxPixels) == 0xFF;
  for (LONG i = 0; ok && i < b->cRows; ++i) {
    const BYTE *r = row;
    if (direct) r = RowAt(b->pFirst, b->lDelta, i);
    else PrepareRow(b, i, row);
    if (!pdlAdaptiveAddRow(&block, r)) {
      flush();
      pdlAdaptiveNextBlock(&block);
      // An empty block always takes one row (pdlAdaptiveWorkSize checked it).
      pdlAdaptiveAddRow(&block, r);
    }
  }
  if (ok) flush();
  ok = ok && EndRaster(pdev);
  pdlPoolFree(pdev->pPool, work);
  return ok ? TRUE : FALSE;
}

BOOL pdlSendBand(PDEV *pdev, const BYTE *rows, LONG cx, LONG lDelta, LONG cy, LONG x, LONG y, BOOL oneBlock,
                 LONG leadingBits, ULONG colour, BOOL printerPolarity) {
  if (!pdev) return FALSE;
  if (cx <= 0 || cy <= 0) return TRUE;
  if (!rows) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD cbFull = static_cast<DWORD>((static_cast<unsigned long long>(cx) + 7) / 8);
  const BYTE firstMask = pdlLeadingBitsMask(leadingBits);
  bool selected = false;
  auto send = [&](const BYTE *first, LONG count, DWORD extent, LONG yBlock) {
    if (!selected) {
      pdlSelectColourPattern(pdev, colour);
      selected = true;
    }
    RASTERBLOCK b{};
    b.pFirst = first;
    b.lDelta = lDelta;
    b.cRows = count;
    b.cbRow = extent;
    const long long px = static_cast<long long>(extent) * 8;
    b.cxPixels = px < cx ? static_cast<LONG>(px) : cx;
    b.x = x;
    b.y = yBlock;
    b.bFirstByteMask = firstMask;
    b.fPrinterPolarity = printerPolarity;
    return WriteBlock(pdev, &b);
  };
  bool ok = true;
  if (oneBlock) {
    ok = send(rows, cy, cbFull, y);
  } else {
    // Rows without ink end a block; a block is as wide as the widest ink extent in it.
    LONG start = -1;
    DWORD extent = 0;
    for (LONG i = 0; ok && i <= cy; ++i) {
      const DWORD e = i < cy ? InkExtent(RowAt(rows, lDelta, i), cbFull, cx, firstMask, printerPolarity) : 0;
      if (e) {
        if (start < 0) start = i;
        if (e > extent) extent = e;
      } else if (start >= 0) {
        ok = send(RowAt(rows, lDelta, start), i - start, extent, y + start);
        start = -1;
        extent = 0;
      }
    }
  }
  return ok ? TRUE : FALSE;
}

BYTE *pdlShiftRows(PDEV *pdev, const BYTE *first, LONG lDelta, DWORD cbRow, LONG cRows, LONG shift, LONG kind,
                   BYTE fill) {
  if (!pdev || !first || cbRow == 0 || cRows <= 0) return nullptr;
  if (kind == 4) shift = 4;
  else if (kind != 1 || shift < 1 || shift > 7) return nullptr;
  const unsigned long long total = static_cast<unsigned long long>(cbRow) * static_cast<unsigned long long>(cRows);
  if (total > 0x7FFFFFFF) return nullptr;
  BYTE *copy = static_cast<BYTE *>(pdlPoolAlloc(pdev->pPool, static_cast<size_t>(total)));
  if (!copy) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  for (LONG r = 0; r < cRows; ++r) {
    const BYTE *src = RowAt(first, lDelta, r);
    BYTE *dst = copy + static_cast<size_t>(cbRow) * r;
    for (DWORD k = 0; k < cbRow; ++k) {
      const BYTE next = k + 1 < cbRow ? src[k + 1] : fill;
      dst[k] = static_cast<BYTE>((src[k] << shift) | (next >> (8 - shift)));
    }
  }
  return copy;
}

BOOL pdlSendSurfaceBand(PDEV *pdev, SURFOBJ *pso) {
  if (!pdev || !pso) return FALSE;
  pdlLeaveDeferral(pdev);
  const LONG top = pdev->defer.lBandTop;
  if (top == 0 && pdev->chan.adwRemembered[REMEMBERED_ROP] != kRopRasterBand) {
    pdlWriteFormat(pdev, LANG_PCL, "\x1b*l%dO", kRopRasterBand);
    pdev->chan.adwRemembered[REMEMBERED_ROP] = kRopRasterBand;
  }
  LONG rows = pso->sizlBitmap.cy;
  const LONG left = pdev->rcPage.cyPrintable - top;
  if (rows > left) rows = left;
  if (rows <= 0 || pso->iBitmapFormat != BMF_1BPP || !pso->pvScan0) {
    return (pdev->dwFlags & PDEV_FLAG_WRITEFAILED) ? FALSE : TRUE;
  }
  MCB *mcb = pdev->head.pMCB;
  // The model may take the band itself; on this side of the driver it never does.
  if (mcb && mcb->pfnOutputBitmap &&
      mcb->pfnOutputBitmap(0, top, pso->sizlBitmap.cx, rows, pso->lDelta, 1, 0, 0, 0, 0, 0, 0) != 0)
    return TRUE;
  const BOOL ok = pdlSendBand(pdev, static_cast<const BYTE *>(pso->pvScan0), pso->sizlBitmap.cx, pso->lDelta, rows,
                              0, top, FALSE, 0, 0x000000, FALSE);
  return (ok && !(pdev->dwFlags & PDEV_FLAG_WRITEFAILED)) ? TRUE : FALSE;
}

BOOL pdlRasterNextBand(PDEV *pdev, SURFOBJ *pso, POINTL *pptl) {
  if (!pdev || !pso || !pptl) return FALSE;
  BOOL ok = pdlSendSurfaceBand(pdev, pso);
  const LONG height = pso->sizlBitmap.cy > 0 ? pso->sizlBitmap.cy : pdev->rcPage.cyPrintable;
  pdev->defer.lBandTop += height;
  pdev->dwFlags &= ~kBandStateBits;
  if (ok && pdev->defer.lBandTop < pdev->rcPage.cyPrintable) {
    if (pso->pvBits && pso->cjBits) memset(pso->pvBits, 0xFF, pso->cjBits);
    pdlEnterDeferral(pdev);
    pptl->x = 0;
    pptl->y = pdev->defer.lBandTop;
    return TRUE;
  }
  // The last band: what was deferred during the page follows the raster, then the page ends.
  pptl->x = -1;
  pptl->y = -1;
  if (!Ok(pdlFlushDeferred(pdev))) ok = FALSE;
  pdev->dwFlags &= ~(PDEV_FLAG_DEFERRING | PDEV_FLAG_RASTERPAGE);
  pdlEndPage(pdev);
  pdev->dwFlags &= ~PDEV_FLAG_PAGEBEGUN;
  pdlOutputFlush(pdev);
  if (pdev->dwFlags & PDEV_FLAG_WRITEFAILED) ok = FALSE;
  if (!pdlShimEndPage(pdev)) ok = FALSE;
  pdev->defer.lBandTop = 0;
  if (!ok) pdlReportWriteFailure(pdev);
  return ok;
}
