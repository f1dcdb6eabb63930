// GDI's queries of the device fonts (module slots 8 to 11): advance widths, glyph data and
// device metrics, kerning pairs and glyph sets, all computed from the font table's records on
// each call (only the glyph set is kept, one per font, so repeated queries do not grow the
// pool).
#include <cmath>
#include <cstring>

#include "devfonts.h"
#include "hooks.h"
#include "lifecycle.h"
#include "pool.h"
#include "symsets.h"
#include "vdmx.h"

namespace {

// The font transform (notional to device; identity when GDI gives none).
struct Xf {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1;
  void Apply(double x, double y, double *ox, double *oy) const {
    *ox = x * m11 + y * m21;
    *oy = x * m12 + y * m22;
  }
  double Length(double x, double y) const {
    double ox, oy;
    Apply(x, y, &ox, &oy);
    return std::sqrt(ox * ox + oy * oy);
  }
};

bool GetXf(FONTOBJ *pfo, Xf *out) {
  XFORMOBJ *xo = pfo ? FONTOBJ_pxoGetXform(pfo) : nullptr;
  FLOATOBJ_XFORM f;
  if (!xo || XFORMOBJ_iGetFloatObjXform(xo, &f) == 0xFFFFFFFF) return false;
  out->m11 = f.eM11, out->m12 = f.eM12, out->m21 = f.eM21, out->m22 = f.eM22;
  return true;
}

// A 28.4 value rounded to whole pixels.
LONG SnapFix(double sixteenths) {
  const LONG v = static_cast<LONG>(std::lround(sixteenths));
  return (v + 8) & ~15;
}

// The FONTDIFF of a simulated font, or nullptr.
const FONTDIFF *Simulation(const IFIMETRICS *ifi, FLONG type) {
  const bool bold = type & FO_SIM_BOLD, italic = type & FO_SIM_ITALIC;
  if ((!bold && !italic) || !ifi->dpFontSim) return nullptr;
  FONTSIM sim;
  memcpy(&sim, reinterpret_cast<const BYTE *>(ifi) + ifi->dpFontSim, sizeof sim);
  const PTRDIFF d = bold && italic ? sim.dpBoldItalic : bold ? sim.dpBold : sim.dpItalic;
  return d ? reinterpret_cast<const FONTDIFF *>(reinterpret_cast<const BYTE *>(ifi) + ifi->dpFontSim + d) : nullptr;
}

FWORD SimAverage(const IFIMETRICS *ifi, const FONTDIFF *sim) {
  if (!sim) return ifi->fwdAveCharWidth;
  FWORD v;
  memcpy(&v, &sim->fwdAveCharWidth, sizeof v);
  return v;
}

// The advance of glyph g in the record's notional units (before the width-unit conversion).
LONG RawWidth(PDEV *pdev, const FONTENTRY &e, HGLYPH g, FLONG type) {
  const BYTE *rec = e.pMetrics;
  const BYTE *set = e.pSymbolSet;
  const IFIMETRICS *ifi = pdlFontIfi(rec);
  if (pdlFontU32(rec, FM_FLAGS) & FMF_DOUBLE_BYTE) {
    const FONTDIFF *sim = Simulation(ifi, type);
    const DWORD code = set ? pdlSymbolSetCode(pdev, set, g, FALSE, nullptr) : g;
    if (pdlFontWidthCount(rec, set) && code < 256) {
      LONG w = pdlFontWidth(rec, set, code);
      if (sim) w += SimAverage(ifi, sim) - ifi->fwdAveCharWidth;
      return w;
    }
    const LONG avg = SimAverage(ifi, sim);
    return code >= 256 ? 2 * avg : avg;
  }
  const DWORD n = pdlFontWidthCount(rec, set);
  DWORD index = static_cast<DWORD>(g);
  if ((pdlFontU16(rec, FM_WIDTH_COUNT) && g >= n) || g >= n) index = 0;
  LONG w = pdlFontWidth(rec, set, index);
  if (w == 0) {
    const DWORD fallback = ifi->jWinCharSet == SYMBOL_CHARSET ? 32 : 0;
    w = fallback < n ? pdlFontWidth(rec, set, fallback) : ifi->fwdAveCharWidth;
    if (w == 0) w = ifi->fwdAveCharWidth;
  }
  return w;
}

LONG NotionalWidth(PDEV *pdev, const FONTENTRY &e, HGLYPH g, FLONG type) {
  LONG w = RawWidth(pdev, e, g, type);
  const WORD units = pdlFontU16(e.pMetrics, FM_WIDTH_UNITS);
  if (units != FM_WIDTH_UNITS_NOTIONAL) w = static_cast<LONG>(static_cast<long long>(w) * 7200 / units);
  return w;
}

}  // namespace

