// Brush and hatch patterns of the PCL core (see brush.h).
#include "brush.h"

BOOL pdlDownloadBrushPattern(PDEV *, const RBRUSH *, LONG) { return FALSE; }
LONG pdlDownloadHatchPattern(PDEV *, const RBRUSH *) { return -1; }
BOOL pdlRealizeBrushPattern(PDEV *, const RBRUSH *, LONG) { return FALSE; }
ULONG pdlGetBrushPixel(const RBRUSH *, LONG, LONG, BOOL) { return 0; }
void pdlFillRectanglePcl(PDEV *, const RECTL *, ULONG) {}
void pdlResetBrushPatterns(PDEV *) {}
