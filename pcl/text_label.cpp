// HP-GL/2 labels of text output (see text_label.h).
#include "text_label.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "channel.h"
#include "devfonts.h"
#include "symsets.h"
#include "unicode_pages.h"
#include "vector.h"
#include "vector_state.h"

namespace {

LONG Round(double v) { return static_cast<LONG>(std::lround(v)); }

// What a PCL selection string says of a font.
struct PARSEDSELECT {
  LONG symbolSet = -1;
  LONG weight = 0, style = 0, typeface = 0;
  bool hasWeight = false, hasStyle = false, hasTypeface = false;
};

PARSEDSELECT ParseSelection(const char *sel, DWORD limit) {
  PARSEDSELECT p;
  for (DWORD i = 0; i < limit && sel[i];) {
    if (sel[i] == 0x1b && i + 1 < limit && sel[i + 1] == '(' && i + 2 < limit && sel[i + 2] >= '0' && sel[i + 2] <= '9') {
      DWORD j = i + 2;
      LONG n = 0;
      while (j < limit && sel[j] >= '0' && sel[j] <= '9' && n < 100000) n = n * 10 + (sel[j++] - '0');
      if (j < limit && sel[j] >= '@' && sel[j] <= 'Z') p.symbolSet = n * 32 + (sel[j] - 64);
      i = j;
      continue;
    }
    if (sel[i] >= '0' && sel[i] <= '9') {
      DWORD j = i;
      long long n = 0;
      while (j < limit && sel[j] >= '0' && sel[j] <= '9') {
        if (n < 100000000) n = n * 10 + (sel[j] - '0');
        ++j;
      }
      if (j < limit && sel[j] == '.') {  // a fraction belongs to a size
        ++j;
        while (j < limit && sel[j] >= '0' && sel[j] <= '9') ++j;
      } else if (j < limit) {
        const char f = sel[j];
        if (f == 'B' || f == 'b') p.weight = static_cast<LONG>(n), p.hasWeight = true;
        if (f == 'S' || f == 's') p.style = static_cast<LONG>(n), p.hasStyle = true;
        if (f == 'T' || f == 't') p.typeface = static_cast<LONG>(n), p.hasTypeface = true;
      }
      i = j;
      continue;
    }
    ++i;
  }
  return p;
}

void Append(char *buf, DWORD size, DWORD *n, const char *format, LONG a = 0, LONG b = 0, LONG c = 0) {
  if (*n + 1 >= size) return;
  *n += pdlFormat(buf + *n, size - *n, format, a, b, c);
}

}  // namespace

void pdlSetLabelDirection(PDEV *pdev, TEXTRECORD *tr, BOOL withSize) {
  PDEVTEXTRUN &t = pdev->textRun;
  double rx, ry;
  pdlTextTransform(tr, 1000, 0, &rx, &ry);
  const double len = std::sqrt(rx * rx + ry * ry);
  if (len > 0) rx = rx * 1000 / len, ry = ry * 1000 / len;
  LONG run = Round(rx), rise = Round(ry);
  if (run == 0) rise = rise > 0 ? 1 : -1;
  else if (rise == 0) run = run > 0 ? 1 : -1;
  // Device y grows downwards; HP-GL/2's rise counts upwards.
  if (!t.fDirSet || t.iDirRun != run || t.iDirRise != rise) {
    pdlWriteFormat(pdev, LANG_HPGL2, "DI%d,%d", run, -rise);
    t.iDirRun = run;
    t.iDirRise = rise;
    t.fDirSet = 1;
  }
  if (withSize && tr->fCharSize && tr->iAscender != 0) {
    const LONG em = tr->iUnitsPerEm;
    const LONG w = Round(pdlTextTransformLength(tr, em * 1270.0 / pdev->ulXRes, 0));
    const LONG h = Round(pdlTextTransformLength(tr, 0, ((7 * em + 5) / 10) * 2540.0 / pdev->ulYRes));
    const bool mirrored = tr->m11 * tr->m22 - tr->m12 * tr->m21 < 0;
    pdlWriteFormat(pdev, LANG_HPGL2, "SI%d.%d%d%d,%s%d.%d%d%d", w / 1000, w / 100 % 10, w / 10 % 10, w % 10,
                   mirrored ? "-" : "", h / 1000, h / 100 % 10, h / 10 % 10, h % 10);
  }
  if (pdlInOutlineMode(pdev) && pdev->chan.iOutlinePenWidth) {
    pdlOutputString(pdev, LANG_HPGL2, "CF1");
    t.fOutlineModeUsed = 1;
  } else if (t.fOutlineModeUsed) {
    pdlOutputString(pdev, LANG_HPGL2, "CF2");
    t.fOutlineModeUsed = 0;
  }
}

