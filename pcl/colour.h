// Colour of the PCL core: the printers print black only, so every colour becomes a darkness
// level, every level a halftone cell of the model, and every cell a PCL user-defined pattern
// that is downloaded once per job and selected when the colour is used. Also the PCL
// foreground colour.
#pragma once

#include <windows.h>

#include "pdev.h"

// Pattern numbers that need no download.
constexpr LONG PATTERN_SOLID_BLACK = 0;
constexpr LONG PATTERN_SOLID_WHITE = 255;

// Darkness 0 (white) to 255 (black) of an RGB colour (red in the low byte), weighted by the
// device context's gray weights.
LONG pdlRgbToGray(const PDEV *pdev, ULONG colour);
// The bitmap (cell bytes of the halftone record, a set bit is ink) of the cell a darkness
// level takes; nullptr without a halftone record.
const BYTE *pdlGetHalftoneCell(const PDEV *pdev, LONG darkness);
// The pattern number of a darkness level: 0 solid black, 255 solid white, otherwise its cell
// number, downloaded first when this job has not had it yet.
LONG pdlDownloadHalftonePattern(PDEV *pdev, LONG darkness);
// Makes the pattern of a colour the current PCL pattern (sent only when it changes).
void pdlSelectColourPattern(PDEV *pdev, ULONG colour);
// The PCL foreground colour (sent only when it changes while PCL is current).
void pdlSetForegroundColour(PDEV *pdev, ULONG colour);
