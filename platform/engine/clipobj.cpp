// The CLIPOBJ the engine hands to drivers: its complexity and bounds for a given drawing,
// the enumeration of the visible region as rectangles in bands (CLIPOBJ_cEnumStart,
// CLIPOBJ_bEnum), its outline as a path (CLIPOBJ_ppoGetPath), the clip objects drivers make
// themselves (EngCreateClip, EngDeleteClip), the registry that tells the engine's own
// objects from drivers' ones, and region clips for tests that call drivers' hooks.
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

#include "engine/ddi_objects.h"
#include "platform_test_ddi.h"

namespace plat::engine {
namespace {

std::mutex g_live_mu;
std::set<const void *> &live() {
  static std::set<const void *> s;
  return s;
}

raster::Rect to_rect(const RECTL &r) { return raster::Rect{r.left, r.top, r.right, r.bottom}; }
RECTL to_rectl(const raster::Rect &r) { return RECTL{r.left, r.top, r.right, r.bottom}; }

raster::Rect intersect(const raster::Rect &a, const raster::Rect &b) {
  raster::Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
  if (r.empty()) return raster::Rect{};
  return r;
}

EngClip *clip_from(CLIPOBJ *pco) {
  return pco && object_live(pco) ? reinterpret_cast<EngClip *>(pco) : nullptr;
}

BYTE f_complexity(size_t rects) { return rects <= 1 ? FC_RECT : rects <= 4 ? FC_RECT4 : FC_COMPLEX; }

}  // namespace

void object_register(const void *p) {
  std::lock_guard<std::mutex> g(g_live_mu);
  live().insert(p);
}
void object_unregister(const void *p) {
  std::lock_guard<std::mutex> g(g_live_mu);
  live().erase(p);
}
bool object_live(const void *p) {
  std::lock_guard<std::mutex> g(g_live_mu);
  return live().count(p) != 0;
}

EngClip::EngClip() { object_register(this); }
EngClip::~EngClip() { object_unregister(this); }

ULONG clip_uniq(const raster::Region &r) {
  // Equal regions get equal numbers; the table is forgotten now and then, and numbers keep
  // rising, so two different regions never share one.
  static std::mutex mu;
  static std::map<std::vector<int32_t>, ULONG> ids;
  static ULONG next = 1;
  std::vector<int32_t> key;
  for (const auto &b : r.bands()) {
    key.push_back(b.top);
    key.push_back(b.bottom);
    key.push_back(static_cast<int32_t>(b.x.size()));
    key.insert(key.end(), b.x.begin(), b.x.end());
  }
  std::lock_guard<std::mutex> g(mu);
  auto it = ids.find(key);
  if (it != ids.end()) return it->second;
  if (ids.size() > 4096) ids.clear();
  ULONG id = next++;
  if (next == 0) next = 1;
  ids.emplace(std::move(key), id);
  return id;
}

bool clip_setup(EngClip &c, const raster::Region &clip, const raster::Rect &op, bool paint) {
  raster::Region vis = clip.intersect(op);
  if (vis.empty()) return false;
  raster::Rect b = vis.bounds();
  c.co.rclBounds = to_rectl(b);
  c.co.iMode = TC_RECTANGLES;
  c.co.fjOptions = 0;
  size_t n = vis.rect_count();
  if (n == 1 && b == op && !paint) {
    c.co.iDComplexity = DC_TRIVIAL;
  } else if (n == 1) {
    c.co.iDComplexity = DC_RECT;
  } else {
    c.co.iDComplexity = DC_COMPLEX;
  }
  c.co.iFComplexity = f_complexity(n);
  c.co.iUniq = clip_uniq(vis);
  c.rgn = std::move(vis);
  c.en = raster::RectEnumerator(c.rgn);
  return true;
}

raster::Region clip_region(CLIPOBJ *pco, const raster::Rect &surface) {
  if (!pco || pco->iDComplexity == DC_TRIVIAL) return raster::Region(surface);
  if (pco->iDComplexity == DC_RECT) return raster::Region(intersect(to_rect(pco->rclBounds), surface));
  if (EngClip *c = clip_from(pco)) return c->rgn.intersect(surface);
  // A complex clip the engine did not make cannot be read; its bounds are the best guess.
  return raster::Region(intersect(to_rect(pco->rclBounds), surface));
}

}  // namespace plat::engine

