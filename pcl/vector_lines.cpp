// Line attributes of the HP-GL/2 vector graphics: pen width, caps, joins and miter limit of
// geometric pens, and dash patterns as user line types 7 and 8 used in turn, so that a new
// pattern never redefines the type a previous stroke may still be using.
#include <cmath>

#include "graphics_state.h"
#include "vector.h"
#include "vector_clip.h"
#include "vector_stream.h"

namespace {

// HP-GL/2 keeps at most 20 dash entries per user line type.
constexpr ULONG kMaxDashes = 20;
// No length this code computes with goes beyond ten million dots.
constexpr double kMaxLength = 1e7;

double Clamp(double v) {
  if (!(v >= 0)) v = -v;  // negative lengths count by their size
  if (!(v >= 0)) return 0;  // NaN
  return v > kMaxLength ? kMaxLength : v;
}

// The device length of a world length `len` along y through the transform's linear part.
double DeviceLength(XFORMOBJ *pxo, double len) {
  if (!pxo) return len;
  const LONG ref = 10000;
  POINTL in[2] = {{0, 0}, {0, ref}};
  POINTL out[2];
  if (!XFORMOBJ_bApplyXform(pxo, XF_LTOL, 2, in, out)) return len;
  const double dx = static_cast<double>(out[1].x) - out[0].x, dy = static_cast<double>(out[1].y) - out[0].y;
  return Clamp(len * std::sqrt(dx * dx + dy * dy) / ref);
}

LONG XRes(const PDEV *pdev) { return pdev->ulXRes ? static_cast<LONG>(pdev->ulXRes) : 600; }

// Width of a geometric pen in dots: its world width, truncated, through the transform.
LONG GeometricWidth(XFORMOBJ *pxo, const LINEATTRS *pla) {
  const double world = std::trunc(Clamp(pla->elWidth.e));
  return static_cast<LONG>(std::floor(DeviceLength(pxo, world) + 0.5));
}

LONG CapCode(ULONG cap) { return cap == ENDCAP_SQUARE ? 2 : cap == ENDCAP_BUTT ? 1 : 4; }
LONG JoinCode(ULONG join) { return join == JOIN_BEVEL ? 5 : join == JOIN_MITER ? 1 : 4; }

void SetStyle(PDEV *pdev, XFORMOBJ *pxo, const LINEATTRS *pla) {
  VECTORSTATE &vs = pdlVectorState(pdev);
  const bool geometric = (pla->fl & LA_GEOMETRIC) != 0;
  if (!(pla->fl & LA_STYLED) || !pla->cstyle || !pla->pstyle) {
    if (vs.iLineType != 0) pdlOutputString(pdev, LANG_HPGL2, "LT");
    vs.iLineType = 0;
    return;
  }
  const ULONG count = pla->cstyle < kMaxDashes ? pla->cstyle : kMaxDashes;
  long long entry[kMaxDashes];
  long long total = 0;
  const double scale = geometric ? DeviceLength(pxo, 1.0) : 1.0;
  for (ULONG i = 0; i < count; ++i) {
    const double v = geometric ? Clamp(pla->pstyle[i].e) * scale : Clamp(pla->pstyle[i].l);
    long long e = static_cast<long long>(std::floor(v + 0.5));
    if (e < 2) e = 2;  // a dash or gap too short to see still takes its place
    entry[i] = e;
    total += e;
  }
  const LONG type = vs.iLastUserType == 8 ? 7 : 8;
  HPGLBUF buf{pdev, 0, {}};
  pdlHpglFormat(&buf, "UL%d", type);
  for (ULONG i = 0; i < count; ++i)
    pdlHpglFormat(&buf, ",%d", static_cast<LONG>((total / 2 + entry[i] * 100) / total));
  // Pattern length in tenths of a millimetre: dots for geometric pens, style units (about a
  // millimetre each) for cosmetic ones.
  long long tenths = geometric ? total * 254 / XRes(pdev) : total * 10;
  if (tenths > 0x7FFFFFFF) tenths = 0x7FFFFFFF;
  pdlHpglFormat(&buf, "LT%d,%d.%d,1", type, static_cast<LONG>(tenths / 10), static_cast<LONG>(tenths % 10));
  pdlHpglFlush(&buf);
  vs.iLineType = type;
  vs.iLastUserType = type;
}

}  // namespace

void pdlSetLineAttributes(PDEV *pdev, XFORMOBJ *pxo, const LINEATTRS *pla) {
  if (!pdev) return;
  LINEATTRS solid{};
  solid.elWidth.l = 1;
  if (!pla) pla = &solid;
  VECTORSTATE &vs = pdlVectorState(pdev);
  const long long xres = XRes(pdev);
  long long width;  // 1/10,000 mm
  if (pla->fl & LA_GEOMETRIC) {
    const long long w = GeometricWidth(pxo, pla);
    // One point (0.351 mm) is sent as such, not as the dots it rounds to.
    width = w == xres * 3510 / 254000 ? 3510 : (w * 254000 + xres - 1) / xres;
    const LONG cap = CapCode(pla->iEndCap), join = JoinCode(pla->iJoin);
    if (cap != vs.iCap || join != vs.iJoin) pdlWriteFormat(pdev, LANG_HPGL2, "LA1,%d,2,%d", cap, join);
    vs.iCap = cap;
    vs.iJoin = join;
    if (pla->iJoin == JOIN_MITER) {
      double m = pla->eMiterLimit;
      if (!(m >= 1)) m = 1;
      if (m > 32767) m = 32767;
      const LONG hundredths = static_cast<LONG>(std::floor(m * 100 + 0.5));
      if (hundredths != vs.iMiter)
        pdlWriteFormat(pdev, LANG_HPGL2, "LA3,%d.%d%d", hundredths / 100, (hundredths / 10) % 10, hundredths % 10);
      vs.iMiter = hundredths;
    }
  } else {
    long long w = pla->elWidth.l;
    if (w < 0) w = 0;
    if (w > 10000000) w = 10000000;
    width = (w * 254000 + xres - 1) / xres;
  }
  long long q = (width + 9) / 10;  // 1/1000 mm, rounded up
  if (q > 0x7FFFFFFF) q = 0x7FFFFFFF;
  const LONG thousandths = static_cast<LONG>(q);
  if (thousandths != vs.iPenWidth)
    pdlWriteFormat(pdev, LANG_HPGL2, "PW%d.%d%d%d", thousandths / 1000, (thousandths / 100) % 10, (thousandths / 10) % 10,
                   thousandths % 10);
  vs.iPenWidth = thousandths;
  SetStyle(pdev, pxo, pla);
}

LONG pdlPenReach(PDEV *pdev, XFORMOBJ *pxo, const LINEATTRS *pla) {
  (void)pdev;
  if (!pla || !(pla->fl & LA_GEOMETRIC)) return 2;
  const double w = GeometricWidth(pxo, pla);
  // A miter reaches out to the limit times the width, a square cap half a diagonal.
  double factor = 1;
  if (pla->iJoin == JOIN_MITER && pla->eMiterLimit > 1) factor = pla->eMiterLimit < 100 ? pla->eMiterLimit : 100;
  const double reach = Clamp(w * factor) + 2;
  return static_cast<LONG>(reach);
}
