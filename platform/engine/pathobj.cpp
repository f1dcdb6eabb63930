// The PATHOBJ: a path in 28.4 device coordinates handed to the path hooks, enumerated in
// batches of lines or Béziers with the sub-path flags (PATHOBJ_vEnumStart, PATHOBJ_bEnum),
// its bounds (PATHOBJ_vGetBounds), and paths drivers build themselves (EngCreatePath,
// PATHOBJ_bMoveTo, PATHOBJ_bPolyLineTo, PATHOBJ_bPolyBezierTo, PATHOBJ_bCloseFigure,
// EngDeletePath), and, for driver tests, paths that enumerate given batches.
#include <windows.h>
#include <winddi.h>

#include <map>
#include <memory>
#include <mutex>

#include "engine/ddi_objects.h"
#include "platform_test_ddi.h"

namespace plat::engine {
namespace {

// Points per batch: a multiple of three after the start point, so Bézier batches stay whole.
constexpr size_t kBatch = 1 + 3 * 85;

bool drawable(const raster::Figure &f) { return f.pts.size() >= 2; }

// Paths made by plattest::CreateBatchPath: the batches they answer, verbatim.
struct BatchPath {
  std::vector<FLONG> flags;
  std::vector<std::vector<POINTFIX>> points;
  size_t next = 0;
};
std::mutex g_batch_mu;
std::map<const EngPath *, BatchPath> &batch_paths() {
  static std::map<const EngPath *, BatchPath> m;
  return m;
}

}  // namespace

EngPath::EngPath() { object_register(this); }
EngPath::~EngPath() { object_unregister(this); }

void EngPath::refresh() {
  ULONG curves = 0;
  bool beziers = false, integers = true;
  for (const auto &f : path.figures()) {
    for (const auto &p : f.pts)
      if ((p.x & 15) || (p.y & 15)) integers = false;
    for (size_t i = 1; i < f.pts.size();) {
      if (f.bezier[i]) {
        beziers = true;
        i += 3;
      } else {
        ++i;
      }
      ++curves;
    }
    if (f.closed && f.pts.size() >= 2) ++curves;  // the closing line
  }
  po.cCurves = curves;
  po.fl = (beziers ? PO_BEZIERS : 0) | (integers ? PO_ALL_INTEGERS : 0);
  fig = pos = 0;
}

EngPath *path_from(PATHOBJ *ppo) { return ppo && object_live(ppo) ? reinterpret_cast<EngPath *>(ppo) : nullptr; }

const raster::Path *path_of(PATHOBJ *ppo) {
  EngPath *p = path_from(ppo);
  return p ? &p->path : nullptr;
}

}  // namespace plat::engine

using namespace plat;
using namespace plat::engine;

WINGDIAPI VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ *ppo) {
  EngPath *p = path_from(ppo);
  if (!p) return;
  p->fig = p->pos = 0;
  std::lock_guard<std::mutex> g(g_batch_mu);
  auto it = batch_paths().find(p);
  if (it != batch_paths().end()) it->second.next = 0;
}

WINGDIAPI BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ *ppo, PATHDATA *ppd) {
  EngPath *p = path_from(ppo);
  if (!ppd) return FALSE;
  ppd->flags = 0;
  ppd->count = 0;
  ppd->pptfx = nullptr;
  if (!p) return FALSE;
  {
    std::lock_guard<std::mutex> g(g_batch_mu);
    auto it = batch_paths().find(p);
    if (it != batch_paths().end()) {
      BatchPath &b = it->second;
      if (b.next >= b.flags.size()) return FALSE;
      p->buf = b.points[b.next];
      ppd->flags = b.flags[b.next];
      ppd->count = static_cast<ULONG>(p->buf.size());
      ppd->pptfx = p->buf.empty() ? nullptr : p->buf.data();
      ++b.next;
      return b.next < b.flags.size() ? TRUE : FALSE;
    }
  }
  const auto &figs = p->path.figures();
  while (p->fig < figs.size() && !drawable(figs[p->fig])) {
    ++p->fig;
    p->pos = 0;
  }
  if (p->fig >= figs.size()) return FALSE;
  const raster::Figure &f = figs[p->fig];
  p->buf.clear();
  FLONG flags = 0;
  size_t i = p->pos;
  if (i == 0) {
    flags |= PD_BEGINSUBPATH;
    if (f.reset_style) flags |= PD_RESETSTYLE;
    p->buf.push_back(POINTFIX{f.pts[0].x, f.pts[0].y});
    i = 1;
  }
  bool bez = f.bezier[i];
  if (bez) flags |= PD_BEZIERS;
  while (i < f.pts.size() && p->buf.size() < kBatch) {
    if (bez) {
      if (!f.bezier[i] || i + 3 > f.pts.size() || p->buf.size() + 3 > kBatch) break;
      for (int k = 0; k < 3; ++k, ++i) p->buf.push_back(POINTFIX{f.pts[i].x, f.pts[i].y});
    } else {
      if (f.bezier[i]) break;
      p->buf.push_back(POINTFIX{f.pts[i].x, f.pts[i].y});
      ++i;
    }
  }
  p->pos = i;
  if (i >= f.pts.size()) {
    flags |= PD_ENDSUBPATH;
    if (f.closed) flags |= PD_CLOSEFIGURE;
    ++p->fig;
    p->pos = 0;
  }
  ppd->flags = flags;
  ppd->count = static_cast<ULONG>(p->buf.size());
  ppd->pptfx = p->buf.data();
  for (size_t k = p->fig; k < figs.size(); ++k)
    if (drawable(figs[k])) return TRUE;
  return FALSE;
}

