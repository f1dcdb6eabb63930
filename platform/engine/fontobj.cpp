// FONTOBJ services: the realised font's IFIMETRICS, glyph set, glyph handles, glyph data with
// bitmaps, the TrueType file and its tables, glyph attributes and summary information.
#include <winddi.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/ddi_objects.h"
#include "engine/text_objects.h"

namespace plat::engine {

namespace {

FWORD fw(int v) { return static_cast<FWORD>(std::clamp(v, -32768, 32767)); }

void put_name(std::vector<uint8_t> &buf, PTRDIFF *field, const std::u16string &s) {
  *field = static_cast<PTRDIFF>(buf.size());
  const auto *p = reinterpret_cast<const uint8_t *>(s.c_str());
  buf.insert(buf.end(), p, p + (s.size() + 1) * sizeof(char16_t));
}

// The engine's IFIMETRICS of a TrueType face, with its four names after the record.
std::vector<uint8_t> build_ifimetrics(const fonts::RealizedFont &rf) {
  const fonts::FaceInfo &f = rf.face();
  IFIMETRICS ifi{};
  std::vector<uint8_t> buf(sizeof(IFIMETRICS));
  PTRDIFF fam, style, face, uniq;
  put_name(buf, &fam, f.family);
  put_name(buf, &style, f.style);
  put_name(buf, &face, f.full_name);
  put_name(buf, &uniq, f.postscript_name.empty() ? f.full_name : f.postscript_name);
  while (buf.size() % 4) buf.push_back(0);
  ifi.cjThis = static_cast<ULONG>(buf.size());
  ifi.dpwszFamilyName = fam;
  ifi.dpwszStyleName = style;
  ifi.dpwszFaceName = face;
  ifi.dpwszUniqueName = uniq;
  ifi.lItalicAngle = f.italic_angle;
  ifi.jWinCharSet = f.charset;
  ifi.jWinPitchAndFamily = static_cast<BYTE>((f.fixed_pitch ? FIXED_PITCH : VARIABLE_PITCH) | f.family_class);
  ifi.usWinWeight = static_cast<USHORT>(f.weight);
  ifi.flInfo = FM_INFO_TECH_TRUETYPE | FM_INFO_ARB_XFORMS | FM_INFO_RETURNS_OUTLINES | FM_INFO_RETURNS_BITMAPS |
               FM_INFO_1BPP | FM_INFO_8BPP | FM_INFO_RIGHT_HANDED | FM_INFO_NOT_CONTIGUOUS | FM_INFO_FAMILY_EQUIV;
  if (f.fixed_pitch) ifi.flInfo |= FM_INFO_OPTICALLY_FIXED_PITCH | FM_INFO_CONSTANT_WIDTH;
  if (f.italic) ifi.fsSelection |= FM_SEL_ITALIC;
  if (f.weight >= FW_BOLD) ifi.fsSelection |= FM_SEL_BOLD;
  if (!f.italic && f.weight < FW_BOLD) ifi.fsSelection |= FM_SEL_REGULAR;
  ifi.fsType = f.fs_type;
  ifi.fwdUnitsPerEm = fw(f.units_per_em);
  ifi.fwdLowestPPEm = fw(f.lowest_ppem);
  ifi.fwdWinAscender = fw(f.win_ascent);
  ifi.fwdWinDescender = fw(f.win_descent);
  ifi.fwdMacAscender = fw(f.hhea_ascender);
  ifi.fwdMacDescender = fw(f.hhea_descender);
  ifi.fwdMacLineGap = fw(f.hhea_line_gap);
  ifi.fwdTypoAscender = fw(f.typo_ascender);
  ifi.fwdTypoDescender = fw(f.typo_descender);
  ifi.fwdTypoLineGap = fw(f.typo_line_gap);
  ifi.fwdAveCharWidth = fw(f.avg_char_width);
  ifi.fwdMaxCharInc = fw(f.max_advance);
  ifi.fwdCapHeight = fw(f.cap_height);
  ifi.fwdXHeight = fw(f.x_height);
  ifi.fwdSubscriptXSize = fw(f.sub_x_size);
  ifi.fwdSubscriptYSize = fw(f.sub_y_size);
  ifi.fwdSubscriptXOffset = fw(f.sub_x_offset);
  ifi.fwdSubscriptYOffset = fw(-f.sub_y_offset);
  ifi.fwdSuperscriptXSize = fw(f.sup_x_size);
  ifi.fwdSuperscriptYSize = fw(f.sup_y_size);
  ifi.fwdSuperscriptXOffset = fw(f.sup_x_offset);
  ifi.fwdSuperscriptYOffset = fw(f.sup_y_offset);
  ifi.fwdUnderscoreSize = fw(f.underline_thickness);
  ifi.fwdUnderscorePosition = fw(f.underline_position);
  ifi.fwdStrikeoutSize = fw(f.strikeout_size);
  ifi.fwdStrikeoutPosition = fw(f.strikeout_position);
  uint16_t first = f.first_char, last = f.last_char;
  if (f.symbol && first >= 0xF000) first = static_cast<uint16_t>(first - 0xF000);
  if (f.symbol && last >= 0xF000) last = static_cast<uint16_t>(last - 0xF000);
  ifi.wcFirstChar = first;
  ifi.wcLastChar = last;
  ifi.wcBreakChar = 0x20;
  ifi.wcDefaultChar = first > 0 ? static_cast<WCHAR>(first - 1) : 0x1F;
  ifi.chFirstChar = static_cast<BYTE>(std::min<int>(first, 0xFF));
  ifi.chLastChar = static_cast<BYTE>(std::min<int>(last, 0xFF));
  ifi.chBreakChar = 0x20;
  ifi.chDefaultChar = static_cast<BYTE>(ifi.wcDefaultChar & 0xFF);
  ifi.ptlBaseline = {1, 0};
  ifi.ptlAspect = {1, 1};
  ifi.ptlCaret = {f.caret_run, f.caret_rise ? f.caret_rise : 1};
  ifi.rclFontBox = {f.x_min, f.y_max, f.x_max, f.y_min};
  std::memcpy(ifi.achVendId, f.vendor, 4);
  ifi.cKerningPairs = static_cast<ULONG>(rf.kerning_pairs().size());
  std::memcpy(&ifi.panose, f.panose, sizeof ifi.panose);
  std::memcpy(buf.data(), &ifi, sizeof ifi);
  return buf;
}

// FD_GLYPHSET of the face: runs of consecutive characters with their glyph indices.
void build_glyphset(EngFont &font) {
  auto map = font.tt->char_map();
  std::vector<std::pair<size_t, size_t>> runs;  // [begin, end) into map
  for (size_t i = 0; i < map.size(); ++i) {
    if (!runs.empty() && map[i].first == map[i - 1].first + 1 && i - runs.back().first < 0xFFFF)
      runs.back().second = i + 1;
    else
      runs.emplace_back(i, i + 1);
  }
  size_t head = offsetof(FD_GLYPHSET, awcrun) + std::max<size_t>(runs.size(), 1) * sizeof(WCRUN);
  head = (head + 7) & ~size_t(7);
  size_t total = head + map.size() * sizeof(HGLYPH);
  font.glyphset.assign(total, 0);
  auto *gs = reinterpret_cast<FD_GLYPHSET *>(font.glyphset.data());
  gs->cjThis = static_cast<ULONG>(total);
  gs->flAccel = 0;
  gs->cGlyphsSupported = static_cast<ULONG>(map.size());
  gs->cRuns = static_cast<ULONG>(runs.size());
  auto *hg = reinterpret_cast<HGLYPH *>(font.glyphset.data() + head);
  for (size_t r = 0; r < runs.size(); ++r) {
    WCRUN &w = gs->awcrun[r];
    w.wcLow = map[runs[r].first].first;
    w.cGlyphs = static_cast<USHORT>(runs[r].second - runs[r].first);
    w.phg = hg + runs[r].first;
  }
  for (size_t i = 0; i < map.size(); ++i) hg[i] = map[i].second;
  std::vector<HGLYPH> all(hg, hg + map.size());
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  font.all_handles = std::move(all);
}

LARGE_INTEGER quad(double v) {
  LARGE_INTEGER q;
  q.QuadPart = static_cast<LONGLONG>(std::llround(v * 4294967296.0));
  return q;
}

}  // namespace

EngFont::~EngFont() { signature = 0; }

EngFont *eng_font(FONTOBJ *pfo) {
  auto *f = reinterpret_cast<EngFont *>(pfo);
  return f && f->signature == kFontSignature ? f : nullptr;
}

std::unique_ptr<EngFont> make_truetype_font(const std::shared_ptr<fonts::RealizedFont> &rf, LONG dpi_x, LONG dpi_y,
                                            ULONG style_size) {
  auto f = std::make_unique<EngFont>();
  f->tt = rf;
  FONTOBJ &fo = f->fo;
  fo.iUniq = rf->uniq();
  fo.iFace = rf->face().index + 1;
  fo.flFontType = FO_TYPE_TRUETYPE;
  if (rf->sim_bold()) fo.flFontType |= FO_SIM_BOLD;
  if (rf->sim_italic()) fo.flFontType |= FO_SIM_ITALIC;
  fo.iTTUniq = static_cast<ULONG_PTR>(rf->face().file->uniq());
  fo.iFile = fo.iTTUniq;
  fo.sizLogResPpi = {dpi_x, dpi_y};
  fo.ulStyleSize = style_size;
  const fonts::FaceInfo &face = rf->face();
  fo.cxMax = static_cast<ULONG>(std::lround((face.x_max - face.x_min) * rf->em_px() * rf->width_scale() /
                                            face.units_per_em)) + 1;
  double s = rf->em_px() / face.units_per_em;
  const fonts::Xform2 &x = rf->xform();
  f->xform = {static_cast<FLOATL>(x.xx * s * rf->width_scale()), static_cast<FLOATL>(x.yx * s * rf->width_scale()),
              static_cast<FLOATL>(-x.xy * s), static_cast<FLOATL>(-x.yy * s)};
  f->ifi = build_ifimetrics(*rf);
  return f;
}

EngFont::Glyph *font_glyph(EngFont &font, HGLYPH hg, bool want_bits) {
  std::lock_guard<std::recursive_mutex> g(font.mu);
  auto &slot = font.glyphs[hg];
  if (!slot) slot = std::make_unique<EngFont::Glyph>();
  EngFont::Glyph &gl = *slot;
  if (font.tt) {
    const fonts::RealizedFont &rf = *font.tt;
    if (gl.gd.hg != hg || gl.gd.fxD == 0) {
      int32_t adv = rf.advance(hg);
      fonts::GlyphInk ink = rf.ink(hg);
      gl.gd.hg = hg;
      gl.gd.fxD = adv * 16;
      gl.gd.fxA = ink.a * 16;
      gl.gd.fxAB = (ink.a + ink.b) * 16;
      gl.gd.fxInkTop = ink.top * 16;
      gl.gd.fxInkBottom = ink.bottom * 16;
      const fonts::Xform2 &x = rf.xform();
      gl.gd.ptqD.x = quad(adv * x.xx);
      gl.gd.ptqD.y = quad(adv * x.yx);
    }
    if (want_bits && !gl.have_bits) {
      auto bm = rf.mono_bitmap(hg);
      int32_t w = bm->width, h = bm->height, left = bm->left, top = bm->top;
      bool empty = w <= 0 || h <= 0;
      if (empty) w = h = 1, left = 0, top = 0;
      size_t row = static_cast<size_t>((w + 7) / 8);
      size_t bytes = offsetof(GLYPHBITS, aj) + row * static_cast<size_t>(h);
      gl.bits.assign((bytes + 7) / 8 + 1, 0);
      auto *gb = reinterpret_cast<GLYPHBITS *>(gl.bits.data());
      gb->ptlOrigin = {left, top};
      gb->sizlBitmap = {w, h};
      if (!empty) std::memcpy(gb->aj, bm->bits.data(), std::min(bm->bits.size(), row * static_cast<size_t>(h)));
      gl.gd.rclInk = empty ? RECTL{0, 0, 0, 0} : RECTL{left, top, left + w, top + h};
      gl.gd.gdf.pgb = gb;
      gl.have_bits = true;
    }
    return &gl;
  }
  // A test font holds its glyphs already.
  if (!font.dhpdev) return gl.have_bits ? &gl : nullptr;
  if (font.query_font_data) {
    if (gl.gd.hg != hg || (want_bits && !gl.have_bits)) {
      GLYPHDATA gd{};
      if (want_bits) {
        LONG need = font.query_font_data(font.dhpdev, &font.fo, QFD_GLYPHANDBITMAP, hg, &gd, nullptr, 0);
        if (need > 0 && need < (1 << 24)) {
          gl.bits.assign(static_cast<size_t>(need + 7) / 8 + 1, 0);
          if (font.query_font_data(font.dhpdev, &font.fo, QFD_GLYPHANDBITMAP, hg, &gd, gl.bits.data(),
                                   static_cast<ULONG>(need)) != static_cast<LONG>(FD_ERROR)) {
            gd.gdf.pgb = reinterpret_cast<GLYPHBITS *>(gl.bits.data());
            gl.have_bits = true;
          }
        }
      } else if (font.query_font_data(font.dhpdev, &font.fo, QFD_GLYPHANDBITMAP, hg, &gd, nullptr, 0) ==
                 static_cast<LONG>(FD_ERROR)) {
        return nullptr;
      }
      gd.hg = hg;
      if (!gl.have_bits) gd.gdf.pgb = nullptr;
      gl.gd = gd;
    }
    return &gl;
  }
  return nullptr;
}

}  // namespace plat::engine

