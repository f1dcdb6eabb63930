// The outlines of GDI's shapes in 28.4 device coordinates: rectangles (right and bottom
// edges one pixel in, as GDI draws them with a pen), rounded rectangles, ellipses and
// elliptic arcs, pies and chords from the bounding box and the two radial points, in the
// DC's arc direction. Curves are cubic Béziers (quarter ellipses at most), exact images of
// the logical curves under any world transform.
#pragma once

#include <windows.h>

#include "gdi32/dc_state.h"
#include "raster/path.h"

namespace plat::gdi {

enum class ArcKind { Arc, Pie, Chord };

raster::Path rectangle_path(const Dc &dc, const RECT &r);
raster::Path ellipse_path(const Dc &dc, const RECT &r);
raster::Path round_rect_path(const Dc &dc, const RECT &r, int w, int h);
// `end` receives the arc's end point (ArcTo moves there).
raster::Path arc_path(const Dc &dc, const RECT &r, POINT start, POINT end_radial, ArcKind kind,
                      raster::PointFix *end = nullptr);

}  // namespace plat::gdi
