// HP-GL/2 labels of text output: device fonts selected with "SD" (from the font's HP-GL/2
// template or parsed from its PCL selection string), the label direction "DI" and size
// "SI" from the font transform, and runs written as "LB" labels per clip rectangle with input
// windows, the pen moved to each run and end-of-text bytes carried by alternating terminators.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "text.h"

// Selects a device font for labels (only when it is not current), then the direction and the
// character size.
BOOL pdlSelectDeviceFontHPGL(PDEV *pdev, TEXTRECORD *tr);
// The label direction from the transform ("DI%d,%d" when it changed) and, with the
// character-size flag, "SI".
void pdlSetLabelDirection(PDEV *pdev, TEXTRECORD *tr, BOOL withSize);
// The advance of a device-font glyph in label mode, device pixels along the baseline.
double pdlLabelDeviceAdvance(PDEV *pdev, const TEXTRECORD *tr, HGLYPH g);
// Writes the pending label run of n bytes: one label per clip rectangle that meets the string
// (vertically adjacent rectangles of equal width merged), or one without a window.
void pdlFlushLabelRun(PDEV *pdev, LONG n);
// Writes one label: the input window (or none), the pen move, "LB" with the bytes and the
// terminator, "TD1"/"DT" alternation around end-of-text bytes.
void pdlWriteLabel(PDEV *pdev, const RECTL *window, const BYTE *bytes, LONG n);
// The end of a string in label mode: "SB;" and, after "SI", "SI;".
void pdlEndLabelText(PDEV *pdev, TEXTRECORD *tr);
// Sends the PCL selection of a device font (when it is not the current PCL font).
void pdlSelectDeviceFontPCL(PDEV *pdev, TEXTRECORD *tr);