using namespace plat;
using namespace plat::engine;

namespace {

POINTFIX fix(double x, double y) {
  return POINTFIX{static_cast<FIX>(std::lround(x * 16)), static_cast<FIX>(std::lround(y * 16))};
}

// The glyph's outline as a path of closed figures in 28.4 device coordinates relative to the
// character origin, quadratic segments as cubic Béziers; false for a glyph without one.
bool build_outline_path(EngFont &f, HGLYPH hg, PATHOBJ *po) {
  if (f.tt) {
    fonts::GlyphOutline outline;
    if (!f.tt->outline(hg, &outline) || outline.empty()) return false;
    for (const fonts::OutlineContour &c : outline) {
      double cx = c.start[0], cy = c.start[1];
      if (!PATHOBJ_bMoveTo(po, fix(cx, cy))) return false;
      for (const fonts::OutlineSegment &s : c.segs) {
        if (s.type == fonts::OutlineSegment::Line) {
          POINTFIX p = fix(s.pts[0][0], s.pts[0][1]);
          if (!PATHOBJ_bPolyLineTo(po, &p, 1)) return false;
          cx = s.pts[0][0], cy = s.pts[0][1];
        } else if (s.type == fonts::OutlineSegment::Conic) {
          const double qx = s.pts[0][0], qy = s.pts[0][1], ex = s.pts[1][0], ey = s.pts[1][1];
          POINTFIX b[3] = {fix(cx + 2.0 / 3 * (qx - cx), cy + 2.0 / 3 * (qy - cy)),
                           fix(ex + 2.0 / 3 * (qx - ex), ey + 2.0 / 3 * (qy - ey)), fix(ex, ey)};
          if (!PATHOBJ_bPolyBezierTo(po, b, 3)) return false;
          cx = ex, cy = ey;
        } else {
          POINTFIX b[3] = {fix(s.pts[0][0], s.pts[0][1]), fix(s.pts[1][0], s.pts[1][1]), fix(s.pts[2][0], s.pts[2][1])};
          if (!PATHOBJ_bPolyBezierTo(po, b, 3)) return false;
          cx = s.pts[2][0], cy = s.pts[2][1];
        }
      }
      if (!PATHOBJ_bCloseFigure(po)) return false;
    }
    return true;
  }
  auto it = f.test_outlines.find(hg);
  if (it == f.test_outlines.end()) return false;
  const std::vector<POINTFIX> &pts = it->second.first;
  ULONG begin = 0;
  for (ULONG end : it->second.second) {
    if (end <= begin || end > pts.size()) return false;
    if (!PATHOBJ_bMoveTo(po, pts[begin])) return false;
    if (end - begin > 1 && !PATHOBJ_bPolyLineTo(po, const_cast<POINTFIX *>(&pts[begin + 1]), end - begin - 1))
      return false;
    if (!PATHOBJ_bCloseFigure(po)) return false;
    begin = end;
  }
  return begin > 0;
}

ULONG glyph_path(EngFont *f, HGLYPH hg, PVOID *ppvGlyph) {
  // Device fonts have no outline the engine could give.
  if (!f->tt && f->test_outlines.empty()) return 0;
  EngFont::Glyph *g = f->tt ? font_glyph(*f, hg, false) : nullptr;
  std::lock_guard<std::recursive_mutex> lock(f->mu);
  auto path = std::make_unique<EngPath>();
  path->refresh();
  if (!build_outline_path(*f, hg, &path->po)) return 0;
  f->glyph_path = std::move(path);
  f->path_glyph = g ? g->gd : GLYPHDATA{};
  f->path_glyph.hg = hg;
  f->path_glyph.gdf.ppo = &f->glyph_path->po;
  *ppvGlyph = &f->path_glyph;
  return 1;
}

}  // namespace

