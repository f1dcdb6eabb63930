// Document and page sequencing of the PCL core: where the model's job-start, page-start,
// page-end and job-end scripts run, the page counters, the PCL cursor helpers and the reset
// of every remembered printer state. The DDI entries themselves (pdlStartDoc, pdlStartPage,
// pdlSendPage, pdlEndDoc, pdlStartBanding, pdlNextBand, pdlEscape) are declared in hooks.h.
#pragma once

#include <windows.h>

#include "pdev.h"

// Begins the page when none has begun (runs the job-start script before the first page, then
// the page-start script). FALSE after a failed write.
BOOL pdlBeginPageOutput(PDEV *pdev);
// The script points.
void pdlBeginPage(PDEV *pdev);
void pdlStartJob(PDEV *pdev);
void pdlEndPage(PDEV *pdev);
void pdlEndJob(PDEV *pdev);
// Ends the page that is in progress: page-end script, deferred output, flush, the shim's end
// of page. TRUE unless a write has failed.
BOOL pdlFinishPage(PDEV *pdev, BOOL tellShim);

// Marks every remembered printer state unset, so that its next use sends it again.
void pdlResetGraphicsState(PDEV *pdev);
// The page geometry a settings record gives at the device context's resolution.
PAGEGEOMETRY pdlPageGeometryOf(PDEV *pdev, CDEVMODE *settings);

// Cursor helpers, in device pixels.
enum : LONG { CURSOR_ABSOLUTE = 1, CURSOR_RELATIVE = 2 };
void pdlMoveCursor(PDEV *pdev, LONG kind, LONG x, LONG y);
void pdlMoveTo(PDEV *pdev, POINTL point, LONG language, BOOL absoluteAllowed);
void pdlSetPrintDirection(PDEV *pdev, LONG degrees);
void pdlSetPositionMemory(PDEV *pdev, POINTL point, LONG language);

// dwFlags of raster pages that the drawing code keeps; cleared at document start and end.
constexpr DWORD PDEV_FLAGS_RASTER_STATE = 0x400 | 0x20000 | 0x80000;
// The document name as kept in the device context: 8-bit, at most 158 characters, control
// bytes other than tab as "*".
void pdlKeepDocumentName(PDEV *pdev, const WCHAR *name);