using namespace plat;
using namespace plat::engine;

WINGDIAPI ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ *pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit) {
  (void)bAll;
  EngClip *c = clip_from(pco);
  if (!c || iType != CT_RECTANGLES) return 0xFFFFFFFF;
  // A clip the driver set up itself (EngCreateClip) enumerates its bounds.
  if (c->co.iDComplexity != DC_COMPLEX) {
    raster::Rect r = to_rect(c->co.rclBounds);
    c->rgn = r.empty() ? raster::Region() : raster::Region(r);
  }
  raster::EnumOrder order = iDirection <= CD_ANY ? static_cast<raster::EnumOrder>(iDirection) : raster::EnumOrder::Any;
  c->en = raster::RectEnumerator(c->rgn);
  c->en.start(order);
  size_t n = c->en.total();
  if (cLimit && n > cLimit) return 0xFFFFFFFF;
  return static_cast<ULONG>(n);
}

WINGDIAPI BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ *pco, ULONG cj, ULONG *pul) {
  EngClip *c = clip_from(pco);
  if (!c || !pul || cj < sizeof(ULONG)) return FALSE;
  auto *er = reinterpret_cast<ENUMRECTS *>(pul);
  size_t cap = (cj - offsetof(ENUMRECTS, arcl)) / sizeof(RECTL);
  if (cj < offsetof(ENUMRECTS, arcl)) cap = 0;
  std::vector<raster::Rect> got(cap);
  bool more = false;
  size_t n = cap ? c->en.next(got.data(), cap, &more) : 0;
  if (!cap) {
    raster::Rect probe;
    raster::RectEnumerator copy = c->en;
    copy.next(&probe, 1, &more);
    more = more || !probe.empty();
  }
  er->c = static_cast<ULONG>(n);
  for (size_t i = 0; i < n; ++i) er->arcl[i] = to_rectl(got[i]);
  return more ? TRUE : FALSE;
}

WINGDIAPI PATHOBJ *APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ *pco) {
  EngClip *c = clip_from(pco);
  raster::Region r;
  if (c && c->co.iDComplexity == DC_COMPLEX) {
    r = c->rgn;
  } else if (pco) {
    r = raster::Region(to_rect(pco->rclBounds));
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    auto *p = new EngPath;
    for (const auto &poly : raster::region_outline(r)) {
      if (poly.empty()) continue;
      p->path.move_to(poly[0]);
      for (size_t i = 1; i < poly.size(); ++i) p->path.line_to(poly[i]);
      p->path.close_figure();
    }
    p->deletable = true;
    p->refresh();
    return &p->po;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

WINGDIAPI CLIPOBJ *APIENTRY EngCreateClip(void) {
  try {
    auto *c = new EngClip;
    c->co.iDComplexity = DC_TRIVIAL;
    c->co.iFComplexity = FC_RECT;
    c->co.iMode = TC_RECTANGLES;
    c->co.iUniq = 0;
    c->deletable = true;
    return &c->co;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

WINGDIAPI VOID APIENTRY EngDeleteClip(CLIPOBJ *pco) {
  EngClip *c = clip_from(pco);
  if (c && c->deletable) delete c;
}

// ---- test support ----

CLIPOBJ *plattest::CreateRegionClip(const RECTL *rects, ULONG count) {
  if (!rects && count) return nullptr;
  try {
    std::vector<raster::Rect> rs;
    for (ULONG i = 0; i < count; ++i) rs.push_back(to_rect(rects[i]));
    raster::Region rgn = raster::Region::from_rects(rs.data(), rs.size());
    if (rgn.empty()) return nullptr;
    auto *c = new EngClip;
    const size_t n = rgn.rect_count();
    c->co.rclBounds = to_rectl(rgn.bounds());
    c->co.iDComplexity = n == 1 ? DC_RECT : DC_COMPLEX;
    c->co.iFComplexity = f_complexity(n);
    c->co.iMode = TC_RECTANGLES;
    c->co.iUniq = clip_uniq(rgn);
    c->rgn = std::move(rgn);
    c->en = raster::RectEnumerator(c->rgn);
    c->deletable = true;
    return &c->co;
  } catch (...) {
    return nullptr;
  }
}