WINGDIAPI ULONG APIENTRY FONTOBJ_cGetGlyphs(FONTOBJ *pfo, ULONG iMode, ULONG cGlyph, HGLYPH *phg, PVOID *ppvGlyph) {
  EngFont *f = eng_font(pfo);
  if (!f || !phg || !ppvGlyph || cGlyph == 0) return 0;
  try {
    if (iMode == FO_PATHOBJ) return glyph_path(f, phg[0], ppvGlyph);
    if (iMode != FO_GLYPHBITS) return 0;
    EngFont::Glyph *g = font_glyph(*f, phg[0], true);
    if (!g || !g->have_bits) return 0;
    *ppvGlyph = &g->gd;
    return 1;
  } catch (...) {
    return 0;
  }
}

WINGDIAPI XFORMOBJ *APIENTRY FONTOBJ_pxoGetXform(FONTOBJ *pfo) {
  EngFont *f = eng_font(pfo);
  if (!f) return nullptr;
  try {
    std::lock_guard<std::recursive_mutex> g(f->mu);
    if (!f->xo) {
      // The rows of the kept transform are the device images of the notional x axis (the
      // baseline) and of the notional y axis pointing down: XFORM's (eM11, eM12), (eM21, eM22).
      auto x = std::make_unique<EngXform>();
      x->m11 = f->xform.eXX;
      x->m12 = f->xform.eXY;
      x->m21 = f->xform.eYX;
      x->m22 = f->xform.eYY;
      f->xo = std::move(x);
    }
    return &f->xo->xo;
  } catch (...) {
    return nullptr;
  }
}

