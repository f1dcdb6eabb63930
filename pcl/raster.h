// Raster output of the PCL core: one-bit images and the bands of a raster page sent as PCL
// raster graphics, blocks of ink rows placed with the cursor and encoded with the strongest
// compression the model allows (adaptive, or rows of delta row / unencoded). The encoders
// themselves are compress.h.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "pdev.h"

// Compression methods of the PCL raster transfer.
enum : LONG { RASTER_METHOD_NONE = 0, RASTER_METHOD_PACKBITS = 2, RASTER_METHOD_DELTAROW = 3, RASTER_METHOD_ADAPTIVE = 5 };

// One block of rows as the writers take it. Rows are `cbRow` bytes from `pFirst`, `lDelta`
// apart (negative for bottom-up images); `cxPixels` is the raster width, at most cbRow * 8.
struct RASTERBLOCK {
  const BYTE *pFirst;
  LONG lDelta;
  LONG cRows;
  DWORD cbRow;
  LONG cxPixels;
  LONG x, y;                // device position of the block's top-left pixel
  BYTE bFirstByteMask;      // the first byte of every row counts only under this mask
  BOOL fPrinterPolarity;    // rows already have 1 for ink (else 1 is white and they are inverted)
};

// The mask that keeps the last 8 - d bits of a first byte (0 for d above 7, 0xFF for d <= 0).
BYTE pdlLeadingBitsMask(LONG leadingBits);

// Sends an image whose top-left pixel goes to device position (x, y). `cx` counts pixels from
// the first byte's first bit (the leading bits included); rows are `lDelta` bytes apart.
// Unless `oneBlock`, blank rows are left out and each block of ink rows goes with its own
// position and width. `colour` is the colour of the ink (its pattern becomes current). FALSE
// when memory runs out or a write fails.
BOOL pdlSendBand(PDEV *pdev, const BYTE *rows, LONG cx, LONG lDelta, LONG cy, LONG x, LONG y, BOOL oneBlock,
                 LONG leadingBits, ULONG colour, BOOL printerPolarity);

// The writers of one block: rows unencoded or as delta row (`maxMethod` 3 allows delta row),
// and adaptive compression.
BOOL pdlSendRasterRows(PDEV *pdev, const RASTERBLOCK *block, LONG maxMethod);
BOOL pdlSendAdaptive(PDEV *pdev, const RASTERBLOCK *block);

// A copy, from the pool, of `cRows` rows of `cbRow` bytes starting at `first` (`lDelta` apart),
// each shifted left by `shift` bits (kind 1, one bit per pixel, shift 1 to 7) or by one
// nibble (kind 4, four bits per pixel); the bits shifted in after the last byte are taken
// from `fill`. The copy's rows are cbRow bytes apart, top-down. nullptr for a bad argument or
// when memory runs out.
BYTE *pdlShiftRows(PDEV *pdev, const BYTE *first, LONG lDelta, DWORD cbRow, LONG cRows, LONG shift, LONG kind,
                   BYTE fill);

// The band steps of a raster page: leaves deferral, sets the logical operation for the first
// band of a page and sends the band bitmap `pso` at the band top (clipped to the printable
// length). FALSE when a write fails.
BOOL pdlSendSurfaceBand(PDEV *pdev, SURFOBJ *pso);
// DrvNextBand of a raster page: sends the band, then either returns the next band's origin
// (bitmap filled with white, deferral resumed) or ends the page and returns (-1, -1).
BOOL pdlRasterNextBand(PDEV *pdev, SURFOBJ *pso, POINTL *pptl);
