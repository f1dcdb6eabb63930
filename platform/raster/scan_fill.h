// Scan conversion of polygons and paths in 28.4 device coordinates into pixel spans, with
// the alternate and winding fill modes, optionally clipped to a region; and regions made
// from integer polygons (CreatePolygonRgn, CreatePolyPolygonRgn, PathToRegion).
//
// Pixel inclusion: device pixels sit on the integer grid points (the DDI's grid-intersection
// model; pixel (x, y) is the point (x << 4, y << 4) in 28.4). A pixel is filled when that
// point is inside the shape; a point exactly on the boundary is inside when it lies on a
// left edge or a top edge and outside on a right or bottom edge (the top-left rule GDI uses
// for rectangles and fills). So the integer rectangle (0,0)-(5,5) fills 25 pixels, and two
// shapes sharing an edge never both paint a pixel of it.
#pragma once

#include <vector>

#include "raster/path.h"
#include "raster/region.h"
#include "raster/types.h"

namespace plat::raster {

using Polygon = std::vector<PointFix>;

// Spans of the polygons' interior, sorted by row then x, disjoint. Each polygon is closed
// implicitly. Rows are limited to the clip's bounds when a clip is given.
SpanList fill_polygons(const std::vector<Polygon> &polys, FillMode mode, const Region *clip = nullptr);
SpanList fill_path(const Path &path, FillMode mode, const Region *clip = nullptr,
                   Fix flatness = kDefaultFlatness);

// A region from polygons with integer vertices.
Region polygon_region(const std::vector<std::vector<Point>> &polys, FillMode mode);
// A region from a path (PathToRegion, SelectClipPath).
Region path_region(const Path &path, FillMode mode, Fix flatness = kDefaultFlatness);

}  // namespace plat::raster