WINGDIAPI IFIMETRICS *APIENTRY FONTOBJ_pifi(FONTOBJ *pfo) {
  EngFont *f = eng_font(pfo);
  if (!f) return nullptr;
  if (f->device_ifi) return const_cast<IFIMETRICS *>(f->device_ifi);
  return f->ifi.empty() ? nullptr : reinterpret_cast<IFIMETRICS *>(f->ifi.data());
}

WINGDIAPI FD_GLYPHSET *APIENTRY FONTOBJ_pfdg(FONTOBJ *pfo) {
  EngFont *f = eng_font(pfo);
  if (!f) return nullptr;
  if (f->device_glyphs) return const_cast<FD_GLYPHSET *>(f->device_glyphs);
  if (!f->tt) return nullptr;
  try {
    std::lock_guard<std::recursive_mutex> g(f->mu);
    if (f->glyphset.empty()) build_glyphset(*f);
    return reinterpret_cast<FD_GLYPHSET *>(f->glyphset.data());
  } catch (...) {
    return nullptr;
  }
}

WINGDIAPI ULONG APIENTRY FONTOBJ_cGetAllGlyphHandles(FONTOBJ *pfo, HGLYPH *phg) {
  EngFont *f = eng_font(pfo);
  if (!f) return 0;
  try {
    std::vector<HGLYPH> handles;
    if (f->tt) {
      if (!FONTOBJ_pfdg(pfo)) return 0;
      handles = f->all_handles;
    } else if (const FD_GLYPHSET *gs = f->device_glyphs) {
      for (ULONG r = 0; r < gs->cRuns; ++r) {
        const WCRUN &w = gs->awcrun[r];
        for (USHORT i = 0; i < w.cGlyphs; ++i) handles.push_back(w.phg ? w.phg[i] : static_cast<HGLYPH>(w.wcLow + i));
      }
    }
    if (phg) std::copy(handles.begin(), handles.end(), phg);
    return static_cast<ULONG>(handles.size());
  } catch (...) {
    return 0;
  }
}