BOOL pdlSelectDeviceFontHPGL(PDEV *pdev, TEXTRECORD *tr) {
  PDEVTEXTRUN &t = pdev->textRun;
  t.fLabelUsed = 1;
  const DWORD tag = ~tr->pfo->iUniq;
  if (t.dwFontHPGL == tag) return TRUE;
  pdlFlushTextRun(pdev);
  const BYTE *rec = tr->pEntry->pMetrics;
  const DWORD flags = pdlFontU32(rec, FM_FLAGS), size = pdlFontU32(rec, FM_SIZE);
  const bool fixedPitch = flags & FMF_FIXED_PITCH, fixedSize = flags & FMF_FIXED_SIZE;
  const LONG value = fixedPitch ? tr->iPitch : tr->iQuarterHeight;
  char buf[FORMAT_BUFFER_SIZE];
  DWORD n = 0;
  const DWORD hpglAt = pdlFontU32(rec, FM_HPGL_SELECT);
  if ((tr->pEntry->flags & FONTENTRY_DATABASE) && hpglAt && hpglAt < size) {
    n = pdlFormatSelection(buf, sizeof buf, reinterpret_cast<const char *>(rec + hpglAt), size - hpglAt, value, FALSE,
                           FALSE, FALSE);
  } else {
    const DWORD at = pdlFontU32(rec, FM_PCL_SELECT);
    PARSEDSELECT p;
    if (at && at < size) p = ParseSelection(reinterpret_cast<const char *>(rec + at), size - at);
    if (tr->fSimItalic) p.style = 1, p.hasStyle = true;
    if (tr->fSimBold) p.weight = 3, p.hasWeight = true;
    if (p.hasTypeface && p.typeface > 0x7FFF) {
      // HP-GL/2 takes 15-bit typefaces: copy the PCL font to soft font 1 and use that.
      pdlSelectDeviceFontPCL(pdev, tr);
      pdlOutputString(pdev, LANG_PCL, "\x1b*c1d6F");
      p.typeface = 1;
    }
    if (fixedSize) Append(buf, sizeof buf, &n, "SB1");
    Append(buf, sizeof buf, &n, "SD");
    if (p.symbolSet >= 0) Append(buf, sizeof buf, &n, "1,%d,", p.symbolSet);
    else if (!tr->pEntry->pSymbolSet) Append(buf, sizeof buf, &n, "1,277,");
    if (fixedPitch) {
      Append(buf, sizeof buf, &n, "2,0,3,%d.%d%d", value / 100, value / 10 % 10, value % 10);
      if (fixedSize) {
        const LONG h = tr->iQuarterHeight;
        Append(buf, sizeof buf, &n, ",4,%d.%d%d", h / 100, h / 10 % 10, h % 10);
      }
    } else {
      Append(buf, sizeof buf, &n, "2,1,4,%d.%d%d", value / 100, value / 10 % 10, value % 10);
    }
    if (p.hasWeight) Append(buf, sizeof buf, &n, ",6,%d", p.weight);
    if (p.hasStyle) Append(buf, sizeof buf, &n, ",5,%d", p.style);
    if (p.hasTypeface) Append(buf, sizeof buf, &n, ",7,%d", p.typeface);
    Append(buf, sizeof buf, &n, "SS");
  }
  pdlOutput(pdev, LANG_HPGL2, buf, n);
  t.iHeightHPGL = tr->iQuarterHeight;
  t.iPitchHPGL = fixedPitch ? tr->iPitch : 0;
  t.dwFontHPGL = tag;
  pdlSetLabelDirection(pdev, tr, TRUE);
  return TRUE;
}

double pdlLabelDeviceAdvance(PDEV *pdev, const TEXTRECORD *tr, HGLYPH g) {
  const LONG w = pdlDeviceGlyphWidth(pdev, tr->pEntry, g, tr->pfo->flFontType);
  double a = pdlTextTransformLength(tr, w, 0);
  if (!tr->fFixedPitch && tr->iHeight > 0 && tr->iHeight != tr->iQuarterHeight)
    a = a * tr->iQuarterHeight / tr->iHeight;
  return a;
}

