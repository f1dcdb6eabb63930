// Text output: TextOutW and ExtTextOutW lay the string out (advance widths or lpDx, character
// extra and justification, alignment, escapement and the DC's transform) into the engine's
// STROBJ in page device coordinates, and hand the drawing to submit() like every other
// drawing call, so that a banding page records it and replays it once per band. On its
// target the text goes to the driver's DrvTextOut when the surface hooks text, with the
// clip as a CLIPOBJ (the band included), the text colour as the foreground brush, the
// background colour as the opaque brush for ETO_OPAQUE's rectangle (or the background box
// in the OPAQUE background mode) and the mix R2_COPYPEN; otherwise, or when the driver
// refuses, the engine draws the glyphs itself into the surface's bits (or the memory DC's
// bitmap) with the same objects.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/ddi_objects.h"
#include "engine/engine_objects.h"
#include "gdi32/draw_dispatch.h"
#include "gdi32/printer_dc.h"
#include "gdi32/screen_text.h"
#include "gdi32/text_font.h"
#include "gdi32/metafile_record.h"
#include "raster/surface.h"

using namespace plat;
using namespace plat::gdi;

namespace {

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

// A string as ExtTextOutW laid it out (page device coordinates) with the DC state it draws
// with, kept by a banding page until its bands are drawn.
struct TextOp {
  engine::EngFont *font = nullptr;  // the DC's realisation: lives as long as the DC
  std::u16string text;
  std::vector<GLYPHPOS> pos;
  std::vector<POINTQF> advances;
  DWORD code_page = 1252;
  ULONG char_inc = 0;
  FLONG accel = 0;
  RECTL background{};
  bool has_opaque = false;
  RECTL opaque{};
  raster::Rect bounds;              // everything the call may paint
  raster::Region clip;
  BrushSpec fore, back;
  // Placeholder mode (screen text): each glyph's box, its advance wide and the ascent high.
  bool boxes = false;
  LONG ascent = 0;
  std::vector<LONG> box_widths;
  COLORREF box_color = 0;
};

std::atomic<bool> g_text_boxes{false};

// The placeholder boxes of a string on a target with bits, clipped like its glyphs.
void draw_boxes(DrawTarget &t, const TextOp &op, const raster::Region &clip) {
  std::vector<raster::Rect> rects;
  for (size_t i = 0; i < op.pos.size() && i < op.box_widths.size(); ++i) {
    int32_t x = op.pos[i].ptl.x - t.offset.x, y = op.pos[i].ptl.y - t.offset.y;
    LONG w = op.box_widths[i];
    if (w > 0) rects.push_back(raster::Rect{x, y - op.ascent, x + w, y});
    else if (w < 0) rects.push_back(raster::Rect{x + w, y - op.ascent, x, y});
  }
  raster::Region r = raster::Region::from_rects(rects.data(), rects.size());
  r = raster::Region::combine(r, clip, raster::CombineMode::And).intersect(t.bits.rect());
  uint32_t v = raster::rgb_to_pixel(t.bits, op.box_color);
  for (const raster::Rect &b : r.rects())
    for (int32_t y = b.top; y < b.bottom; ++y)
      for (int32_t x = b.left; x < b.right; ++x) raster::put_pixel(t.bits, x, y, v);
}

RECTL moved(const RECTL &r, raster::Point o) { return RECTL{r.left - o.x, r.top - o.y, r.right - o.x, r.bottom - o.y}; }

// The text on one target: a fresh STROBJ offset to the target's origin, the clip limited to
// the target, the brushes realised for it.
bool exec_text(DrawTarget &t, const TextOp &op) {
  if (!t.has_bits && !t.printer) return true;  // information DCs draw nothing
  raster::Rect bounds{op.bounds.left - t.offset.x, op.bounds.top - t.offset.y, op.bounds.right - t.offset.x,
                      op.bounds.bottom - t.offset.y};
  engine::EngClip clip;
  if (!target_clipobj(t, op.clip, bounds, &clip)) return true;  // nothing visible here
  engine::EngString str;
  str.font = op.font;
  str.text = op.text;
  str.pos = op.pos;
  for (GLYPHPOS &gp : str.pos) gp.ptl = POINTL{gp.ptl.x - t.offset.x, gp.ptl.y - t.offset.y};
  str.advances = op.advances;
  str.code_page = op.code_page;
  STROBJ &so = str.so;
  so.cGlyphs = static_cast<ULONG>(str.pos.size());
  so.flAccel = op.accel;
  so.ulCharInc = op.char_inc;
  so.rclBkGround = moved(op.background, t.offset);
  so.pgp = nullptr;
  so.pwszOrg = str.text.data();
  RECTL opaque = moved(op.opaque, t.offset);
  auto fore = target_brush(t, op.fore);
  auto back = op.has_opaque ? target_brush(t, op.back) : nullptr;
  if (!fore) return true;
  BRUSHOBJ *opaque_bo = back ? &back->bo : nullptr;
  RECTL *opaque_rect = back ? &opaque : nullptr;
  POINTL org{0, 0};
  const MIX mix = static_cast<MIX>(R2_COPYPEN | (R2_COPYPEN << 8));
  if (t.printer && t.so && (t.hooks & HOOK_TEXTOUT) && op.font) {
    if (auto drv = driver_fn<PFN_DrvTextOut>(*t.printer, INDEX_DrvTextOut)) {
      if (drv(t.so, &str.so, &op.font->fo, &clip.co, nullptr, opaque_rect, &fore->bo, opaque_bo, &org, mix))
        return true;
      str.next = 0;  // the driver may have enumerated the glyphs
    }
  }
  if (!t.has_bits) return true;  // a device surface the engine has no bits of
  if (op.boxes && !t.printer) {
    str.pos.clear();
    str.so.cGlyphs = 0;
    engine::render_text(t.bits, str, engine::clip_region(&clip.co, t.bits.rect()), opaque_rect, opaque_bo, &fore->bo,
                        nullptr, raster::Point{0, 0}, mix);
    draw_boxes(t, op, target_clip(t, op.clip));
    return true;
  }
  return engine::render_text(t.bits, str, engine::clip_region(&clip.co, t.bits.rect()), opaque_rect, opaque_bo,
                             &fore->bo, nullptr, raster::Point{0, 0}, mix);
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

  auto op = std::make_shared<TextOp>();
  op->font = t.fo;
  op->text = std::move(str->text);
  op->pos = std::move(str->pos);
  op->advances = std::move(str->advances);
  op->code_page = str->code_page;
  op->char_inc = so.ulCharInc;
  op->accel = so.flAccel;
  op->background = so.rclBkGround;
  op->has_opaque = has_opaque;
  op->opaque = opaque;
  op->clip = std::move(clip);
  // Text is always drawn in solid colours: the nearest the device has, never a halftone.
  op->fore = solid_spec(dc, dc.attr.text_color);
  op->fore.dither = false;
  op->back = solid_spec(dc, dc.attr.bk_color);
  op->back.dither = false;
  // What the call may paint: the background box, the opaque rectangle and every glyph image
  // (an italic or a wide glyph may reach beyond its cell).
  raster::Rect b{so.rclBkGround.left, so.rclBkGround.top, so.rclBkGround.right, so.rclBkGround.bottom};
  auto grow = [&b](int64_t l, int64_t tp, int64_t r, int64_t bt) {
    auto c32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30)); };
    if (l >= r || tp >= bt) return;
    if (b.empty()) {
      b = raster::Rect{c32(l), c32(tp), c32(r), c32(bt)};
      return;
    }
    b.left = std::min(b.left, c32(l)), b.top = std::min(b.top, c32(tp));
    b.right = std::max(b.right, c32(r)), b.bottom = std::max(b.bottom, c32(bt));
  };
  if (has_opaque)
    grow(std::min(opaque.left, opaque.right), std::min(opaque.top, opaque.bottom), std::max(opaque.left, opaque.right),
         std::max(opaque.top, opaque.bottom));
  if (t.fo) {
    for (const GLYPHPOS &gp : op->pos) {
      engine::EngFont::Glyph *g = engine::font_glyph(*t.fo, gp.hg, true);
      const GLYPHBITS *gb = g && g->have_bits ? g->gd.gdf.pgb : nullptr;
      if (!gb) continue;
      int64_t l = int64_t(gp.ptl.x) + gb->ptlOrigin.x, tp = int64_t(gp.ptl.y) + gb->ptlOrigin.y;
      grow(l, tp, l + gb->sizlBitmap.cx, tp + gb->sizlBitmap.cy);
    }
  }
  if (dc.type != DcType::Printer && g_text_boxes.load()) {
    op->boxes = true;
    op->ascent = t.ascent;
    op->box_color = dc.attr.text_color;
    for (const GLYPHPOS &gp : op->pos) op->box_widths.push_back(t.advance_of_glyph(gp.hg));
    if (!op->pos.empty()) grow(op->pos.front().ptl.x - 2 * t.max_width, op->pos.front().ptl.y - t.ascent,
                               op->pos.back().ptl.x + 2 * t.max_width, op->pos.back().ptl.y + 1);
  }
  op->bounds = b;
  return submit(dc, [op](DrawTarget &target) { return exec_text(target, *op); }) ? TRUE : FALSE;
}

}  // namespace

namespace plat::gdi {
bool screen_text_boxes() { return g_text_boxes.load(); }
void set_screen_text_boxes(bool on) { g_text_boxes.store(on); }
}  // namespace plat::gdi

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