LONG pdlDeviceGlyphWidth(PDEV *pdev, const FONTENTRY *e, HGLYPH g, FLONG type) {
  return e ? NotionalWidth(pdev, *e, g, type) : 0;
}

namespace {

const FONTENTRY *EntryOf(DHPDEV dhpdev, FONTOBJ *pfo, PDEV **pdevOut) {
  if (!pdlValidatePDEV(dhpdev)) return nullptr;
  PDEV *pdev = AsPdev(dhpdev);
  *pdevOut = pdev;
  return pfo ? pdlFontEntry(pdev, pfo->iFace) : nullptr;
}

LARGE_INTEGER Quad(double v) {
  LARGE_INTEGER q;
  q.QuadPart = static_cast<LONGLONG>(std::llround(v * 4294967296.0));
  return q;
}

// A vector length with the sign of the untransformed value, in 28.4, rounded.
LONG SignedLength(const Xf &x, double vx, double vy, double sign) {
  const double len = x.Length(vx, vy) * 16;
  return SnapFix(sign < 0 ? -len : len);
}

POINTL RoundPoint(const Xf &x, double vx, double vy) {
  double ox, oy;
  x.Apply(vx, vy, &ox, &oy);
  return POINTL{static_cast<LONG>(std::lround(ox)), static_cast<LONG>(std::lround(oy))};
}

void FillGlyphData(PDEV *pdev, const FONTENTRY &e, FONTOBJ *pfo, const Xf &x, HGLYPH hg, GLYPHDATA *gd) {
  const BYTE *rec = e.pMetrics;
  const IFIMETRICS *ifi = pdlFontIfi(rec);
  memset(gd, 0, sizeof *gd);
  gd->hg = hg;
  const double w = NotionalWidth(pdev, e, hg, pfo->flFontType);
  const LONG top = ifi->rclFontBox.top, bottom = ifi->rclFontBox.bottom;
  // The notional y axis of the transform points down: the ascent is -top.
  gd->fxInkTop = SignedLength(x, 0, -top, top);
  gd->fxInkBottom = SignedLength(x, 0, -bottom, bottom);
  gd->fxD = SnapFix(x.Length(w, 0) * 16);
  double dx, dy;
  x.Apply(w, 0, &dx, &dy);
  gd->ptqD.x = Quad(dx);
  gd->ptqD.y = Quad(dy);
  gd->fxA = 0;
  gd->fxAB = gd->fxD;
  const DWORD spacing = pdlFontU32(rec, FM_VERSION) >= 2 ? pdlFontU32(rec, FM_SPACING) : 0;
  if (spacing) {
    const DWORD n = pdlFontWidthCount(rec, e.pSymbolSet);
    const DWORD index = hg < n ? static_cast<DWORD>(hg) : 0;
    const SHORT a = static_cast<SHORT>(pdlFontU16(rec, spacing + 4 * index));
    const SHORT b = static_cast<SHORT>(pdlFontU16(rec, spacing + 4 * index + 2));
    gd->fxA = SignedLength(x, a, 0, a);
    gd->fxAB = SignedLength(x, a + b, 0, a + b);
  }
}

// The vertical-metrics block of a record (version 3), or nullptr.
const BYTE *VerticalBlock(const BYTE *rec, DWORD *size) {
  if (pdlFontU32(rec, FM_VERSION) < 3) return nullptr;
  const DWORD at = pdlFontU32(rec, FM_VERTICAL);
  if (!at) return nullptr;
  *size = pdlFontU32(rec, FM_SIZE) - at;
  return rec + at;
}

void FillDeviceMetrics(PDEV *pdev, const FONTENTRY &e, const Xf &x, FD_DEVICEMETRICS *dm, bool withLeading) {
  const BYTE *rec = e.pMetrics;
  const IFIMETRICS *ifi = pdlFontIfi(rec);
  memset(dm, 0, sizeof *dm);
  const bool doubleByte = pdlFontU32(rec, FM_FLAGS) & FMF_DOUBLE_BYTE;
  double bx, by, sx, sy;
  x.Apply(1000, 0, &bx, &by);
  x.Apply(0, -ifi->fwdUnitsPerEm, &sx, &sy);
  const double bl = std::sqrt(bx * bx + by * by), sl = std::sqrt(sx * sx + sy * sy);
  dm->pteBase = {static_cast<FLOAT>(bl ? bx / bl : 1), static_cast<FLOAT>(bl ? by / bl : 0)};
  dm->pteSide = {static_cast<FLOAT>(sl ? sx / sl : 0), static_cast<FLOAT>(sl ? sy / sl : -1)};
  const double h = sl;  // the em height in pixels
  dm->cxMax = static_cast<ULONG>(std::ceil(x.Length(ifi->fwdMaxCharInc, 0)));
  const bool fixedPitch = ifi->fwdMaxCharInc == ifi->fwdAveCharWidth;
  dm->lD = fixedPitch ? static_cast<LONG>(dm->cxMax) : 0;
  const LONG asc = doubleByte ? ifi->fwdWinAscender : ifi->rclFontBox.top;
  LONG desc = doubleByte ? ifi->fwdWinDescender : ifi->rclFontBox.bottom;
  if (desc < 0) desc = -desc;
  dm->fxMaxAscender = SnapFix(x.Length(0, asc) * 16);
  dm->fxMaxDescender = SnapFix(x.Length(0, desc) * 16);
  DWORD blockSize = 0;
  if (const BYTE *block = VerticalBlock(rec, &blockSize)) {
    VdmxTable table(block, blockSize);
    if (const BYTE *entry = table.Find(-static_cast<LONG>(std::lround(h)))) {
      const SHORT yMax = static_cast<SHORT>(entry[2] | entry[3] << 8);
      const SHORT yMin = static_cast<SHORT>(entry[4] | entry[5] << 8);
      dm->fxMaxAscender = yMax * 16;
      dm->fxMaxDescender = (yMin < 0 ? -yMin : yMin) * 16;
    }
  }
  dm->cyMax = static_cast<ULONG>((dm->fxMaxAscender + dm->fxMaxDescender) / 16);
  dm->ptlUnderline1 = RoundPoint(x, 0, -ifi->fwdUnderscorePosition);
  if (doubleByte)
    dm->ptlStrikeOut = RoundPoint(x, 0, -ifi->fwdStrikeoutPosition);
  else
    dm->ptlStrikeOut = RoundPoint(x, 0, -(ifi->fwdXHeight ? ifi->fwdXHeight / 2.0 : asc / 2.0));
  dm->ptlULThickness = RoundPoint(x, 0, ifi->fwdUnderscoreSize);
  dm->ptlSOThickness = RoundPoint(x, 0, ifi->fwdUnderscoreSize);
  dm->cjGlyphMax = 0;
  dm->fdxQuantized = {static_cast<FLOAT>(x.m11), static_cast<FLOAT>(x.m12), static_cast<FLOAT>(x.m21),
                      static_cast<FLOAT>(x.m22)};
  dm->lNonLinearMaxCharWidth = static_cast<LONG>(dm->cxMax);
  dm->lNonLinearAvgCharWidth = static_cast<LONG>(std::lround(x.Length(ifi->fwdAveCharWidth, 0)));
  if (!withLeading) return;
  // External leading: the family's customary leading in points, less the internal leading.
  const LONG units = pdlFontU16(rec, FM_WIDTH_UNITS);
  const LONG yres = static_cast<LONG>(pdev->ulYRes);
  const LONG hpx = static_cast<LONG>(std::lround(h));
  const LONG points = MulDiv(hpx, units, yres * 100);
  LONG leading;
  const BYTE family = ifi->jWinPitchAndFamily & 0xF0;
  if (family == FF_ROMAN)
    leading = 2;
  else if (family == FF_SWISS)
    leading = points <= 12 ? 2 : points == 13 ? 3 : 4;
  else
    leading = MulDiv(points, 196, ifi->fwdUnitsPerEm);
  const LONG boxHeight = ifi->rclFontBox.top - ifi->rclFontBox.bottom;
  const LONG internal = MulDiv(boxHeight - ifi->fwdUnitsPerEm, hpx, ifi->fwdUnitsPerEm);
  LONG ext = (MulDiv(leading, yres * 100, units) - (internal > 0 ? internal : 0)) * 16;
  if (ext < 0 || fixedPitch) ext = 0;
  dm->lNonLinearExtLeading = ext;
  if (fixedPitch) dm->lNonLinearIntLeading = 0;
}

// One glyph set per font, built on the first query and kept in the pool.
FD_GLYPHSET *BuildGlyphSet(PDEV *pdev, const FONTENTRY &e) {
  const BYTE *rec = e.pMetrics;
  const BYTE *set = e.pSymbolSet;
  struct Run {
    WCHAR low;
    DWORD count;
    DWORD firstHandle;
  };
  // Two passes: count, then fill.
  auto walk = [&](auto &&emit) {
    const bool database = (e.flags & FONTENTRY_DATABASE) && pdlFontU32(rec, FM_GLYPHSET);
    const bool filter = !database && !(pdlFontU32(rec, FM_FLAGS) & FMF_DOUBLE_BYTE);
    auto keep = [&](DWORD position) { return !filter || pdlFontWidth(rec, set, position) != 0; };
    if (database) {
      const DWORD at = pdlFontU32(rec, FM_GLYPHSET);
      for (WORD i = 0, n = pdlFontU16(rec, at); i < n; ++i) {
        const BYTE *r = rec + at + 2 + 6 * i;
        const WORD first = pdlFontU16(r, 0), last = pdlFontU16(r, 2), pos = pdlFontU16(r, 4);
        for (DWORD c = first; c <= last; ++c) emit(static_cast<WCHAR>(c), pos + (c - first), true);
      }
    } else if (set) {
      const DWORD at = pdlFontU32(set, SYMSET_RANGES);
      for (WORD i = 0, n = pdlFontU16(set, SYMSET_RANGE_COUNT); i < n; ++i) {
        const BYTE *r = set + at + 6 * i;
        const WORD first = pdlFontU16(r, 0), last = pdlFontU16(r, 2), pos = pdlFontU16(r, 4);
        for (DWORD c = first; c <= last; ++c) emit(static_cast<WCHAR>(c), pos + (c - first), keep(pos + (c - first)));
      }
    } else {
      for (DWORD c = 0; c < 256; ++c) emit(static_cast<WCHAR>(c), c, keep(c));
    }
  };
  DWORD runs = 0, glyphs = 0;
  LONG last = -2;
  walk([&](WCHAR c, DWORD, bool included) {
    if (!included) return;
    if (static_cast<LONG>(c) != last + 1) ++runs;
    last = c;
    ++glyphs;
  });
  const size_t head = offsetof(FD_GLYPHSET, awcrun) + (runs ? runs : 1) * sizeof(WCRUN);
  const size_t headAligned = (head + alignof(HGLYPH) - 1) / alignof(HGLYPH) * alignof(HGLYPH);
  auto *gs = static_cast<FD_GLYPHSET *>(pdlPoolAllocZero(pdev->pPool, headAligned + glyphs * sizeof(HGLYPH)));
  if (!gs) return nullptr;
  auto *handles = reinterpret_cast<HGLYPH *>(reinterpret_cast<BYTE *>(gs) + headAligned);
  gs->cjThis = static_cast<ULONG>(offsetof(FD_GLYPHSET, awcrun) + runs * sizeof(WCRUN));
  gs->flAccel = 0;
  gs->cGlyphsSupported = glyphs;
  gs->cRuns = runs;
  DWORD r = 0, g = 0;
  last = -2;
  walk([&](WCHAR c, DWORD position, bool included) {
    if (!included) return;
    if (static_cast<LONG>(c) != last + 1) {
      gs->awcrun[r].wcLow = c;
      gs->awcrun[r].cGlyphs = 0;
      gs->awcrun[r].phg = handles + g;
      ++r;
    }
    ++gs->awcrun[r - 1].cGlyphs;
    handles[g++] = position;
    last = c;
  });
  return gs;
}

}  // namespace

