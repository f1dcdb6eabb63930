// The XFORMOBJ: the world-to-device transform of a stroke (its linear part: a geometric pen's
// width and style lengths are vectors) or of a font, its class and matrix (XFORMOBJ_iGetXform,
// XFORMOBJ_iGetFloatObjXform), and its application to points with defined rounding
// (XFORMOBJ_bApplyXform): device results round to the nearest pixel or 1/16 pixel, halves
// upwards, the inverse forms round world results the same way; and transforms for driver
// tests.
#include <windows.h>
#include <winddi.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "engine/ddi_objects.h"
#include "platform_test_ddi.h"

namespace plat::engine {

EngXform::EngXform() { object_register(this); }
EngXform::~EngXform() { object_unregister(this); }

EngXform *xform_from(XFORMOBJ *pxo) {
  return pxo && object_live(pxo) ? reinterpret_cast<EngXform *>(pxo) : nullptr;
}

}  // namespace plat::engine

using namespace plat;
using namespace plat::engine;

namespace {

constexpr ULONG kDdiError = 0xFFFFFFFF;

ULONG classify(const EngXform &x) {
  bool unit = x.m11 == 1 && x.m12 == 0 && x.m21 == 0 && x.m22 == 1;
  bool offset = x.dx != 0 || x.dy != 0;
  if (unit) return offset ? GX_OFFSET : GX_IDENTITY;
  if (x.m12 == 0 && x.m21 == 0) return GX_SCALE;
  return GX_GENERAL;
}

bool to_long(double v, LONG *out) {
  double r = std::floor(v + 0.5);
  if (!std::isfinite(r) || r > 2147483647.0 || r < -2147483648.0) return false;
  *out = static_cast<LONG>(r);
  return true;
}

}  // namespace

WINGDIAPI ULONG APIENTRY XFORMOBJ_iGetXform(XFORMOBJ *pxo, XFORML *pxform) {
  EngXform *x = xform_from(pxo);
  if (!x) return kDdiError;
  if (pxform) {
    *pxform = XFORML{static_cast<FLOATL>(x->m11), static_cast<FLOATL>(x->m12), static_cast<FLOATL>(x->m21),
                     static_cast<FLOATL>(x->m22), static_cast<FLOATL>(x->dx),  static_cast<FLOATL>(x->dy)};
  }
  return classify(*x);
}

WINGDIAPI ULONG APIENTRY XFORMOBJ_iGetFloatObjXform(XFORMOBJ *pxo, FLOATOBJ_XFORM *pxfo) {
  EngXform *x = xform_from(pxo);
  if (!x) return kDdiError;
  if (pxfo) {
    *pxfo = FLOATOBJ_XFORM{static_cast<FLOATOBJ>(x->m11), static_cast<FLOATOBJ>(x->m12),
                           static_cast<FLOATOBJ>(x->m21), static_cast<FLOATOBJ>(x->m22),
                           static_cast<FLOATOBJ>(x->dx),  static_cast<FLOATOBJ>(x->dy)};
  }
  return classify(*x);
}

WINGDIAPI BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ *pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut) {
  EngXform *x = xform_from(pxo);
  if (!x || (cPoints && (!pvIn || !pvOut)) || iMode > XF_INV_FXTOL) return FALSE;
  double a = x->m11, b = x->m12, c = x->m21, d = x->m22, ox = x->dx, oy = x->dy;
  bool inverse = iMode == XF_INV_LTOL || iMode == XF_INV_FXTOL;
  if (inverse) {
    double det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) return FALSE;
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    double iox = -(ox * ia + oy * ic), ioy = -(ox * ib + oy * id);
    a = ia, b = ib, c = ic, d = id, ox = iox, oy = ioy;
  }
  // Input and output may be the same array: read everything first.
  const LONG *in = static_cast<const LONG *>(pvIn);
  std::vector<LONG> src(in, in + static_cast<size_t>(cPoints) * 2);
  LONG *out = static_cast<LONG *>(pvOut);
  double in_scale = iMode == XF_INV_FXTOL ? 1.0 / 16 : 1.0;
  double out_scale = iMode == XF_LTOFX ? 16.0 : 1.0;
  for (ULONG i = 0; i < cPoints; ++i) {
    double px = src[i * 2] * in_scale, py = src[i * 2 + 1] * in_scale;
    double rx = (px * a + py * c + ox) * out_scale, ry = (px * b + py * d + oy) * out_scale;
    if (!to_long(rx, &out[i * 2]) || !to_long(ry, &out[i * 2 + 1])) return FALSE;
  }
  return TRUE;
}

namespace {

// The transforms tests made: only these are deleted by DeleteXform.
std::mutex g_test_xforms_mu;
std::set<EngXform *> &test_xforms() {
  static std::set<EngXform *> s;
  return s;
}

}  // namespace

XFORMOBJ *plattest::CreateXform(FLOATL m11, FLOATL m12, FLOATL m21, FLOATL m22) {
  try {
    auto x = std::make_unique<EngXform>();
    x->m11 = m11, x->m12 = m12, x->m21 = m21, x->m22 = m22;
    std::lock_guard<std::mutex> g(g_test_xforms_mu);
    test_xforms().insert(x.get());
    return &x.release()->xo;
  } catch (...) {
    return nullptr;
  }
}

void plattest::DeleteXform(XFORMOBJ *pxo) {
  EngXform *x = xform_from(pxo);
  if (!x) return;
  {
    std::lock_guard<std::mutex> g(g_test_xforms_mu);
    if (!test_xforms().erase(x)) return;
  }
  delete x;
}
