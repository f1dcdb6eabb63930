// Path building, bounds and Bézier flattening by recursive midpoint subdivision: a segment
// is split until both control points lie within the flatness of its chord.
#include "raster/path.h"

#include <algorithm>
#include <cmath>

namespace plat::raster {

Figure &Path::current() {
  if (!open_) {
    figs_.push_back(Figure{});
    figs_.back().pts.push_back(last_);
    figs_.back().bezier.push_back(false);
    open_ = true;
  }
  return figs_.back();
}

void Path::move_to(PointFix p) {
  // A lone move leaves no figure behind, as in GDI paths.
  if (open_ && figs_.back().pts.size() == 1) figs_.pop_back();
  open_ = false;
  last_ = p;
}

void Path::line_to(PointFix p) {
  Figure &f = current();
  f.pts.push_back(p);
  f.bezier.push_back(false);
  last_ = p;
}

void Path::bezier_to(PointFix c1, PointFix c2, PointFix end) {
  Figure &f = current();
  for (PointFix q : {c1, c2, end}) {
    f.pts.push_back(q);
    f.bezier.push_back(true);
  }
  last_ = end;
}

void Path::close_figure() {
  if (!open_) return;
  figs_.back().closed = true;
  last_ = figs_.back().pts.front();
  open_ = false;
}

bool Path::has_curves() const {
  for (const Figure &f : figs_)
    for (bool b : f.bezier)
      if (b) return true;
  return false;
}

RectFix Path::bounds() const {
  bool any = false;
  RectFix r;
  for (const Figure &f : figs_)
    for (PointFix p : f.pts) {
      if (!any) { r = RectFix{p.x, p.y, p.x, p.y}; any = true; continue; }
      r.left = std::min(r.left, p.x);
      r.top = std::min(r.top, p.y);
      r.right = std::max(r.right, p.x);
      r.bottom = std::max(r.bottom, p.y);
    }
  return r;
}

namespace {

struct Dp { double x, y; };

double chord_distance(Dp a, Dp b, Dp p) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len = std::sqrt(dx * dx + dy * dy);
  if (len < 1e-9) return std::hypot(p.x - a.x, p.y - a.y);
  return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / len;
}

void subdivide(Dp p0, Dp p1, Dp p2, Dp p3, double tol, int depth, std::vector<PointFix> &out) {
  if (depth >= 16 || (chord_distance(p0, p3, p1) <= tol && chord_distance(p0, p3, p2) <= tol)) {
    out.push_back(PointFix{static_cast<Fix>(std::lround(p3.x)), static_cast<Fix>(std::lround(p3.y))});
    return;
  }
  auto mid = [](Dp a, Dp b) { return Dp{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
  Dp a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
  Dp d = mid(a, b), e = mid(b, c), m = mid(d, e);
  subdivide(p0, a, d, m, tol, depth + 1, out);
  subdivide(m, e, c, p3, tol, depth + 1, out);
}

}  // namespace

void flatten_bezier(PointFix p0, PointFix p1, PointFix p2, PointFix p3, Fix flatness,
                    std::vector<PointFix> &out) {
  // The control polygon bounds the curve, so control points within the tolerance of the
  // chord keep the whole curve within it.
  double tol = std::max<double>(1.0, flatness);
  auto d = [](PointFix p) { return Dp{double(p.x), double(p.y)}; };
  subdivide(d(p0), d(p1), d(p2), d(p3), tol, 0, out);
  out.back() = p3;  // the end point is exact
}

Path Path::flattened(Fix flatness) const {
  Path out;
  for (const Figure &f : figs_) {
    Figure g;
    g.closed = f.closed;
    g.pts.push_back(f.pts[0]);
    for (size_t i = 1; i < f.pts.size(); ++i) {
      if (f.bezier[i] && i + 2 < f.pts.size() && f.bezier[i + 1] && f.bezier[i + 2]) {
        flatten_bezier(f.pts[i - 1], f.pts[i], f.pts[i + 1], f.pts[i + 2], flatness, g.pts);
        i += 2;
      } else {
        g.pts.push_back(f.pts[i]);
      }
    }
    g.bezier.assign(g.pts.size(), false);
    out.figs_.push_back(std::move(g));
  }
  return out;
}

std::vector<std::vector<PointFix>> Path::polygons(Fix flatness) const {
  std::vector<std::vector<PointFix>> out;
  Path flat = has_curves() ? flattened(flatness) : *this;
  for (Figure &f : flat.figs_) out.push_back(std::move(f.pts));
  return out;
}

void Path::offset(Fix dx, Fix dy) {
  for (Figure &f : figs_)
    for (PointFix &p : f.pts) { p.x += dx; p.y += dy; }
  last_.x += dx;
  last_.y += dy;
}

}  // namespace plat::raster
