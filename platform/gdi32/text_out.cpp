// Text output: TextOutW and ExtTextOutW lay the string out (advance widths or lpDx, character
// extra and justification, alignment, escapement and the DC's transform) into the engine's
// STROBJ, then send it with the FONTOBJ to the driver's DrvTextOut when the printer surface
// hooks text; otherwise, or when the driver refuses, the engine draws the glyphs itself into
// the surface (or the memory DC's bitmap), with the opaque rectangle and the clip.
//
// The CLIPOBJ and BRUSHOBJ of DrvTextOut belong to the graphics engine's drawing objects;
// until those exist text reaches the driver with NULL clip and brush objects, and the clip and
// colours are applied when the engine draws.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/engine_objects.h"
#include "gdi32/printer_dc.h"
#include "gdi32/text_font.h"
#include "gdi32/metafile_record.h"
#include "raster/surface.h"

using namespace plat;
using namespace plat::gdi;

namespace {

uint32_t pixel_for(const raster::Surface *s, ULONG format, COLORREF c) {
  unsigned luma = (299u * (c & 0xFF) + 587u * ((c >> 8) & 0xFF) + 114u * ((c >> 16) & 0xFF) + 500u) / 1000u;
  if (s && s->palette && s->palette_size) return raster::rgb_to_pixel(*s, c & 0xFFFFFF);
  switch (format) {
    case BMF_1BPP: return luma >= 128 ? 1u : 0u;  // 1 is white paper
    case BMF_4BPP: return luma >= 128 ? 15u : 0u;
    case BMF_8BPP: return luma;
    case BMF_16BPP: return ((c & 0xF8) << 7) | (((c >> 8) & 0xF8) << 2) | (((c >> 16) & 0xF8) >> 3);
    default: return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);  // 0x00RRGGBB
  }
}

RECTL device_rect(const Matrix &m, const RECT &r) {
  double xs[4], ys[4];
  m.apply(r.left, r.top, &xs[0], &ys[0]);
  m.apply(r.right, r.top, &xs[1], &ys[1]);
  m.apply(r.left, r.bottom, &xs[2], &ys[2]);
  m.apply(r.right, r.bottom, &xs[3], &ys[3]);
  RECTL o;
  o.left = round_coord(*std::min_element(xs, xs + 4));
  o.right = round_coord(*std::max_element(xs, xs + 4));
  o.top = round_coord(*std::min_element(ys, ys + 4));
  o.bottom = round_coord(*std::max_element(ys, ys + 4));
  return o;
}

