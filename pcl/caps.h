// What the PCL core tells GDI about the device: GDIINFO (resolution, page size and offsets,
// colours, text caps, aspect, style steps, halftone information) and DEVINFO (graphics caps,
// default fonts, dither format, default palette).
#pragma once

#include <windows.h>
#include <winddi.h>

#include "pdev.h"

// The GDIINFO of the device context.
void pdlFillGdiInfo(PDEV *pdev, GDIINFO *gi);
// Fills it and copies as much as the caller's buffer holds (at most sizeof(GDIINFO)).
BOOL pdlBuildGdiInfo(PDEV *pdev, ULONG cjCaps, ULONG *pdevcaps);
// Fills the DEVINFO, creating the device palette (which becomes the PDEV's hpal, replacing
// a previous one), and copies as much as the caller's buffer holds. FALSE when the palette
// cannot be made.
BOOL pdlBuildDevInfo(PDEV *pdev, ULONG cjDevInfo, DEVINFO *pdi);

// The graphics caps of a colour class and render mode (without the no-journaling bit).
FLONG pdlGraphicsCaps(LONG printerClass, LONG renderMode, LONG clippedPolygonFill);
// True when the device takes no EMF spooling (DEVINFO gets GCAPS_DONTJOURNAL).
bool pdlNoJournaling(PDEV *pdev);