WINGDIAPI VOID APIENTRY PATHOBJ_vGetBounds(PATHOBJ *ppo, PRECTFX prectfx) {
  if (!prectfx) return;
  *prectfx = RECTFX{0, 0, 0, 0};
  EngPath *p = path_from(ppo);
  if (!p || p->path.empty()) return;
  raster::RectFix b = p->path.bounds();
  *prectfx = RECTFX{b.left, b.top, b.right, b.bottom};
}

WINGDIAPI BOOL APIENTRY PATHOBJ_bMoveTo(PATHOBJ *ppo, POINTFIX ptfx) {
  EngPath *p = path_from(ppo);
  if (!p) return FALSE;
  p->path.move_to(raster::PointFix{ptfx.x, ptfx.y});
  p->refresh();
  return TRUE;
}

WINGDIAPI BOOL APIENTRY PATHOBJ_bPolyLineTo(PATHOBJ *ppo, POINTFIX *pptfx, ULONG cptfx) {
  EngPath *p = path_from(ppo);
  if (!p || (!pptfx && cptfx)) return FALSE;
  try {
    for (ULONG i = 0; i < cptfx; ++i) p->path.line_to(raster::PointFix{pptfx[i].x, pptfx[i].y});
  } catch (...) {
    return FALSE;
  }
  p->refresh();
  return TRUE;
}

WINGDIAPI BOOL APIENTRY PATHOBJ_bPolyBezierTo(PATHOBJ *ppo, POINTFIX *pptfx, ULONG cptfx) {
  EngPath *p = path_from(ppo);
  if (!p || (!pptfx && cptfx) || cptfx % 3) return FALSE;
  try {
    for (ULONG i = 0; i + 2 < cptfx; i += 3)
      p->path.bezier_to(raster::PointFix{pptfx[i].x, pptfx[i].y}, raster::PointFix{pptfx[i + 1].x, pptfx[i + 1].y},
                        raster::PointFix{pptfx[i + 2].x, pptfx[i + 2].y});
  } catch (...) {
    return FALSE;
  }
  p->refresh();
  return TRUE;
}

WINGDIAPI BOOL APIENTRY PATHOBJ_bCloseFigure(PATHOBJ *ppo) {
  EngPath *p = path_from(ppo);
  if (!p) return FALSE;
  p->path.close_figure();
  p->refresh();
  return TRUE;
}

WINGDIAPI PATHOBJ *APIENTRY EngCreatePath(void) {
  try {
    auto *p = new EngPath;
    p->deletable = true;
    p->refresh();
    return &p->po;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

WINGDIAPI VOID APIENTRY EngDeletePath(PATHOBJ *ppo) {
  EngPath *p = path_from(ppo);
  if (!p || !p->deletable) return;
  {
    std::lock_guard<std::mutex> g(g_batch_mu);
    batch_paths().erase(p);
  }
  delete p;
}

PATHOBJ *plattest::CreateBatchPath(const PATHDATA *batches, ULONG count) {
  if (!batches && count) return nullptr;
  try {
    BatchPath b;
    auto holder = std::make_unique<EngPath>();
    EngPath *p = holder.get();
    p->deletable = true;
    bool started = false;
    for (ULONG i = 0; i < count; ++i) {
      const PATHDATA &d = batches[i];
      std::vector<POINTFIX> pts;
      if (d.pptfx) pts.assign(d.pptfx, d.pptfx + d.count);
      // The engine's own path holds the points too, for the bounds.
      for (size_t k = 0; k < pts.size(); ++k) {
        raster::PointFix q{pts[k].x, pts[k].y};
        if (!started || ((d.flags & PD_BEGINSUBPATH) && k == 0)) p->path.move_to(q);
        else p->path.line_to(q);
        started = true;
      }
      b.flags.push_back(d.flags);
      b.points.push_back(std::move(pts));
    }
    p->refresh();
    std::lock_guard<std::mutex> g(g_batch_mu);
    batch_paths()[p] = std::move(b);
    return &holder.release()->po;
  } catch (...) {
    return nullptr;
  }
}
