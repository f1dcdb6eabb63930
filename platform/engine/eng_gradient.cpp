// EngGradientFill: rectangles shaded horizontally or vertically and triangles from TRIVERTEX
// colours, on bitmap surfaces, halftoned from the dither origin on 1-bpp targets; mesh
// entries naming vertices that do not exist fail the call before anything is drawn. On a
// driver's device surface the gradient is rendered into a temporary bitmap whose pixels go
// to the driver's DrvCopyBits (eng_device.cpp), as the other Eng* drawing calls do; for triangles
// only the pixels they cover.
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/ddi_objects.h"
#include "engine/eng_calls.h"
#include "raster/gradient.h"

using namespace plat;
using namespace plat::engine;

namespace {

raster::GradientVertex vertex(const TRIVERTEX &v) {
  return raster::GradientVertex{v.x, v.y, v.Red, v.Green, v.Blue, v.Alpha};
}

}  // namespace

namespace {

bool mesh_valid(const TRIVERTEX *v, ULONG nVertex, const void *pMesh, ULONG nMesh, ULONG ulMode) {
  (void)v;
  if (ulMode == GRADIENT_FILL_TRIANGLE) {
    auto *m = static_cast<const GRADIENT_TRIANGLE *>(pMesh);
    for (ULONG i = 0; i < nMesh; ++i)
      if (m[i].Vertex1 >= nVertex || m[i].Vertex2 >= nVertex || m[i].Vertex3 >= nVertex) return false;
  } else {
    auto *m = static_cast<const GRADIENT_RECT *>(pMesh);
    for (ULONG i = 0; i < nMesh; ++i)
      if (m[i].UpperLeft >= nVertex || m[i].LowerRight >= nVertex) return false;
  }
  return true;
}

// Triangles cover only part of their bounds, and the pixels handed to the driver replace what
// the page has there: the target's visible area shrinks to the triangles' own pixels, found by
// drawing them in black on a mask with the same rasteriser. False when nothing is covered.
bool cover_triangles(DeviceTarget &dt, const std::vector<TRIVERTEX> &v, PVOID pMesh, ULONG nMesh) {
  const int32_t w = dt.r.right - dt.r.left, h = dt.r.bottom - dt.r.top;
  raster::Bitmap mask(w, h, raster::Format::Bpp1, true, raster::mono_palette());
  std::fill(mask.bytes().begin(), mask.bytes().end(), 0xFF);
  raster::Region inner = dt.visible;
  inner.offset(-dt.r.left, -dt.r.top);
  auto *m = static_cast<const GRADIENT_TRIANGLE *>(pMesh);
  auto black = [&](ULONG i) { return raster::GradientVertex{v[i].x, v[i].y, 0, 0, 0, 0}; };
  for (ULONG i = 0; i < nMesh; ++i)
    raster::gradient_triangle(mask, black(m[i].Vertex1), black(m[i].Vertex2), black(m[i].Vertex3), &inner,
                              raster::Point{0, 0});
  raster::SpanList spans;
  for (int32_t y = 0; y < h; ++y) {
    int32_t run = -1;
    for (int32_t x = 0; x <= w; ++x) {
      const bool ink = x < w && mask.get(x, y) == 0;
      if (ink && run < 0) run = x;
      if (!ink && run >= 0) {
        spans.push_back(raster::Span{y + dt.r.top, run + dt.r.left, x + dt.r.left});
        run = -1;
      }
    }
  }
  dt.visible = raster::Region::combine(dt.visible, raster::Region::from_spans(std::move(spans)),
                                       raster::CombineMode::And);
  if (dt.visible.empty()) return false;
  inner = dt.visible;
  inner.offset(-dt.r.left, -dt.r.top);
  clip_setup(dt.inner, inner, raster::Rect{0, 0, w, h});
  if (dt.inner.co.iDComplexity == DC_TRIVIAL) dt.inner.co.iDComplexity = DC_RECT;
  return true;
}

bool gradient(SURFOBJ *psoDest, CLIPOBJ *pco, TRIVERTEX *pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh,
              POINTL *pptlDitherOrg, ULONG ulMode) {
  raster::Surface dst;
  if (!pVertex || !pMesh || ulMode > GRADIENT_FILL_TRIANGLE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!mesh_valid(pVertex, nVertex, pMesh, nMesh, ulMode)) return false;
  if (!surface_view(psoDest, &dst)) {
    // A device surface: render the bounds of the vertices the mesh uses into a temporary and
    // hand it over.
    int32_t minx = INT32_MAX, miny = INT32_MAX, maxx = INT32_MIN, maxy = INT32_MIN;
    auto use = [&](ULONG i) {
      minx = std::min<int32_t>(minx, pVertex[i].x), maxx = std::max<int32_t>(maxx, pVertex[i].x + 1);
      miny = std::min<int32_t>(miny, pVertex[i].y), maxy = std::max<int32_t>(maxy, pVertex[i].y + 1);
    };
    for (ULONG k = 0; k < nMesh; ++k) {
      if (ulMode == GRADIENT_FILL_TRIANGLE) {
        auto &m = static_cast<const GRADIENT_TRIANGLE *>(pMesh)[k];
        use(m.Vertex1), use(m.Vertex2), use(m.Vertex3);
      } else {
        auto &m = static_cast<const GRADIENT_RECT *>(pMesh)[k];
        use(m.UpperLeft), use(m.LowerRight);
      }
    }
    if (nMesh == 0) return true;
    DeviceTarget dt;
    if (!device_target(psoDest, pco, raster::Rect{minx, miny, maxx, maxy}, &dt)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    if (dt.r.empty()) return true;
    std::vector<TRIVERTEX> v(pVertex, pVertex + nVertex);
    for (auto &q : v) q.x -= dt.r.left, q.y -= dt.r.top;
    POINTL org = pptlDitherOrg ? *pptlDitherOrg : POINTL{0, 0};
    org.x -= dt.r.left, org.y -= dt.r.top;
    if (ulMode == GRADIENT_FILL_TRIANGLE && !cover_triangles(dt, v, pMesh, nMesh)) return true;
    if (!gradient(&dt.view, &dt.inner.co, v.data(), nVertex, pMesh, nMesh, &org, ulMode)) return false;
    return device_flush(psoDest, dt);
  }
  raster::Region clip = clip_region(pco, dst.rect());
  raster::Point org = pptlDitherOrg ? raster::Point{pptlDitherOrg->x, pptlDitherOrg->y} : raster::Point{};
  if (ulMode == GRADIENT_FILL_TRIANGLE) {
    auto *m = static_cast<const GRADIENT_TRIANGLE *>(pMesh);
    for (ULONG i = 0; i < nMesh; ++i)
      raster::gradient_triangle(dst, vertex(pVertex[m[i].Vertex1]), vertex(pVertex[m[i].Vertex2]),
                                vertex(pVertex[m[i].Vertex3]), &clip, org);
  } else {
    auto *m = static_cast<const GRADIENT_RECT *>(pMesh);
    for (ULONG i = 0; i < nMesh; ++i)
      raster::gradient_rect(dst, vertex(pVertex[m[i].UpperLeft]), vertex(pVertex[m[i].LowerRight]),
                            ulMode == GRADIENT_FILL_RECT_V, &clip, org);
  }
  return true;
}

}  // namespace

WINGDIAPI BOOL APIENTRY EngGradientFill(SURFOBJ *psoDest, CLIPOBJ *pco, XLATEOBJ *pxlo, TRIVERTEX *pVertex,
                                        ULONG nVertex, PVOID pMesh, ULONG nMesh, RECTL *prclExtents,
                                        POINTL *pptlDitherOrg, ULONG ulMode) {
  (void)pxlo;
  plattest::EngineCall c =
      call_of("EngGradientFill", psoDest, nullptr, nullptr, prclExtents, nullptr, pptlDitherOrg, ulMode, 0, nullptr);
  for (ULONG i = 0; pVertex && i < nVertex; ++i)
    c.vertex_colours.push_back(static_cast<ULONG>(pVertex[i].Red >> 8) | (static_cast<ULONG>(pVertex[i].Green >> 8) << 8) |
                               (static_cast<ULONG>(pVertex[i].Blue >> 8) << 16));
  long slot = call_begin(std::move(c));
  BOOL ok;
  try {
    ok = gradient(psoDest, pco, pVertex, nVertex, pMesh, nMesh, pptlDitherOrg, ulMode) ? TRUE : FALSE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    ok = FALSE;
  }
  call_end(slot, ok);
  return ok;
}