void pdlWriteLabel(PDEV *pdev, const RECTL *window, const BYTE *bytes, LONG n) {
  PDEVTEXTRUN &t = pdev->textRun;
  pdlSetInputWindow(pdev, window);
  pdlMovePen(pdev, PEN_MOVE_ABSOLUTE, t.ptStart);
  const bool two = t.iByteMode != 0;
  BYTE out[2 * TEXT_RUN_LIMIT + 64];
  DWORD k = 0;
  auto term = [&](BYTE b) {
    if (two) out[k++] = 0;
    out[k++] = b;
  };
  bool etx = false;
  for (LONG i = 0; i < n; ++i)
    if (bytes[i] == 3) etx = true;
  if (!etx) {
    memcpy(out + k, "LB", 2);
    k += 2;
    memcpy(out + k, bytes, static_cast<size_t>(n));
    k += static_cast<DWORD>(n);
    if (window) out[k++] = '\r';
    term(3);
    pdlOutput(pdev, LANG_HPGL2, out, k);
  } else {
    pdlOutputString(pdev, LANG_HPGL2, "TD1");
    BYTE current = 3;
    LONG from = 0;
    auto part = [&](LONG to, bool last) {
      k = 0;
      memcpy(out, "LB", 2);
      k = 2;
      memcpy(out + k, bytes + from, static_cast<size_t>(to - from));
      k += static_cast<DWORD>(to - from);
      if (window && last) out[k++] = '\r';
      term(current);
      pdlOutput(pdev, LANG_HPGL2, out, k);
    };
    for (LONG i = 0; i < n; ++i) {
      if (bytes[i] != current) continue;
      // The part ends before a byte equal to the terminator in force; the other one takes over.
      part(i, false);
      current = current == 3 ? 0xFF : 3;
      k = 0;
      memcpy(out, "DT", 2);
      k = 2;
      if (two) out[k++] = 0;
      out[k++] = current;
      out[k++] = ';';
      pdlOutput(pdev, LANG_HPGL2, out, k);
      from = i;
    }
    part(n, true);
    if (current != 3) pdlOutput(pdev, LANG_HPGL2, "DT\x03;", 4);
    pdlOutputString(pdev, LANG_HPGL2, "TD0");
  }
  if (window) {
    pdev->chan.fPenSet = 0;
  } else {
    pdev->chan.ptPen = t.ptExpected;
    pdev->chan.fPenSet = 1;
  }
}

void pdlFlushLabelRun(PDEV *pdev, LONG n) {
  PDEVTEXTRUN &t = pdev->textRun;
  pdlSetRop(pdev, pdlInOutlineMode(pdev) && pdlOutlineMix(pdev) == 9 ? 168 : 252);
  pdlSetPixelPlacement(pdev, FALSE);
  CLIPOBJ *pco = t.pco;
  if (!pco) {
    pdlWriteLabel(pdev, nullptr, t.abRun, n);
    return;
  }
  if (pco->iDComplexity != DC_COMPLEX) {
    pdlWriteLabel(pdev, &pco->rclBounds, t.abRun, n);
    pdlSetInputWindow(pdev, nullptr);
    return;
  }
  struct {
    ULONG c;
    RECTL r[16];
  } e;
  RECTL pending{0, 0, 0, 0};
  bool have = false;
  CLIPOBJ_cEnumStart(pco, TRUE, CT_RECTANGLES, CD_ANY, 0);
  BOOL more;
  do {
    more = CLIPOBJ_bEnum(pco, sizeof e, reinterpret_cast<ULONG *>(&e));
    for (ULONG i = 0; i < e.c && i < 16; ++i) {
      const RECTL &r = e.r[i];
      if (!pdlRectsIntersect(&r, &t.rclString)) continue;
      if (have && r.left == pending.left && r.right == pending.right &&
          (r.top == pending.bottom || r.bottom == pending.top)) {
        pending.top = r.top < pending.top ? r.top : pending.top;
        pending.bottom = r.bottom > pending.bottom ? r.bottom : pending.bottom;
        continue;
      }
      if (have) pdlWriteLabel(pdev, &pending, t.abRun, n);
      pending = r;
      have = true;
    }
  } while (more);
  if (have) pdlWriteLabel(pdev, &pending, t.abRun, n);
  pdlSetInputWindow(pdev, nullptr);
}

void pdlEndLabelText(PDEV *pdev, TEXTRECORD *tr) {
  if (!tr->fOutline) pdlOutputString(pdev, LANG_HPGL2, "SB;");
  if (tr->fCharSize) pdlOutputString(pdev, LANG_HPGL2, "SI;");
  pdev->textRun.dwFontHPGL = 0;
}

void pdlSetDoubleByteMode(PDEV *pdev, LONG method, BOOL vertical, BOOL hpgl) {
  PDEVTEXTRUN &t = pdev->textRun;
  if (!(pdev->dwModelFlags & 0x100000)) {
    t.iByteMode = 0;
    return;
  }
  if (hpgl) {
    if (t.iParseMethod != method || t.fVertical != vertical) {
      pdlOutputString(pdev, LANG_HPGL2, !method ? "LM;" : vertical ? "LM3;" : "LM1;");
      t.iParseMethod = method;
      t.fVertical = vertical;
    }
    t.iByteMode = method ? 1 : 0;
    return;
  }
  if (t.iParseMethod != method) {
    pdlWriteFormat(pdev, LANG_PCL, "\x1b&t%dP", method);
    t.iParseMethod = method;
  }
  if (t.fVertical != vertical) {
    pdlWriteFormat(pdev, LANG_PCL, "\x1b&c%dT", vertical ? -1 : 0);
    t.fVertical = vertical;
  }
  t.iByteMode = method ? 2 : 0;
}
