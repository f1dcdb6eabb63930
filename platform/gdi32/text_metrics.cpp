// Font metrics of the DC's selected font: GetTextMetricsW, GetOutlineTextMetricsW,
// GetTextFaceW, text extents, character widths and ABC widths, GetFontData, GetGlyphOutlineW,
// GetKerningPairsW, and the DC's character extra and justification. Values are in logical
// units of the DC (device pixels through its transform).
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/text.h"
#include "gdi32/text_font.h"

using namespace plat;
using namespace plat::gdi;

namespace {

template <class R, class F>
R with_font(HDC hdc, R fail, F f) {
  return with_dc(hdc, fail, [&](Dc &dc) -> R {
    TextFont t;
    if (!dc_text_font(dc, &t)) return fail;
    return f(dc, t);
  });
}

void fill_text_metrics(const TextFont &t, TEXTMETRICW *tm) {
  std::memset(tm, 0, sizeof *tm);
  tm->tmAscent = to_logical_y(t, t.ascent);
  tm->tmDescent = to_logical_y(t, t.descent);
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  tm->tmInternalLeading = to_logical_y(t, t.internal_leading);
  tm->tmExternalLeading = to_logical_y(t, t.external_leading);
  tm->tmAveCharWidth = to_logical_x(t, t.ave_width);
  tm->tmMaxCharWidth = to_logical_x(t, t.max_width);
  tm->tmWeight = t.weight;
  tm->tmOverhang = 0;
  tm->tmDigitizedAspectX = t.dpi_x;
  tm->tmDigitizedAspectY = t.dpi_y;
  bool fixed;
  BYTE family;
  if (t.tt) {
    const fonts::FaceInfo &f = t.tt->face();
    uint16_t first = f.first_char, last = f.last_char;
    if (f.symbol && first >= 0xF000) first = static_cast<uint16_t>(first - 0xF000);
    if (f.symbol && last >= 0xF000) last = static_cast<uint16_t>(last - 0xF000);
    // The range starts two below the first character, the default character just before it.
    tm->tmFirstChar = static_cast<WCHAR>(first >= 2 ? first - 2 : 0);
    tm->tmLastChar = last;
    tm->tmDefaultChar = static_cast<WCHAR>(tm->tmFirstChar + 1);
    tm->tmBreakChar = f.symbol ? static_cast<WCHAR>(first) : 0x20;
    tm->tmItalic = (f.italic || t.tt->sim_italic()) ? 255 : 0;
    fixed = f.fixed_pitch;
    family = f.family_class;
  } else {
    const IFIMETRICS &ifi = *t.dev->ifi;
    tm->tmFirstChar = ifi.wcFirstChar;
    tm->tmLastChar = ifi.wcLastChar;
    tm->tmDefaultChar = ifi.wcDefaultChar;
    tm->tmBreakChar = ifi.wcBreakChar;
    tm->tmItalic = (t.dev->face.italic || t.lf.lfItalic) ? 255 : 0;
    fixed = (ifi.jWinPitchAndFamily & 3) == FIXED_PITCH;
    family = ifi.jWinPitchAndFamily & 0xF0;
  }
  tm->tmUnderlined = t.lf.lfUnderline ? 255 : 0;
  tm->tmStruckOut = t.lf.lfStrikeOut ? 255 : 0;
  // TMPF_FIXED_PITCH set means a variable-pitch font.
  tm->tmPitchAndFamily = static_cast<BYTE>((fixed ? 0 : TMPF_FIXED_PITCH) | family |
                                           (t.tt ? TMPF_VECTOR | TMPF_TRUETYPE : TMPF_DEVICE));
  tm->tmCharSet = t.charset;
}

// Advance of each character in device pixels with the character extra (device).
std::vector<LONG> device_advances(const TextFont &t, const WCHAR *s, size_t n, bool glyph_indices = false) {
  std::vector<LONG> adv(n);
  for (size_t i = 0; i < n; ++i) adv[i] = t.advance_of_glyph(glyph_indices ? s[i] : t.glyph(s[i]));
  return adv;
}

// Logical advances: device advances to logical units, then character extra and the
// justification spread over the break characters.
std::vector<LONG> logical_advances(Dc &dc, const TextFont &t, const WCHAR *s, size_t n) {
  std::vector<LONG> dev = device_advances(t, s, n);
  std::vector<LONG> out(n);
  const TextSpacing &sp = dc_text_spacing(dc);
  WCHAR brk = 0x20;
  int breaks_left = sp.break_count, extra_left = sp.break_extra;
  for (size_t i = 0; i < n; ++i) {
    out[i] = to_logical_x(t, dev[i]) + sp.char_extra;
    if (breaks_left > 0 && s[i] == brk) {
      int share = extra_left / breaks_left;
      out[i] += share;
      extra_left -= share;
      --breaks_left;
    }
  }
  return out;
}

bool bad_string(LPCWSTR s, int count) { return count < 0 || (count > 0 && !s); }

DWORD swap32(DWORD v) { return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24); }

