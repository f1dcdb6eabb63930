// HP-GL/2 vector graphics of the PCL core: GDI paths become polylines, Bezier curves and
// polygons with the pen, fill and raster operation GDI asks for, clipped by input windows one
// per clip rectangle. The same operations fill rectangles for text and blits. Points are
// device dots (the model's HP-GL/2 set-up makes one user unit one dot, y downwards).
#pragma once

#include <windows.h>
#include <winddi.h>

#include "pdev.h"

// A 28.4 fixed-point path coordinate as device dots, rounding down also for negative values.
inline LONG pdlFixToDot(FIX v) {
  LONG q = v / 16;
  if (v % 16 != 0 && v < 0) --q;
  return q;
}

// Kinds of pdlMovePen.
constexpr LONG PEN_MOVE_ABSOLUTE = 1;
constexpr LONG PEN_MOVE_RELATIVE = 2;

// Writes a point in the encoded polyline form (each coordinate base 64, 8-bit digits).
void pdlEncodePE(PDEV *pdev, POINTL pt);
// The encoded form of one coordinate into `out` (at least 6 bytes); answers the byte count.
DWORD pdlEncodeCoordinate(BYTE *out, LONG v);
// Moves the pen: PEN_MOVE_ABSOLUTE to `pt`, "PE=<point>;" unless it is there already (or a
// move is forced); PEN_MOVE_RELATIVE by the delta `pt`, "PE<delta>;" for a nonzero delta.
void pdlMovePen(PDEV *pdev, LONG kind, POINTL pt);
// The next absolute move is sent even when the pen seems to be at its point (after output
// that moved the pen without telling, such as a label).
void pdlForcePenMove(PDEV *pdev);
// Sends a path: lines and curves when `stroke`, else in polygon mode. `offset` (may be null)
// moves every point. FALSE for a malformed path (ERROR_INVALID_PARAMETER).
BOOL pdlSendPath(PDEV *pdev, PATHOBJ *ppo, BOOL stroke, const POINTL *offset);
// The same; *drew (may be null) tells whether anything was sent (an empty path sends nothing,
// so no polygon is defined).
BOOL pdlSendPathEx(PDEV *pdev, PATHOBJ *ppo, BOOL stroke, const POINTL *offset, BOOL *drew);
// TRUE when every curve batch of the path holds whole curves (three points each), so that it
// can be sent without stopping half-way; restarts the path's enumeration.
BOOL pdlCheckPath(PATHOBJ *ppo);
// The HP-GL/2 input window ("IW"), null to clear it.
void pdlSetInputWindow(PDEV *pdev, const RECTL *rc);
void pdlSetPixelPlacement(PDEV *pdev, BOOL on);
// The raster operation (a ROP3 byte) in the current language: PCL "\e*l%dO", HP-GL/2 "MC1,%d";
// 1 stands for the printer's default operation (252, "MC0" in HP-GL/2). Sent only when it
// changes. Inside a path hook's drawing (between pdlBeginVectorObject and
// pdlEndVectorObject) the first operation set holds for the whole drawing; outside one every
// call applies.
void pdlSetRop(PDEV *pdev, ULONG rop);
// The path hooks open a drawing on entry and end it on every way out.
void pdlBeginVectorObject(PDEV *pdev);
void pdlEndVectorObject(PDEV *pdev);
// The raster operations of a GDI mix (foreground R2 code in the low byte, background in the
// next), without sending anything.
ULONG pdlMixToRop(MIX mix);
ULONG pdlMixToTextRop(MIX mix);
// The raster operation of a GDI mix, for paths and for glyph bitmaps.
void pdlSetMixRop(PDEV *pdev, MIX mix);
void pdlSetTextMixRop(PDEV *pdev, MIX mix);
// Fill type and pen screen of a brush; FALSE when its realized brush is missing.
BOOL pdlSetFillType(PDEV *pdev, BRUSHOBJ *pbo);
BOOL pdlSetPenScreen(PDEV *pdev, BRUSHOBJ *pbo, BOOL on);
// The same for a solid colour (RGB, red in the low byte).
BOOL pdlSetFillTypeColour(PDEV *pdev, ULONG colour);
BOOL pdlSetPenScreenColour(PDEV *pdev, ULONG colour);
// The colour of a drawing without a brush: black when the raster operation in force is 0,
// else white.
ULONG pdlDefaultBrushColour(PDEV *pdev);
// Outline mode (escape 15005 with mode 1 or 10) and the mix it draws with.
BOOL pdlInOutlineMode(const PDEV *pdev);
MIX pdlOutlineMix(const PDEV *pdev);
void pdlSetLineAttributes(PDEV *pdev, XFORMOBJ *pxo, const LINEATTRS *pla);
// Fills a rectangle with a brush under raster operation `rop` (a ROP3 byte): "RR" per visible
// clip rectangle in HP-GL/2, or a PCL rectangle fill outside HP-GL/2 without a clip.
BOOL pdlFillRectangle(PDEV *pdev, const RECTL *rc, BRUSHOBJ *pbo, ULONG rop, CLIPOBJ *pco);
// Fills a path moved by `offset` and edges it when `pla` is given, per clip rectangle.
BOOL pdlFillAndEdgePath(PDEV *pdev, ULONG rop, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pbo,
                        const LINEATTRS *pla, const POINTL *offset);
BOOL pdlIsUniformTransform(XFORMOBJ *pxo);
BOOL pdlRectsIntersect(const RECTL *a, const RECTL *b);
// Forgets the remembered HP-GL/2 state (every value is sent again when next used).
void pdlResetVectorState(PDEV *pdev);
// The remembered HP-GL/2 state of a device context, set to its unset values on first use
// (then the remembered raster operation is forgotten too).
struct VECTORSTATE &pdlVectorState(PDEV *pdev);