BOOL APIENTRY pdlQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ *pfo, ULONG iMode, HGLYPH *phg, PVOID pvWidths,
                                    ULONG cGlyphs) {
  PDEV *pdev = nullptr;
  const FONTENTRY *e = EntryOf(dhpdev, pfo, &pdev);
  if (!pdev) return FALSE;
  if (iMode != QAW_GETWIDTHS && iMode != QAW_GETEASYWIDTHS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (cGlyphs == 0) return TRUE;
  if (!e || !phg || !pvWidths) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Xf x;
  GetXf(pfo, &x);
  auto *out = static_cast<USHORT *>(pvWidths);
  for (ULONG i = 0; i < cGlyphs; ++i) {
    const double w = NotionalWidth(pdev, *e, phg[i], pfo->flFontType);
    const LONG v = SnapFix(std::ceil(x.Length(w, 0) * 16));
    // A 12.4 width holds up to 4095 pixels; wider glyphs keep the largest it can say.
    out[i] = static_cast<USHORT>(v < 0 ? 0 : v > 0xFFF0 ? 0xFFF0 : v);
  }
  return TRUE;
}

LONG APIENTRY pdlQueryFontData(DHPDEV dhpdev, FONTOBJ *pfo, ULONG iMode, HGLYPH hg, GLYPHDATA *pgd, PVOID pv,
                               ULONG cjSize) {
  PDEV *pdev = nullptr;
  const FONTENTRY *e = EntryOf(dhpdev, pfo, &pdev);
  Xf x;
  if (!pdev || !e || !GetXf(pfo, &x)) {
    if (pdev) SetLastError(ERROR_INVALID_PARAMETER);
    return FD_ERROR;
  }
  switch (iMode) {
    case QFD_GLYPHANDBITMAP:
      // Device fonts have no bitmaps: the metrics only.
      if (pgd) FillGlyphData(pdev, *e, pfo, x, hg, pgd);
      return 0;
    case QFD_MAXEXTENTS: {
      if (pv) {
        if (cjSize < sizeof(FD_DEVICEMETRICS)) {
          SetLastError(ERROR_INSUFFICIENT_BUFFER);
          return FD_ERROR;
        }
        FillDeviceMetrics(pdev, *e, x, static_cast<FD_DEVICEMETRICS *>(pv), pgd != nullptr);
      }
      return static_cast<LONG>(sizeof(FD_DEVICEMETRICS));
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FD_ERROR;
  }
}

PVOID APIENTRY pdlQueryFontTree(DHPDEV dhpdev, ULONG_PTR, ULONG iFace, ULONG iMode, ULONG_PTR *pid) {
  if (pid) *pid = 0;
  if (!pdlValidatePDEV(dhpdev)) return nullptr;
  PDEV *pdev = AsPdev(dhpdev);
  const FONTENTRY *e = pdlFontEntry(pdev, iFace);
  if (!e || (iMode != QFT_KERNPAIRS && iMode != QFT_GLYPHSET)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BYTE *rec = e->pMetrics;
  if (iMode == QFT_KERNPAIRS) {
    if (!pdlFontU32(rec, FM_KERN_COUNT)) return nullptr;
    return const_cast<BYTE *>(rec + pdlFontU32(rec, FM_KERN_PAIRS));
  }
  const LONG index = static_cast<LONG>(iFace) - 1;
  if (pdev->cGlyphSets <= index) {
    const LONG n = pdev->cDeviceFonts + pdev->cFileFonts;
    auto **grown = static_cast<FD_GLYPHSET **>(pdlPoolAllocZero(pdev->pPool, sizeof(FD_GLYPHSET *) * n));
    if (!grown) return nullptr;
    if (pdev->cGlyphSets) memcpy(grown, pdev->ppGlyphSets, sizeof(FD_GLYPHSET *) * pdev->cGlyphSets);
    pdlPoolFree(pdev->pPool, pdev->ppGlyphSets);
    pdev->ppGlyphSets = grown;
    pdev->cGlyphSets = n;
  }
  if (!pdev->ppGlyphSets[index]) pdev->ppGlyphSets[index] = BuildGlyphSet(pdev, *e);
  return pdev->ppGlyphSets[index];
}

ULONG APIENTRY pdlGetGlyphMode(DHPDEV dhpdev, FONTOBJ *) {
  // Glyphs of device fonts are never bitmaps the engine must cache as paths; a device context
  // that is no sound one gets 0 and the error.
  return pdlValidatePDEV(dhpdev) ? FO_GLYPHBITS : 0;
}
