// Blits and images of the PCL core. In raster render mode the engine draws them into the band
// bitmap; in vector render mode one-bit images go out as PCL raster graphics, everything else
// is reduced to one bit by the engine first, and fills without a source become rectangle
// fills.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "pdev.h"

// Forgets the image state remembered on the printer (a page begins in transparent mode).
void pdlResetBlitState(PDEV *pdev);