WINGDIAPI PVOID APIENTRY FONTOBJ_pvTrueTypeFontFile(FONTOBJ *pfo, ULONG *pcjFile) {
  EngFont *f = eng_font(pfo);
  if (pcjFile) *pcjFile = 0;
  if (f && f->test_file) {
    if (pcjFile) *pcjFile = f->test_file_size;
    return const_cast<void *>(f->test_file);
  }
  if (!f || !f->tt) return nullptr;
  const fonts::FontFile &file = *f->tt->face().file;
  if (pcjFile) *pcjFile = static_cast<ULONG>(file.size());
  return const_cast<uint8_t *>(file.data());
}

WINGDIAPI PBYTE APIENTRY FONTOBJ_pjOpenTypeTablePointer(FONTOBJ *pfo, ULONG ulTag, ULONG *pcjTable) {
  EngFont *f = eng_font(pfo);
  if (pcjTable) *pcjTable = 0;
  if (!f || !f->tt) return nullptr;
  const fonts::FaceInfo &face = f->tt->face();
  const uint8_t *t;
  uint32_t len;
  // The tag is given as the four characters in file order packed big-endian ('cmap' = 0x636D6170).
  if (!fonts::find_table(face.file->data(), face.file->size(), face.index, ulTag, &t, &len)) return nullptr;
  if (pcjTable) *pcjTable = len;
  return const_cast<PBYTE>(t);
}