BOOL ext_text_out(Dc &dc, int x, int y, UINT options, const RECT *rect, LPCWSTR text, UINT count, const INT *dx) {
  TextFont t;
  if (!dc_text_font(dc, &t)) return FALSE;
  const bool glyph_index = (options & ETO_GLYPH_INDEX) != 0;
  const bool pdy = (options & ETO_PDY) != 0;
  const TextSpacing &sp = dc_text_spacing(dc);
  const UINT align = dc.attr.text_align;

  auto str = std::make_unique<engine::EngString>();
  str->font = t.fo;
  str->text.assign(text, text + count);
  str->code_page = t.charset == SYMBOL_CHARSET ? 42 : 1252;

  // Baseline direction and "down" direction of the font in device space.
  fonts::Xform2 xf = t.tt ? t.tt->xform() : fonts::rotation_xform(t.lf.lfEscapement);
  double bx = xf.xx, by = xf.yx;
  double blen = std::hypot(bx, by);
  if (blen > 0) bx /= blen, by /= blen;
  double ux = -xf.xy, uy = -xf.yy;  // font -y, i.e. down
  double ulen = std::hypot(ux, uy);
  if (ulen > 0) ux /= ulen, uy /= ulen;

  // Device advances: lpDx in logical units, or the font's advances with the DC's extras.
  std::vector<double> adv(count), adv_y(count, 0.0);
  bool uniform = true;
  WCHAR brk = 0x20;
  int breaks_left = sp.break_count, extra_left = sp.break_extra;
  for (UINT i = 0; i < count; ++i) {
    HGLYPH g = glyph_index ? text[i] : t.glyph(text[i]);
    str->pos.push_back(GLYPHPOS{g, nullptr, POINTL{0, 0}});
    double a;
    if (dx) {
      a = (pdy ? dx[2 * i] : dx[i]) * t.sx;
      if (pdy) adv_y[i] = dx[2 * i + 1] * t.sy;
    } else {
      LONG lg = to_logical_x(t, t.advance_of_glyph(g)) + sp.char_extra;
      if (breaks_left > 0 && !glyph_index && text[i] == brk) {
        int share = extra_left / breaks_left;
        lg += share;
        extra_left -= share;
        --breaks_left;
      }
      a = lg * t.sx;
    }
    adv[i] = a;
    if (i > 0 && std::lround(adv[i]) != std::lround(adv[0])) uniform = false;
  }
  double total = 0;
  for (double a : adv) total += a;

  POINT ref{x, y};
  if (align & TA_UPDATECP) ref = dc.attr.cur_pos;
  double ox, oy;
  t.xf.apply(ref.x, ref.y, &ox, &oy);
  // Horizontal alignment along the baseline, vertical across it.
  UINT h = align & (TA_CENTER | TA_RIGHT), v = align & (TA_BASELINE | TA_BOTTOM);
  double shift = h == TA_CENTER ? -total / 2 : h == TA_RIGHT ? -total : 0;
  ox += shift * bx;
  oy += shift * by;
  if (v == TA_TOP) {
    ox += t.ascent * ux;
    oy += t.ascent * uy;
  } else if (v == TA_BOTTOM) {
    ox -= t.descent * ux;
    oy -= t.descent * uy;
  }
  double cum = 0, cum_y = 0;
  for (UINT i = 0; i < count; ++i) {
    str->pos[i].ptl = {round_coord(ox + cum * bx - cum_y * ux), round_coord(oy + cum * by - cum_y * uy)};
    double a = adv[i];
    LARGE_INTEGER qx, qy;
    qx.QuadPart = static_cast<LONGLONG>(std::llround(a * bx * 4294967296.0));
    qy.QuadPart = static_cast<LONGLONG>(std::llround(a * by * 4294967296.0));
    str->advances.push_back(POINTQF{qx, qy});
    cum += a;
    cum_y += adv_y[i];
  }

  STROBJ &so = str->so;
  so.cGlyphs = count;
  so.pwszOrg = str->text.data();
  so.pgp = nullptr;
  so.ulCharInc = (uniform && count > 0 && xf.upright()) ? static_cast<ULONG>(std::lround(adv[0])) : 0;
  FLONG acc = 0;
  LONG esc = ((t.lf.lfEscapement % 3600) + 3600) % 3600;
  if (xf.upright()) acc |= SO_HORIZONTAL;
  if (esc == 900 || esc == 2700) acc |= SO_VERTICAL;
  if (esc == 1800 || esc == 2700) acc |= SO_REVERSED;
  if (!dx && !sp.char_extra && !sp.break_count) acc |= SO_FLAG_DEFAULT_PLACEMENT;
  if (glyph_index) acc |= SO_GLYPHINDEX_TEXTOUT;
  if (pdy) acc |= SO_DXDY;
  if (sp.char_extra) acc |= SO_CHARACTER_EXTRA;
  if (sp.break_count) acc |= SO_BREAK_EXTRA;
  if (t.lf.lfEscapement != t.lf.lfOrientation) acc |= SO_ESC_NOT_ORIENT;
  so.flAccel = acc;
  // The background box: the cells from the ascent to the descent along the whole advance.
  {
    double corners[4][2];
    double end_x = ox + total * bx, end_y = oy + total * by;
    corners[0][0] = ox - t.ascent * ux, corners[0][1] = oy - t.ascent * uy;
    corners[1][0] = ox + t.descent * ux, corners[1][1] = oy + t.descent * uy;
    corners[2][0] = end_x - t.ascent * ux, corners[2][1] = end_y - t.ascent * uy;
    corners[3][0] = end_x + t.descent * ux, corners[3][1] = end_y + t.descent * uy;
    double l = corners[0][0], r = l, tp = corners[0][1], b = tp;
    for (auto &c : corners) {
      l = std::min(l, c[0]);
      r = std::max(r, c[0]);
      tp = std::min(tp, c[1]);
      b = std::max(b, c[1]);
    }
    so.rclBkGround = {round_coord(l), round_coord(tp), round_coord(r), round_coord(b)};
  }

  // The opaque rectangle: ETO_OPAQUE's, else the background box in the opaque mode.
  RECTL opaque{};
  bool has_opaque = false;
  if ((options & ETO_OPAQUE) && rect) {
    opaque = device_rect(t.xf, *rect);
    has_opaque = true;
  } else if (dc.attr.bk_mode == OPAQUE && count > 0) {
    opaque = so.rclBkGround;
    has_opaque = true;
  }
  raster::Region clip = dc_clip(dc);
  if ((options & ETO_CLIPPED) && rect) {
    RECTL c = device_rect(t.xf, *rect);
    clip = clip.intersect(raster::Rect{c.left, c.top, c.right, c.bottom});
  }

  if (align & TA_UPDATECP) {
    // The current position moves by the string's advance (logical x).
    dc.attr.cur_pos.x = ref.x + static_cast<LONG>(std::lround(total / t.sx)) *
                                    (h == TA_RIGHT ? -1 : h == TA_CENTER ? 0 : 1);
  }

  if (dc.type == DcType::Printer) {
    auto &p = static_cast<PrinterDc &>(dc);
    SURFOBJ *surf = printer_dc_surface(p);
    if (!surf) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    auto hs = engine::surface_get(surf->hsurf);
    auto drv = driver_fn<PFN_DrvTextOut>(p, INDEX_DrvTextOut);
    if (drv && hs && (hs->hooks & HOOK_TEXTOUT)) {
      POINTL org{0, 0};
      if (drv(surf, &str->so, &t.fo->fo, nullptr, nullptr, has_opaque ? &opaque : nullptr, nullptr, nullptr, &org,
              0x0D0D))
        return TRUE;
    }
    if (surf->iType != STYPE_BITMAP) return TRUE;  // nothing the engine can draw into
    uint32_t fore = pixel_for(nullptr, surf->iBitmapFormat, dc.attr.text_color);
    uint32_t back = pixel_for(nullptr, surf->iBitmapFormat, dc.attr.bk_color);
    return engine::render_string(surf, *str, has_opaque ? &opaque : nullptr, back, fore, &clip) ? TRUE : FALSE;
  }
  raster::Surface *px = dc.pixels();
  if (!px) return TRUE;  // information DCs draw nothing
  ULONG fmt = static_cast<ULONG>(px->format);
  uint32_t fore = pixel_for(px, fmt, dc.attr.text_color);
  uint32_t back = pixel_for(px, fmt, dc.attr.bk_color);
  return engine::render_string_to(*px, *str, has_opaque ? &opaque : nullptr, back, fore, &clip) ? TRUE : FALSE;
}

}  // namespace

WINGDIAPI BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT *rect, LPCWSTR text, UINT count,
                                  const INT *dx) {
  if (BOOL r; meta_ext_text_out(hdc, x, y, options, rect, text, count, dx, &r)) return r;  // metafile DC
  if ((count > 0 && !text) || count > 0x100000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return with_dc(hdc, FALSE, [&](Dc &dc) -> BOOL { return ext_text_out(dc, x, y, options, rect, text, count, dx); });
}

WINGDIAPI BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
  if (count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ExtTextOutW(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}
