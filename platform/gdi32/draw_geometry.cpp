// Shape outlines for Rectangle, RoundRect, Ellipse, Arc, Pie and Chord. A shape is built in
// the unit square of its bounding box and mapped onto the box's device image: under an
// axis-aligned mapping the box is rounded to pixels and its right and bottom edges move in
// by one pixel (the pen's centre line of GDI's shapes), under rotation or shear the box's
// corners are mapped exactly.
#include "gdi32/draw_geometry.h"

#include <algorithm>
#include <cmath>

namespace plat::gdi {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kKappa = 0.55228474983079339840;  // control distance of a quarter circle

struct Box {
  double ax = 0, ay = 0, ux = 0, uy = 0, vx = 0, vy = 0;
  raster::PointFix map(double u, double v) const {
    auto fix = [](double d) { return static_cast<raster::Fix>(std::floor(d * 16 + 0.5)); };
    return raster::PointFix{fix(ax + u * ux + v * vx), fix(ay + u * uy + v * vy)};
  }
  // Device point to unit coordinates; false for a degenerate box.
  bool unmap(double x, double y, double *u, double *v) const {
    double det = ux * vy - uy * vx;
    if (det == 0) return false;
    double px = x - ax, py = y - ay;
    *u = (px * vy - py * vx) / det;
    *v = (ux * py - uy * px) / det;
    return true;
  }
  double orientation() const { return ux * vy - uy * vx < 0 ? -1.0 : 1.0; }
};

Box device_box(const Dc &dc, const RECT &r) {
  Matrix m = dc_transform(dc);
  Box b;
  if (m.axis_aligned()) {
    POINT p{r.left, r.top}, q{r.right, r.bottom};
    lp_to_dp_point(m, &p);
    lp_to_dp_point(m, &q);
    double x0 = std::min(p.x, q.x), x1 = std::max(p.x, q.x) - 1;
    double y0 = std::min(p.y, q.y), y1 = std::max(p.y, q.y) - 1;
    x1 = std::max(x0, x1), y1 = std::max(y0, y1);
    b.ax = x0, b.ay = y0, b.ux = x1 - x0, b.vy = y1 - y0;
    return b;
  }
  m.apply(r.left, r.top, &b.ax, &b.ay);
  double x, y;
  m.apply(r.right, r.top, &x, &y);
  b.ux = x - b.ax, b.uy = y - b.ay;
  m.apply(r.left, r.bottom, &x, &y);
  b.vx = x - b.ax, b.vy = y - b.ay;
  return b;
}

// The point at angle a on the box's inscribed ellipse (unit coordinates).
void on_ellipse(double a, double *u, double *v) {
  *u = 0.5 + 0.5 * std::cos(a);
  *v = 0.5 + 0.5 * std::sin(a);
}

// Appends the arc from angle a0 sweeping `sweep` radians (signed) as Béziers.
void arc_segments(const Box &b, raster::Path &p, double a0, double sweep) {
  int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)));
  double d = sweep / n;
  double k = 4.0 / 3.0 * std::tan(d / 4) * 0.5;
  for (int i = 0; i < n; ++i) {
    double a = a0 + d * i, e = a + d;
    double u0, v0, u3, v3;
    on_ellipse(a, &u0, &v0);
    on_ellipse(e, &u3, &v3);
    double u1 = u0 - k * std::sin(a), v1 = v0 + k * std::cos(a);
    double u2 = u3 + k * std::sin(e), v2 = v3 - k * std::cos(e);
    p.bezier_to(b.map(u1, v1), b.map(u2, v2), b.map(u3, v3));
  }
}

}  // namespace

raster::Path rectangle_path(const Dc &dc, const RECT &r) {
  Box b = device_box(dc, r);
  raster::Path p;
  p.move_to(b.map(0, 0));
  p.line_to(b.map(1, 0));
  p.line_to(b.map(1, 1));
  p.line_to(b.map(0, 1));
  p.close_figure();
  return p;
}

raster::Path ellipse_path(const Dc &dc, const RECT &r) {
  Box b = device_box(dc, r);
  raster::Path p;
  p.move_to(b.map(1, 0.5));
  arc_segments(b, p, 0, 2 * kPi);
  p.close_figure();
  return p;
}

raster::Path round_rect_path(const Dc &dc, const RECT &r, int w, int h) {
  Box b = device_box(dc, r);
  double bw = std::abs(r.right - r.left), bh = std::abs(r.bottom - r.top);
  double rx = bw > 0 ? std::min(0.5, std::abs(w) / (2 * bw)) : 0;
  double ry = bh > 0 ? std::min(0.5, std::abs(h) / (2 * bh)) : 0;
  raster::Path p;
  double kx = kKappa * rx, ky = kKappa * ry;
  p.move_to(b.map(rx, 0));
  p.line_to(b.map(1 - rx, 0));
  p.bezier_to(b.map(1 - rx + kx, 0), b.map(1, ry - ky), b.map(1, ry));
  p.line_to(b.map(1, 1 - ry));
  p.bezier_to(b.map(1, 1 - ry + ky), b.map(1 - rx + kx, 1), b.map(1 - rx, 1));
  p.line_to(b.map(rx, 1));
  p.bezier_to(b.map(rx - kx, 1), b.map(0, 1 - ry + ky), b.map(0, 1 - ry));
  p.line_to(b.map(0, ry));
  p.bezier_to(b.map(0, ry - ky), b.map(rx - kx, 0), b.map(rx, 0));
  p.close_figure();
  return p;
}

raster::Path arc_path(const Dc &dc, const RECT &r, POINT start, POINT end_radial, ArcKind kind,
                      raster::PointFix *end) {
  Box b = device_box(dc, r);
  Matrix m = dc_transform(dc);
  double sx, sy, ex, ey, su, sv, eu, ev;
  m.apply(start.x, start.y, &sx, &sy);
  m.apply(end_radial.x, end_radial.y, &ex, &ey);
  raster::Path p;
  if (!b.unmap(sx, sy, &su, &sv) || !b.unmap(ex, ey, &eu, &ev)) return p;
  double a0 = std::atan2(sv - 0.5, su - 0.5), a1 = std::atan2(ev - 0.5, eu - 0.5);
  // Counterclockwise on the device (y grows downwards) is the decreasing angle in a box
  // that keeps the device's orientation.
  double dir = (dc.attr.arc_direction == AD_CLOCKWISE ? 1.0 : -1.0) * b.orientation();
  double sweep = dir > 0 ? a1 - a0 : a0 - a1;
  while (sweep <= 1e-12) sweep += 2 * kPi;
  while (sweep > 2 * kPi + 1e-12) sweep -= 2 * kPi;
  double u0, v0;
  on_ellipse(a0, &u0, &v0);
  if (kind == ArcKind::Pie) {
    p.move_to(b.map(0.5, 0.5));
    p.line_to(b.map(u0, v0));
  } else {
    p.move_to(b.map(u0, v0));
  }
  arc_segments(b, p, a0, dir * sweep);
  if (end) {
    double u, v;
    on_ellipse(a0 + dir * sweep, &u, &v);
    *end = b.map(u, v);
  }
  if (kind != ArcKind::Arc) p.close_figure();
  return p;
}

}  // namespace plat::gdi