WINGDIAPI PFD_GLYPHATTR APIENTRY FONTOBJ_pQueryGlyphAttrs(FONTOBJ *pfo, ULONG iMode) {
  EngFont *f = eng_font(pfo);
  if (!f || !f->tt || iMode != FO_ATTR_MODE_ROTATE) return nullptr;
  try {
    std::lock_guard<std::recursive_mutex> g(f->mu);
    if (f->glyph_attrs.empty()) {
      // No glyph of a horizontal face needs rotating: every bit is clear.
      ULONG n = f->tt->num_glyphs();
      f->glyph_attrs.assign(offsetof(FD_GLYPHATTR, aGlyphAttr) + (n + 7) / 8 + 1, 0);
      auto *a = reinterpret_cast<FD_GLYPHATTR *>(f->glyph_attrs.data());
      a->cjThis = static_cast<ULONG>(f->glyph_attrs.size());
      a->cGlyphs = n;
      a->iMode = iMode;
    }
    return reinterpret_cast<PFD_GLYPHATTR>(f->glyph_attrs.data());
  } catch (...) {
    return nullptr;
  }
}

WINGDIAPI VOID APIENTRY FONTOBJ_vGetInfo(FONTOBJ *pfo, ULONG cjSize, FONTINFO *pfi) {
  EngFont *f = eng_font(pfo);
  if (!f || !pfi || cjSize < sizeof(ULONG)) return;
  FONTINFO info{};
  info.cjThis = sizeof info;
  ULONG w = pfo->cxMax + 2, h = w;
  if (f->tt) {
    const fonts::FaceInfo &face = f->tt->face();
    info.flCaps = FO_OUTLINE_CAPABLE;
    info.cGlyphsSupported = face.num_glyphs;
    h = static_cast<ULONG>(std::lround((face.y_max - face.y_min) * f->tt->em_px() / face.units_per_em)) + 2;
  } else {
    info.flCaps = FO_DEVICE_FONT;
    if (f->device_glyphs) info.cGlyphsSupported = f->device_glyphs->cGlyphsSupported;
  }
  ULONG head = static_cast<ULONG>(offsetof(GLYPHBITS, aj));
  info.cjMaxGlyph1 = head + ((w + 7) / 8) * h;
  info.cjMaxGlyph4 = head + ((w + 1) / 2) * h;
  info.cjMaxGlyph8 = head + w * h;
  info.cjMaxGlyph32 = head + w * 4 * h;
  std::memcpy(pfi, &info, std::min<size_t>(cjSize, sizeof info));
}