FIXED to_fixed(double v) {
  auto i = static_cast<int32_t>(std::lround(v * 65536.0));
  FIXED f;
  f.fract = static_cast<WORD>(i & 0xFFFF);
  f.value = static_cast<short>(i >> 16);
  return f;
}

}  // namespace

WINGDIAPI BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm) {
  if (!tm) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return with_font(hdc, FALSE, [&](Dc &, TextFont &t) -> BOOL {
    fill_text_metrics(t, tm);
    return TRUE;
  });
}

WINGDIAPI int WINAPI GetTextFaceW(HDC hdc, int count, LPWSTR face) {
  if (face && count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return with_font(hdc, 0, [&](Dc &, TextFont &t) -> int {
    if (!face) return static_cast<int>(t.face_name.size() + 1);
    size_t n = std::min(t.face_name.size(), static_cast<size_t>(count - 1));
    std::copy(t.face_name.begin(), t.face_name.begin() + static_cast<ptrdiff_t>(n), face);
    face[n] = 0;
    return static_cast<int>(n + 1);
  });
}

WINGDIAPI BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size) {
  if (!size || bad_string(text, count)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return with_font(hdc, FALSE, [&](Dc &dc, TextFont &t) -> BOOL {
    LONG w = 0;
    for (LONG a : logical_advances(dc, t, text, static_cast<size_t>(count))) w += a;
    size->cx = w;
    size->cy = to_logical_y(t, t.ascent + t.descent);
    return TRUE;
  });
}

WINGDIAPI BOOL WINAPI GetTextExtentPointW(HDC hdc, LPCWSTR text, int count, LPSIZE size) {
  return GetTextExtentPoint32W(hdc, text, count, size);
}

WINGDIAPI BOOL WINAPI GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int max_extent, LPINT fit, LPINT dx,
                                            LPSIZE size) {
  if (!size || bad_string(text, count)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return with_font(hdc, FALSE, [&](Dc &dc, TextFont &t) -> BOOL {
    auto adv = logical_advances(dc, t, text, static_cast<size_t>(count));
    LONG w = 0;
    int fits = 0;
    for (int i = 0; i < count; ++i) {
      w += adv[static_cast<size_t>(i)];
      if (dx) dx[i] = w;
      if (fit && (max_extent < 0 || w <= max_extent)) fits = i + 1;
    }
    if (fit) *fit = max_extent < 0 ? count : fits;
    size->cx = w;
    size->cy = to_logical_y(t, t.ascent + t.descent);
    return TRUE;
  });
}

WINGDIAPI BOOL WINAPI GetCharWidth32W(HDC hdc, UINT first, UINT last, LPINT widths) {
  if (!widths || last < first || last > 0xFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return with_font(hdc, FALSE, [&](Dc &, TextFont &t) -> BOOL {
    for (UINT c = first; c <= last; ++c)
      widths[c - first] = to_logical_x(t, t.advance_of_glyph(t.glyph(static_cast<WCHAR>(c))));
    return TRUE;
  });
}

WINGDIAPI BOOL WINAPI GetCharWidthW(HDC hdc, UINT first, UINT last, LPINT widths) {
  return GetCharWidth32W(hdc, first, last, widths);
}

WINGDIAPI BOOL WINAPI GetCharABCWidthsW(HDC hdc, UINT first, UINT last, LPABC abc) {
  if (!abc || last < first || last > 0xFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return with_font(hdc, FALSE, [&](Dc &, TextFont &t) -> BOOL {
    if (!t.tt) {  // TrueType fonts only, as documented
      SetLastError(ERROR_INVALID_FUNCTION);
      return FALSE;
    }
    for (UINT c = first; c <= last; ++c) {
      fonts::GlyphInk k = t.tt->ink(t.glyph(static_cast<WCHAR>(c)));
      ABC &r = abc[c - first];
      r.abcA = to_logical_x(t, k.a);
      r.abcB = static_cast<UINT>(to_logical_x(t, k.b));
      r.abcC = to_logical_x(t, k.a + k.b + k.c) - r.abcA - static_cast<int>(r.abcB);
    }
    return TRUE;
  });
}

WINGDIAPI UINT WINAPI GetOutlineTextMetricsW(HDC hdc, UINT size, LPOUTLINETEXTMETRICW otm) {
  return with_font(hdc, 0u, [&](Dc &, TextFont &t) -> UINT {
    if (!t.tt) {
      SetLastError(ERROR_INVALID_FUNCTION);
      return 0;
    }
    const fonts::FaceInfo &f = t.tt->face();
    std::u16string names[4] = {f.family, f.full_name, f.style, f.full_name};
    size_t need = sizeof(OUTLINETEXTMETRICW);
    for (auto &n : names) need += (n.size() + 1) * sizeof(WCHAR);
    if (!otm) return static_cast<UINT>(need);
    if (size < sizeof(OUTLINETEXTMETRICW)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    std::vector<uint8_t> buf(need, 0);
    OUTLINETEXTMETRICW o{};
    o.otmSize = static_cast<UINT>(need);
    fill_text_metrics(t, &o.otmTextMetrics);
    std::memcpy(&o.otmPanoseNumber, f.panose, sizeof o.otmPanoseNumber);
    o.otmfsSelection = f.fs_selection;
    o.otmfsType = f.fs_type;
    o.otmsCharSlopeRise = f.caret_rise;
    o.otmsCharSlopeRun = f.caret_run;
    o.otmItalicAngle = f.italic_angle;
    o.otmEMSquare = static_cast<UINT>(f.units_per_em);
    double s = t.tt->em_px() / f.units_per_em;
    auto ly = [&](double units) { return to_logical_y(t, units * s); };
    auto lx = [&](double units) { return to_logical_x(t, units * s * t.tt->width_scale()); };
    o.otmAscent = ly(f.typo_ascender);
    o.otmDescent = ly(f.typo_descender);
    o.otmLineGap = static_cast<UINT>(std::max<LONG>(0, ly(f.typo_line_gap)));
    o.otmsCapEmHeight = static_cast<UINT>(ly(f.cap_height));
    o.otmsXHeight = static_cast<UINT>(ly(f.x_height));
    o.otmrcFontBox = {lx(f.x_min), ly(f.y_max), lx(f.x_max), ly(f.y_min)};
    o.otmMacAscent = ly(f.hhea_ascender);
    o.otmMacDescent = ly(f.hhea_descender);
    o.otmMacLineGap = static_cast<UINT>(std::max<LONG>(0, ly(f.hhea_line_gap)));
    o.otmusMinimumPPEM = static_cast<UINT>(f.lowest_ppem);
    o.otmptSubscriptSize = {lx(f.sub_x_size), ly(f.sub_y_size)};
    o.otmptSubscriptOffset = {lx(f.sub_x_offset), ly(f.sub_y_offset)};
    o.otmptSuperscriptSize = {lx(f.sup_x_size), ly(f.sup_y_size)};
    o.otmptSuperscriptOffset = {lx(f.sup_x_offset), ly(f.sup_y_offset)};
    o.otmsStrikeoutSize = static_cast<UINT>(ly(f.strikeout_size));
    o.otmsStrikeoutPosition = ly(f.strikeout_position);
    o.otmsUnderscoreSize = ly(f.underline_thickness);
    o.otmsUnderscorePosition = ly(f.underline_position);
    size_t off = sizeof(OUTLINETEXTMETRICW);
    PSTR *fields[4] = {&o.otmpFamilyName, &o.otmpFaceName, &o.otmpStyleName, &o.otmpFullName};
    for (int i = 0; i < 4; ++i) {
      *fields[i] = reinterpret_cast<PSTR>(static_cast<uintptr_t>(off));
      std::memcpy(buf.data() + off, names[i].c_str(), (names[i].size() + 1) * sizeof(WCHAR));
      off += (names[i].size() + 1) * sizeof(WCHAR);
    }
    std::memcpy(buf.data(), &o, sizeof o);
    size_t n = std::min<size_t>(size, need);
    std::memcpy(otm, buf.data(), n);
    return static_cast<UINT>(n);
  });
}

WINGDIAPI DWORD WINAPI GetFontData(HDC hdc, DWORD table, DWORD offset, PVOID buffer, DWORD size) {
  return with_font(hdc, static_cast<DWORD>(GDI_ERROR), [&](Dc &, TextFont &t) -> DWORD {
    if (!t.tt) {
      SetLastError(ERROR_INVALID_FUNCTION);
      return GDI_ERROR;
    }
    const fonts::FaceInfo &f = t.tt->face();
    const uint8_t *p = f.file->data();
    size_t len = f.file->size();
    const DWORD ttcf = 0x66637474;  // 'ttcf' as passed: the whole collection
    if (table != 0 && table != ttcf) {
      const uint8_t *tp;
      uint32_t tl;
      // The tag comes as its four characters in memory order (little-endian DWORD).
      if (!fonts::find_table(p, len, f.index, swap32(table), &tp, &tl)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return GDI_ERROR;
      }
      p = tp;
      len = tl;
    } else if (table == 0 && f.index > 0) {
      uint32_t base;
      if (fonts::sfnt_offset(p, len, f.index, &base)) {
        p += base;
        len -= base;
      }
    }
    if (offset > len) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return GDI_ERROR;
    }
    size_t avail = len - offset;
    if (!buffer || size == 0) return static_cast<DWORD>(avail);
    size_t n = std::min<size_t>(avail, size);
    std::memcpy(buffer, p + offset, n);
    return static_cast<DWORD>(n);
  });
}

WINGDIAPI DWORD WINAPI GetGlyphOutlineW(HDC hdc, UINT ch, UINT format, LPGLYPHMETRICS gm, DWORD size,
                                        LPVOID buffer, const MAT2 *mat) {
  if (!gm || !mat) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return GDI_ERROR;
  }
  return with_font(hdc, static_cast<DWORD>(GDI_ERROR), [&](Dc &, TextFont &t) -> DWORD {
    if (!t.tt) {
      SetLastError(ERROR_INVALID_FUNCTION);
      return GDI_ERROR;
    }
    auto fx = [](FIXED f) { return static_cast<double>(static_cast<int32_t>(f.value) * 65536 + f.fract) / 65536.0; };
    // The matrix applies in y-up space after the font's own transform.
    const fonts::Xform2 &b = t.tt->xform();
    double B[2][2] = {{b.xx, b.xy}, {-b.yx, -b.yy}};
    double M[2][2] = {{fx(mat->eM11), fx(mat->eM21)}, {fx(mat->eM12), fx(mat->eM22)}};
    double C[2][2];
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) C[i][j] = M[i][0] * B[0][j] + M[i][1] * B[1][j];
    fonts::Xform2 x{C[0][0], C[0][1], -C[1][0], -C[1][1]};
    auto rf = fonts::RealizedFont::get(t.tt->face_ptr(), t.tt->em_px(), t.tt->width_scale(), x, t.tt->sim_bold(),
                                       t.tt->sim_italic());
    UINT fmt = format & ~(GGO_GLYPH_INDEX | GGO_UNHINTED);
    uint32_t glyph = (format & GGO_GLYPH_INDEX) ? ch : rf->glyph_index(ch);
    int32_t adv = rf->advance(glyph);
    fonts::GlyphBitmap bm;
    if (!rf->bitmap(glyph, fmt >= GGO_GRAY2_BITMAP && fmt <= GGO_GRAY8_BITMAP, &bm)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return GDI_ERROR;
    }
    GLYPHMETRICS g{};
    g.gmBlackBoxX = static_cast<UINT>(std::max(1, bm.width));
    g.gmBlackBoxY = static_cast<UINT>(std::max(1, bm.height));
    g.gmptGlyphOrigin = {bm.width > 0 ? bm.left : 0, bm.height > 0 ? -bm.top : 0};
    g.gmCellIncX = static_cast<short>(std::lround(adv * C[0][0]));
    g.gmCellIncY = static_cast<short>(std::lround(adv * C[1][0]));
    *gm = g;
    if (fmt == GGO_METRICS) return 0;
    if (fmt == GGO_BITMAP || (fmt >= GGO_GRAY2_BITMAP && fmt <= GGO_GRAY8_BITMAP)) {
      bool gray = fmt != GGO_BITMAP;
      size_t row = gray ? (static_cast<size_t>(bm.width) + 3) & ~size_t(3)
                        : ((static_cast<size_t>(bm.width) + 31) / 32) * 4;
      size_t need = row * static_cast<size_t>(bm.height);
      if (!buffer || size == 0) return static_cast<DWORD>(need);
      if (size < need) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return GDI_ERROR;
      }
      int levels = fmt == GGO_GRAY2_BITMAP ? 5 : fmt == GGO_GRAY4_BITMAP ? 17 : 65;
      auto *out = static_cast<uint8_t *>(buffer);
      std::memset(out, 0, need);
      for (int32_t y = 0; y < bm.height; ++y)
        for (int32_t i = 0; i < bm.pitch; ++i) {
          uint8_t v = bm.bits[static_cast<size_t>(y) * static_cast<size_t>(bm.pitch) + static_cast<size_t>(i)];
          out[static_cast<size_t>(y) * row + static_cast<size_t>(i)] =
              gray ? static_cast<uint8_t>((v * (levels - 1) + 127) / 255) : v;
        }
      return static_cast<DWORD>(need);
    }
    if (fmt == GGO_NATIVE || fmt == GGO_BEZIER) {
      fonts::GlyphOutline ol;
      if (!rf->outline(glyph, &ol)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return GDI_ERROR;
      }
      // TTPOLYGONHEADER per contour, then its curves; y up, 16.16 pixels.
      std::vector<uint8_t> out;
      auto put = [&](const void *p, size_t n) {
        const auto *b2 = static_cast<const uint8_t *>(p);
        out.insert(out.end(), b2, b2 + n);
      };
      auto pfx = [&](const double *p) {
        POINTFX q{to_fixed(p[0]), to_fixed(-p[1])};
        put(&q, sizeof q);
      };
      for (const auto &c : ol) {
        size_t head = out.size();
        TTPOLYGONHEADER h{};
        h.dwType = TT_POLYGON_TYPE;
        h.pfxStart = {to_fixed(c.start[0]), to_fixed(-c.start[1])};
        put(&h, sizeof h);
        size_t i = 0;
        while (i < c.segs.size()) {
          auto type = c.segs[i].type;
          size_t j = i;
          while (j < c.segs.size() && c.segs[j].type == type && (type == fonts::OutlineSegment::Line || j == i)) ++j;
          WORD prim = type == fonts::OutlineSegment::Line    ? TT_PRIM_LINE
                      : type == fonts::OutlineSegment::Conic ? TT_PRIM_QSPLINE
                                                             : TT_PRIM_CSPLINE;
          int per = type == fonts::OutlineSegment::Line ? 1 : type == fonts::OutlineSegment::Conic ? 2 : 3;
          WORD cpfx = static_cast<WORD>((j - i) * static_cast<size_t>(per));
          put(&prim, sizeof prim);
          put(&cpfx, sizeof cpfx);
          for (size_t k = i; k < j; ++k)
            for (int p = 0; p < per; ++p) pfx(c.segs[k].pts[p]);
          i = j;
        }
        DWORD cb = static_cast<DWORD>(out.size() - head);
        std::memcpy(out.data() + head, &cb, sizeof cb);
      }
      if (!buffer || size == 0) return static_cast<DWORD>(out.size());
      if (size < out.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return GDI_ERROR;
      }
      std::memcpy(buffer, out.data(), out.size());
      return static_cast<DWORD>(out.size());
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return GDI_ERROR;
  });
}

WINGDIAPI DWORD WINAPI GetKerningPairsW(HDC hdc, DWORD count, LPKERNINGPAIR pairs) {
  if (pairs && count == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return with_font(hdc, 0u, [&](Dc &, TextFont &t) -> DWORD {
    std::vector<KERNINGPAIR> out;
    if (t.tt) {
      double s = t.tt->em_px() * t.tt->width_scale() / t.tt->face().units_per_em;
      for (auto &k : t.tt->kerning_pairs())
        out.push_back({k.first, k.second, to_logical_x(t, k.amount * s)});
    } else if (t.dev && t.dev->kern) {
      double s = t.fo ? t.fo->device_scale : 1;
      for (const FD_KERNINGPAIR *k = t.dev->kern; k->wcFirst || k->wcSecond || k->fwdKern; ++k) {
        if (out.size() > 65536) break;
        out.push_back({k->wcFirst, k->wcSecond, to_logical_x(t, k->fwdKern * s)});
      }
    }
    if (!pairs) return static_cast<DWORD>(out.size());
    size_t n = std::min<size_t>(count, out.size());
    std::copy(out.begin(), out.begin() + static_cast<ptrdiff_t>(n), pairs);
    return static_cast<DWORD>(n);
  });
}

WINGDIAPI int WINAPI SetTextCharacterExtra(HDC hdc, int extra) {
  return with_dc(hdc, static_cast<int>(0x80000000), [&](Dc &dc) -> int {
    TextSpacing &s = dc_text_spacing(dc);
    int old = s.char_extra;
    s.char_extra = extra;
    return old;
  });
}

WINGDIAPI int WINAPI GetTextCharacterExtra(HDC hdc) {
  return with_dc(hdc, static_cast<int>(0x80000000), [&](Dc &dc) -> int { return dc_text_spacing(dc).char_extra; });
}

WINGDIAPI BOOL WINAPI SetTextJustification(HDC hdc, int break_extra, int break_count) {
  return with_dc(hdc, FALSE, [&](Dc &dc) -> BOOL {
    TextSpacing &s = dc_text_spacing(dc);
    s.break_count = break_count > 0 ? break_count : 0;
    s.break_extra = s.break_count ? break_extra : 0;
    return TRUE;
  });
}
