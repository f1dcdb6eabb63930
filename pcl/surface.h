// The drawing surface of a device context: a banding bitmap in raster render mode, a device-
// managed surface in vector render mode, and the deferred-output buffers that live with it.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "pdev.h"

// Hook masks the surfaces are associated with.
constexpr FLONG SURFACE_HOOKS_RASTER = 0x2240B;        // BitBlt, StretchBlt, TextOut, CopyBits,
                                                       // StretchBltROP, GradientFill
constexpr FLONG SURFACE_HOOKS_VECTOR_CLIPPED = 0x2247B;  // the raster set, Paint, Stroke, Fill
constexpr FLONG SURFACE_HOOKS_VECTOR = 0x224FB;        // and StrokeAndFillPath
constexpr DWORD DEFER_BUFFER_SIZE = 1024;

struct BANDPLAN {
  LONG cBands;
  LONG cyBand;
};

// Rows a band height is aligned to for a halftone pattern size (1: no alignment).
LONG pdlBandCellHeight(LONG htPatternSize);
// The bands of a printable area of `cy` rows of `cbRow` bytes under `cbLimit` bytes per band,
// with the previous surface's band count (0: none yet) and the cell height.
BANDPLAN pdlPlanBands(LONG cy, unsigned long long cbRow, unsigned long long cbLimit, LONG previousBands,
                      LONG cellHeight);
// The next smaller band height after a failed bitmap (half, aligned to the cell); 0 when
// nothing smaller than one cell remains.
LONG pdlHalveBand(LONG cyBand, LONG cellHeight);

// Raster mode: the banding bitmap, halving the band on failure; sets cBands and the banded
// flag. Not yet associated with the device.
HSURF pdlCreateBandSurface(PDEV *pdev);

HSURF pdlEnableSurface(DHPDEV dhpdev);
VOID pdlDisableSurface(DHPDEV dhpdev);
