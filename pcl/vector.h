// HP-GL/2 vector graphics of the PCL core: GDI paths become polylines, Bezier curves and
// polygons with the pen, fill and raster operation GDI asks for, clipped by input windows one
// per clip rectangle. The same operations fill rectangles for text and blits. Points are
// device dots (the model's HP-GL/2 set-up makes one user unit one dot, y downwards).
#pragma once

#include <windows.h>
#include <winddi.h>

#include "pdev.h"

// Kinds of pdlMovePen.
constexpr LONG PEN_MOVE_ABSOLUTE = 1;
constexpr LONG PEN_MOVE_RELATIVE = 2;

// Writes a point in the encoded polyline form (each coordinate base 64, 8-bit digits).
void pdlEncodePE(PDEV *pdev, POINTL pt);
// Moves the pen: absolute "PE=<point>;" unless it is there already (or a move is forced),
// relative "PE<delta>;" for a nonzero delta.
void pdlMovePen(PDEV *pdev, LONG kind, POINTL pt);
// Sends a path: lines and curves when `stroke`, else in polygon mode. `offset` (may be null)
// moves every point. FALSE for a malformed path (ERROR_INVALID_PARAMETER).
BOOL pdlSendPath(PDEV *pdev, PATHOBJ *ppo, BOOL stroke, const POINTL *offset);
// The HP-GL/2 input window ("IW"), null to clear it.
void pdlSetInputWindow(PDEV *pdev, const RECTL *rc);
void pdlSetPixelPlacement(PDEV *pdev, BOOL on);
// The raster operation (a ROP3 byte) in the current language: PCL "\e*l%dO", HP-GL/2 "MC1,%d".
void pdlSetRop(PDEV *pdev, ULONG rop);
// The raster operation of a GDI mix, for paths and for glyph bitmaps.
void pdlSetMixRop(PDEV *pdev, MIX mix);
void pdlSetTextMixRop(PDEV *pdev, MIX mix);
// Fill type and pen screen of a brush; FALSE when its realized brush is missing.
BOOL pdlSetFillType(PDEV *pdev, BRUSHOBJ *pbo);
BOOL pdlSetPenScreen(PDEV *pdev, BRUSHOBJ *pbo, BOOL on);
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
