// Cosmetic lines: one pixel wide, pixels chosen by the grid-intersection (diamond) rule the
// DDI documents for cosmetic lines, the last pixel of each segment left out as LineTo
// does, optionally styled with a dash pattern whose state runs on across segments.
//
// Pixel choice (pixels on integer grid points, 28.4 input): a line with |dx| >= |dy| lights
// one pixel per column, from the column of the start point up to but not including the
// column of the end point; in each column the pixel nearest the line, the upper one when
// the line passes exactly halfway. Steeper lines light one pixel per row likewise, the left
// one on a tie. Column and row of an end point are its coordinate rounded to the nearest
// integer, halves towards minus infinity. With integer end points this is Bresenham's line
// without its final pixel, so a polyline paints every joint once.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "raster/path.h"
#include "raster/region.h"
#include "raster/types.h"

namespace plat::raster {

struct LineStyle {
  LineStyle() = default;
  LineStyle(std::vector<uint32_t> d, bool gap = false, std::vector<uint32_t> dy = {})
      : dashes(std::move(d)), start_gap(gap), dashes_y(std::move(dy)) {}

  // Dash lengths in pixels, on first (off first with start_gap); empty means solid.
  std::vector<uint32_t> dashes;
  bool start_gap = false;  // LA_STARTGAP
  // The same pattern in pixels along y-major segments, for devices whose style step differs
  // between the axes; empty: y-major segments use `dashes` too.
  std::vector<uint32_t> dashes_y;
};

// Position within the dash pattern; keep it between segments of one stroke. In pixels when
// both directions share one pattern length; otherwise in ticks chosen so that one repeat of
// either pattern is the same number of ticks, so the phase carries over exactly from an
// x-major segment to a y-major one.
struct StyleState {
  uint64_t pos = 0;
};

// The cosmetic patterns of the pen styles PS_DASH (1), PS_DOT (2), PS_DASHDOT (3),
// PS_DASHDOTDOT (4) in style units, as drivers receive them in LINEATTRS: dash 6 on 2 off,
// dot 1 on 1 off, dash-dot 3-2-1-2, dash-dot-dot 3-1-1-1-1-1. Solid, alternate and unknown
// styles give an empty pattern.
std::vector<uint32_t> cosmetic_style_units(int pen_style);

// The same patterns (and PS_ALTERNATE (8), 1 on 1 off) in pixels at a display's style step
// of 3 pixels per unit: dash 18 on 6 off, dot 3 on 3 off, dash-dot 9-6-3-6, dash-dot-dot
// 9-3-3-3-3-3.
std::vector<uint32_t> cosmetic_style(int pen_style);

// Appends the pixels of the segment a -> b (end pixel excluded) as spans, in drawing order.
// With a clip, only the pixels inside it are appended (the style still advances over the
// rest, and the work is limited to the clip's bounds).
void cosmetic_line(PointFix a, PointFix b, SpanList &out, const LineStyle *style = nullptr,
                   StyleState *state = nullptr, const Region *clip = nullptr);

// Every figure of a path (flattened) as cosmetic segments, closed figures back to their
// start; the style state runs on across figures unless a figure resets it.
SpanList stroke_cosmetic(const Path &path, const LineStyle *style = nullptr, StyleState *state = nullptr,
                         const Region *clip = nullptr);

}  // namespace plat::raster
