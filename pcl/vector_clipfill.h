// The clipped polygon fill of the HP-GL/2 vector graphics: instead of filling a polygon once per
// clip rectangle inside an input window, the path is flattened into a point list, clipped
// against the clip rectangles here (Sutherland-Hodgman, one stage per rectangle edge) and sent
// once in polygon mode, so the printer fills exactly the visible part. Pieces cut by vertically
// neighbouring rectangles are joined again along their common border so no seam shows.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "pdev.h"
#include "vector_clip.h"
#include "vector_stream.h"

// Words of the point list (in the device context's polygon buffer, after its header): a
// subpath starts with POINTLIST_SUBPATH and its first point, points are (x, y) pairs of dots,
// POINTLIST_END ends the list. Coordinates are kept clear of the marker values.
constexpr LONG POINTLIST_SUBPATH = static_cast<LONG>(0x80000000u);
constexpr LONG POINTLIST_END = static_cast<LONG>(0x80000002u);
// Points are kept within this distance of the origin, so that no x is taken for a marker and
// the crossing arithmetic has room.
constexpr LONG POINTLIST_LIMIT = 0x3FFFFFFF;

// The header of the polygon buffer: the last point stored and the bounding box of the list.
struct POINTLISTHEAD {
  LONG xLast, yLast;
  LONG xMin, yMin, xMax, yMax;
};

// Direct output splits a polygon into subpolygons of at most this many points.
constexpr DWORD CLIPFILL_RUN_POINTS = 1300;
// Merged clip rectangles: the window of candidates, and the batch handed to the clipper.
constexpr ULONG CLIPFILL_WINDOW = 10;
constexpr ULONG CLIPFILL_BATCH = 32;

// Edge kinds of the join store: polygon edges count from 1; these mark clip border edges.
enum : LONG {
  EDGE_LEFT = 0,
  EDGE_TOP = -1,
  EDGE_RIGHT = -2,
  EDGE_BOTTOM = -3,
};

// One edge record of the join store; `next` is a record index, -1 ends a list.
struct JOINEDGE {
  LONG next;
  LONG kind;
  LONG xStart, yStart, xEnd, yEnd;
};
static_assert(sizeof(JOINEDGE) == 24, "an edge record is six words");

constexpr LONG JOIN_RECORDS = 2799;
constexpr LONG JOIN_NONE = -1;

struct JOINRING {
  LONG iFirst, iLast;  // record indices, JOIN_NONE when empty
  LONG cEdges;
  LONG lBottom;        // bottom of the rectangle the ring belongs to
  LONG fBroken;        // part of it was sent already: it is no closed ring any more
};

struct CLIPFILL;

// The join store: one fixed block from the pool. The ring `iCurrent` collects the piece being
// clipped, the other one keeps the piece of the previous subpath or rectangle.
struct JOINSTORE {
  CLIPFILL *pcf;
  LONG iFree;
  LONG iCurrent;
  JOINRING ring[2];
  JOINEDGE aEdge[JOIN_RECORDS];
};

// One stage of the clipper: the first and last point it has passed on.
struct CLIPSTAGE {
  LONG fSeen;
  POINTL ptFirst, ptLast;
};

constexpr int CLIP_STAGES = 5;  // left, top, right, bottom, output

// A clipped fill in progress: where its output goes and what has been sent.
struct CLIPFILL {
  PDEV *pdev;
  HPGLBUF *buf;
  PFN_VECTORPASS prepare;  // state commands, run once before the first byte of the polygon
  void *prepareContext;
  LONG fPrepareFailed;
  LONG fStarted;           // polygon mode entered (a subpolygon was started)
  RECTL rcClip;
  LONG fClip;              // stages 0 to 3 apply (else every segment goes to the output)
  JOINSTORE *store;        // null: direct output
  CLIPSTAGE stage[CLIP_STAGES];
  LONG iEdge;              // running polygon edge number
  LONG fRunOpen;           // direct output: a "PE" run is open
  DWORD cRunPoints;
  POINTL ptPen;
};

// Point list of the device context (grown in steps of 1024 bytes). FALSE when it cannot grow
// or the buffer is missing; pdlBuildPointList also fails (ERROR_INVALID_PARAMETER) for a path
// with curves.
BOOL pdlResetPointList(PDEV *pdev);
BOOL pdlAddPoint(PDEV *pdev, LONG x, LONG y);
BOOL pdlAddSubpathStart(PDEV *pdev, LONG x, LONG y);
BOOL pdlEndPointList(PDEV *pdev);
BOOL pdlBuildPointList(PDEV *pdev, PATHOBJ *ppo, const POINTL *offset);
// The words of the list (after the header) and their count; the header itself.
const LONG *pdlPointListWords(const PDEV *pdev, DWORD *count);
const POINTLISTHEAD *pdlPointListHead(const PDEV *pdev);

// Up to `maximum` merged clip rectangles from the 1-based index `first` on; answers the number
// written to `out`.
ULONG pdlGetMergedClipRects(CLIPOBJ *pco, ULONG first, ULONG maximum, RECTL *out);

// Clips the polygon of the point list from word `position` on against `rc` (null: no clipping)
// and sends it, directly or through `store`; answers the position after the end marker.
DWORD pdlClipPolygon(CLIPFILL *cf, const RECTL *rc, JOINSTORE *store, DWORD position);
// Stage `d` of the clipper takes the segment p -> q of edge kind `kind`.
void pdlClipSegment(CLIPFILL *cf, int d, LONG kind, POINTL p, POINTL q);
// At the end of a subpath: every stage after `d` is closed back to its first point.
void pdlCloseStages(CLIPFILL *cf, int d);
// The output bytes of a subpolygon start (";PM1" after the first, the move, "PM" for the
// first, "PE"); FALSE when the state commands before the polygon failed.
BOOL pdlStartSubpolygon(CLIPFILL *cf, POINTL start);
void pdlSendDelta(CLIPFILL *cf, POINTL to, POINTL from);

// The join store.
JOINSTORE *pdlInitJoinStore(CLIPFILL *cf);
void pdlFreeJoinStore(JOINSTORE *js);
void pdlAddJoinEdge(JOINSTORE *js, LONG kind, POINTL p, POINTL q);
void pdlJoinRings(JOINSTORE *js);
void pdlJoinRectangles(JOINSTORE *js, const RECTL *rc);
void pdlSendRing(JOINSTORE *js, int ring);
void pdlFlushRing(JOINSTORE *js);

// The clipped fill: point list, clipping, output, then ";PM2FP1" (winding) or ";PM2FP".
// FALSE (nothing sent) for a path with curves or a failed allocation, so the caller fills
// the ordinary way; `prepare` (may be null) sends the state commands before the polygon.
BOOL pdlFillPolygonClipped(PDEV *pdev, PATHOBJ *ppo, CLIPOBJ *pco, BOOL winding, const POINTL *offset);
BOOL pdlFillPolygonClippedEx(PDEV *pdev, PATHOBJ *ppo, CLIPOBJ *pco, BOOL winding, const POINTL *offset,
                             PFN_VECTORPASS prepare, void *prepareContext);
// TRUE when the device context is set up for the clipped fill (the model asks for it and the
// polygon buffer exists).
BOOL pdlClippedFillEnabled(const PDEV *pdev);
