// The engine's bit-block transfers on bitmap surfaces: EngBitBlt (ROP4 with source, mask,
// brush and brush origin), EngCopyBits, EngStretchBlt and EngStretchBltROP (the stretch
// modes, HALFTONE included, mirrored rectangles), EngPlgBlt (a source rectangle mapped onto a
// parallelogram), EngAlphaBlend and EngTransparentBlt, each with its clip and colour
// translation. A surface without bits cannot be drawn on here: the caller gets FALSE.
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/faults.h"
#include "engine/ddi_objects.h"
#include "engine/eng_calls.h"
#include "raster/blend.h"
#include "raster/rop.h"
#include "raster/stretch.h"

using namespace plat;
using namespace plat::engine;

namespace {

// Adds the last error to surface_view, so a caller can just return false. blt and stretch ask
// surface_view directly on their first look at the target, because a failure there may still lead
// to the device path; they come here once that is ruled out.
bool view(SURFOBJ *so, raster::Surface *out) {
  if (!surface_view(so, out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// Sorts the corners: left 10 and right 4 become 4 and 10. Mirroring is lost on the way, so stretch
// uses this only to find the device area and works out its signed sides itself.
raster::Rect ordered(const RECTL &r) {
  return raster::Rect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                      std::max(r.top, r.bottom)};
}

// Colours of the source for blends and halftoning: its palette as the XLATEOBJ knows it.
raster::Xlate source_to_rgb(XLATEOBJ *pxlo, const raster::Surface &src) {
  // An XLATEOBJ that xlate_from recognises brings its own source palette, which takes precedence
  // over a driver's table and over the surface's own colours.
  if (EngXlate *x = xlate_from(pxlo)) return raster::Xlate::to_rgb(x->src);
  // A driver's own table onto an RGB palette names each source index's colour.
  if (pxlo && (pxlo->flXlate & XO_TABLE) && pxlo->iDstType == PAL_RGB && pxlo->pulXlate && pxlo->cEntries)
    return xlate_of(pxlo);
  return raster::Xlate::to_rgb(src);
}

// Does the work for EngBitBlt and EngCopyBits. The ROP4 decides which operands are looked at, so
// unused ones may be null. The BlitArgs hold pointers to locals of this function, all of which
// must live until bit_blit returns.
bool blt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo, RECTL *prclTrg,
         POINTL *pptlSrc, POINTL *pptlMask, BRUSHOBJ *pbo, POINTL *pptlBrush, ROP4 rop4) {
  raster::Surface dst, src, mask;
  if (!prclTrg) return false;
  DeviceTarget dt;
  // Only a target without viewable bits gets as far as device_target. If that declines too,
  // control falls through to view below, which fails the call and sets the error.
  if (!surface_view(psoTrg, &dst) && device_target(psoTrg, pco, ordered(*prclTrg), &dt)) {
    // Nothing of the target is visible, so there is nothing to draw and the call succeeds.
    if (dt.r.empty()) return true;
    // The temporary bitmap's (0,0) is the top-left of dt.r, so the target moves by that much:
    // 100..140 with dt.r.left at 110 becomes -10..30, and dt.inner clips the rest. The source
    // point stays as it is, since it belongs to the rectangle's corner, which moves along.
    RECTL r{prclTrg->left - dt.r.left, prclTrg->top - dt.r.top, prclTrg->right - dt.r.left,
            prclTrg->bottom - dt.r.top};
    POINTL org = pptlBrush ? *pptlBrush : POINTL{0, 0};
    // The brush origin moves as well; otherwise the pattern would shift with the position of the
    // visible area.
    org.x -= dt.r.left, org.y -= dt.r.top;
    // The second pass draws on the temporary bitmap, and the driver is handed pixels only if that
    // pass succeeded.
    return blt(&dt.view, psoSrc, psoMask, &dt.inner.co, pxlo, &r, pptlSrc, pptlMask, pbo, &org, rop4) &&
           device_flush(psoTrg, dt);
  }
  if (!view(psoTrg, &dst)) return false;
  // The low byte is the ROP3 where the mask is 1, the high byte where it is 0. 0xAACC gives 0xCC
  // and 0xAA, which differ, so a mask is required; 0xCCCC gives the same twice and psoMask is
  // never read.
  uint8_t fg = raster::rop4_foreground(rop4), bg = raster::rop4_background(rop4);
  bool uses_src = raster::rop3_uses_source(fg) || raster::rop3_uses_source(bg);
  bool uses_pat = raster::rop3_uses_pattern(fg) || raster::rop3_uses_pattern(bg);
  raster::BlitArgs a;
  a.dst = &dst;
  a.dst_rect = ordered(*prclTrg);
  raster::Region clip = clip_region(pco, dst.rect());
  a.clip = &clip;
  a.rop4 = rop4 & 0xFFFF;
  raster::Xlate xl = xlate_of(pxlo);
  if (uses_src) {
    if (!pptlSrc || !view(psoSrc, &src)) return false;
    a.src = &src;
    a.src_origin = raster::Point{pptlSrc->x, pptlSrc->y};
    a.xlate = &xl;
  }
  if (fg != bg) {
    if (!view(psoMask, &mask) || mask.format != raster::Format::Bpp1) return false;
    a.mask = &mask;
    a.mask_origin = pptlMask ? raster::Point{pptlMask->x, pptlMask->y} : raster::Point{};
  }
  // Declared outside the block below because a.brush points into it until the blit is done.
  ResolvedBrush b;
  if (uses_pat) {
    if (!resolve_brush(pbo, &b)) return false;
    a.brush = &b.rb;
    a.brush_origin = pptlBrush ? raster::Point{pptlBrush->x, pptlBrush->y} : raster::Point{};
  }
  return raster::bit_blit(a);
}

// EngStretchBlt and EngStretchBltROP fail on demand (a driver's recovery from a failed
// stretch is tested that way).
bool stretch_fault() {
  DWORD err = 0;
  if (!fault_hit("EngStretchBlt", &err)) return false;
  SetLastError(err);
  return true;
}

// COLORADJUSTMENT's caFlags (the second WORD; the structure is opaque to the engine's
// callers here) and its negative bit.
constexpr WORD kCaNegative = 0x0001;
// The bytes are copied out rather than read through a WORD pointer, which avoids alignment and
// aliasing trouble. A null pca gives 0, so callers need not check it.
WORD ca_flags(const COLORADJUSTMENT *pca) {
  if (!pca) return 0;
  WORD f;
  std::memcpy(&f, reinterpret_cast<const BYTE *>(pca) + sizeof(WORD), sizeof f);
  return f;
}

// Extends the common record with whether an adjustment was passed and its flags. The halftone
// origin goes into call_of's origin argument.
plattest::EngineCall stretch_call(const char *name, SURFOBJ *dst, SURFOBJ *src, SURFOBJ *mask, COLORADJUSTMENT *pca,
                                  POINTL *ht, RECTL *rd, RECTL *rs, ULONG mode, BRUSHOBJ *pbo, DWORD rop4) {
  plattest::EngineCall c = call_of(name, dst, src, mask, rd, rs, ht, mode, rop4, pbo);
  c.has_colour_adjustment = pca != nullptr;
  c.colour_adjustment_flags = ca_flags(pca);
  return c;
}

// Does the work for EngStretchBlt and EngStretchBltROP. It takes the same detour as blt for a
// device surface, then describes both rectangles by a start pixel and a signed extent.
bool stretch(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
             COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc, POINTL *pptlMask,
             ULONG iMode, BRUSHOBJ *pbo, DWORD rop4) {
  raster::Surface dst, src, mask;
  if (!prclDest || !prclSrc) return false;
  DeviceTarget dt;
  if (!surface_view(psoDest, &dst) && device_target(psoDest, pco, ordered(*prclDest), &dt)) {
    if (dt.r.empty()) return true;
    // Each edge is shifted without sorting, so a mirrored target stays mirrored in the second
    // pass. prclSrc is in source coordinates and is passed on unchanged.
    RECTL r{prclDest->left - dt.r.left, prclDest->top - dt.r.top, prclDest->right - dt.r.left,
            prclDest->bottom - dt.r.top};
    POINTL ht = pptlHTOrg ? *pptlHTOrg : POINTL{0, 0};
    // Keeps the halftone pattern aligned to the device surface instead of to the temporary bitmap.
    ht.x -= dt.r.left, ht.y -= dt.r.top;
    return stretch(&dt.view, psoSrc, psoMask, &dt.inner.co, pxlo, pca, &ht, &r, prclSrc, pptlMask, iMode, pbo,
                   rop4) &&
           device_flush(psoDest, dt);
  }
  if (!view(psoDest, &dst) || !view(psoSrc, &src)) return false;
  raster::StretchArgs a;
  a.dst = &dst;
  // A side with left > right is mirrored: it covers [right, left), its first pixel left - 1.
  auto side = [](LONG a0, LONG a1, int32_t *o, int32_t *e) {
    *e = a1 - a0;
    *o = a1 < a0 ? a0 - 1 : a0;
  };
  // With left 20 and right 10 this gives dcx = -10 and dx = 19, so the pixels run from 19 down to
  // 10.
  side(prclDest->left, prclDest->right, &a.dx, &a.dcx);
  side(prclDest->top, prclDest->bottom, &a.dy, &a.dcy);
  a.src = &src;
  side(prclSrc->left, prclSrc->right, &a.sx, &a.scx);
  side(prclSrc->top, prclSrc->bottom, &a.sy, &a.scy);
  raster::Xlate xl = xlate_of(pxlo), rgb = source_to_rgb(pxlo, src);
  a.xlate = &xl;
  a.to_rgb = &rgb;
  // Mode 0 and modes above 4 are treated as kColorOnColor instead of failing the call.
  a.mode = iMode >= 1 && iMode <= 4 ? static_cast<int>(iMode) : raster::kColorOnColor;
  a.negative = (ca_flags(pca) & kCaNegative) != 0;
  if (pptlHTOrg) a.halftone_origin = raster::Point{pptlHTOrg->x, pptlHTOrg->y};
  raster::Region clip = clip_region(pco, dst.rect());
  a.clip = &clip;
  a.rop4 = rop4 & 0xFFFF;
  uint8_t fg = raster::rop4_foreground(a.rop4), bg = raster::rop4_background(a.rop4);
  // The mask matters when the two ROP3s differ, or when one is supplied with a plain ROP. In the
  // second case 0xCCCC becomes 0xAACC, and 0xAA leaves the target alone. An unusable mask fails
  // the call only if the ROP4 needs it; otherwise the stretch goes ahead unmasked.
  if (fg != bg || psoMask) {
    if (view(psoMask, &mask) && mask.format == raster::Format::Bpp1) {
      a.mask = &mask;
      a.mask_origin = pptlMask ? raster::Point{pptlMask->x, pptlMask->y} : raster::Point{};
      if (fg == bg) a.rop4 = 0xAA00 | fg;  // a mask with a plain stretch keeps the target where it is 0
    } else if (fg != bg) {
      return false;
    }
  }
  ResolvedBrush b;
  // fg and bg still come from the ROP4 before any 0xAA was put in. That is enough here, because
  // 0xAA uses no pattern.
  if (raster::rop3_uses_pattern(fg) || raster::rop3_uses_pattern(bg)) {
    if (!resolve_brush(pbo, &b)) return false;
    a.brush = &b.rb;
  }
  return raster::stretch_blt(a);
}

}  // namespace

WINGDIAPI BOOL APIENTRY EngBitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                  RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask, BRUSHOBJ *pbo,
                                  POINTL *pptlBrush, ROP4 rop4) {
  RECTL sp{};
  // The recorder takes a source rectangle but a blit has only a source point, so right and bottom
  // are left at 0.
  if (pptlSrc) sp = RECTL{pptlSrc->x, pptlSrc->y, 0, 0};
  // The slot is taken before drawing because the device path calls the driver, which may call the
  // engine again.
  long slot = call_begin(call_of("EngBitBlt", psoTrg, psoSrc, psoMask, prclTrg, pptlSrc ? &sp : nullptr, pptlBrush,
                                 0, rop4, pbo));
  BOOL ok;
  try {
    ok = blt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4) ? TRUE : FALSE;
  } catch (...) {
    // No exception may leave through the API boundary. Whatever was thrown is reported as lack of
    // memory, and call_end below still completes the record.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    ok = FALSE;
  }
  call_end(slot, ok);
  return ok;
}

// A blit with the fixed ROP4 0xCCCC, which reads neither mask nor brush, so both are passed as
// null. It is recorded under its own name.
WINGDIAPI BOOL APIENTRY EngCopyBits(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                    RECTL *prclDest, POINTL *pptlSrc) {
  RECTL sp{};
  if (pptlSrc) sp = RECTL{pptlSrc->x, pptlSrc->y, 0, 0};
  long slot = call_begin(
      call_of("EngCopyBits", psoDest, psoSrc, nullptr, prclDest, pptlSrc ? &sp : nullptr, nullptr, 0, 0xCCCC, nullptr));
  BOOL ok;
  try {
    ok = blt(psoDest, psoSrc, nullptr, pco, pxlo, prclDest, pptlSrc, nullptr, nullptr, nullptr, 0xCCCC) ? TRUE : FALSE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    ok = FALSE;
  }
  call_end(slot, ok);
  return ok;
}

WINGDIAPI BOOL APIENTRY EngStretchBlt(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                                      XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest,
                                      RECTL *prclSrc, POINTL *pptlMask, ULONG iMode) {
  long slot = call_begin(stretch_call("EngStretchBlt", psoDest, psoSrc, psoMask, pca, pptlHTOrg, prclDest, prclSrc,
                                      iMode, nullptr, 0xCCCC));
  BOOL ok = FALSE;
  // The fault is checked after call_begin, so a forced failure is recorded too, with the FALSE
  // that ok starts with.
  if (!stretch_fault()) {
    try {
      ok = stretch(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode, nullptr,
                   0xCCCC)
               ? TRUE
               : FALSE;
    } catch (...) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      ok = FALSE;
    }
  }
  call_end(slot, ok);
  return ok;
}

WINGDIAPI BOOL APIENTRY EngStretchBltROP(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                                         XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlHTOrg,
                                         RECTL *prclDest, RECTL *prclSrc, POINTL *pptlMask, ULONG iMode,
                                         BRUSHOBJ *pbo, DWORD rop4) {
  long slot = call_begin(stretch_call("EngStretchBltROP", psoDest, psoSrc, psoMask, pca, pptlHTOrg, prclDest, prclSrc,
                                      iMode, pbo, rop4));
  BOOL ok = FALSE;
  // Failures on demand: "EngStretchBltROP" alone, or with EngStretchBlt's.
  DWORD err = 0;
  // When this fault hits, stretch_fault is not asked at all and the error set here stands.
  if (fault_hit("EngStretchBltROP", &err)) SetLastError(err);
  else if (!stretch_fault()) {
    try {
      ok = stretch(psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode, pbo, rop4)
               ? TRUE
               : FALSE;
    } catch (...) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      ok = FALSE;
    }
  }
  call_end(slot, ok);
  return ok;
}

// Walks the target pixels and maps each back to the source, so an enlarged image has no holes. It
// takes no device detour: a target without bits fails. pca, pptlBrushOrg and iMode have no effect.
WINGDIAPI BOOL APIENTRY EngPlgBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMsk, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                  COLORADJUSTMENT *pca, POINTL *pptlBrushOrg, POINTFIX *pptfx, RECTL *prcl,
                                  POINTL *pptl, ULONG iMode) {
  (void)pca, (void)pptlBrushOrg, (void)iMode;
  raster::Surface dst, src, mask;
  if (!pptfx || !prcl || !view(psoTrg, &dst) || !view(psoSrc, &src)) return FALSE;
  // A mask that has no viewable bits or is not 1-bpp is ignored, and the image is drawn unmasked.
  bool masked = psoMsk && surface_view(psoMsk, &mask) && mask.format == raster::Format::Bpp1;
  try {
    raster::Rect sr = ordered(*prcl);
    int32_t sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    if (sw <= 0 || sh <= 0) return TRUE;
    // Target points P = A + u (B - A) + v (C - A) with A, B, C the images of the source's
    // top-left, top-right and bottom-left corners; each target pixel takes the source pixel
    // under its centre.
    double ax = pptfx[0].x / 16.0, ay = pptfx[0].y / 16.0;
    // The points are fixed-point numbers with 16 units to the pixel, so 40 means 2.5. (ux, uy) and
    // (vx, vy) are the edges A to B and A to C.
    double ux = pptfx[1].x / 16.0 - ax, uy = pptfx[1].y / 16.0 - ay;
    double vx = pptfx[2].x / 16.0 - ax, vy = pptfx[2].y / 16.0 - ay;
    double det = ux * vy - uy * vx;
    // A zero determinant means the three corners lie on one line: there is no area to fill, and
    // the divisions below would fail.
    if (det == 0 || !std::isfinite(det)) return TRUE;
    // The fourth corner is not passed in; it is B + C - A. The box is rounded outwards, and the u
    // and v test drops the surplus pixels.
    double xs[4] = {ax, ax + ux, ax + vx, ax + ux + vx}, ys[4] = {ay, ay + uy, ay + vy, ay + uy + vy};
    raster::Rect box{static_cast<int32_t>(std::floor(*std::min_element(xs, xs + 4))),
                     static_cast<int32_t>(std::floor(*std::min_element(ys, ys + 4))),
                     static_cast<int32_t>(std::ceil(*std::max_element(xs, xs + 4))) + 1,
                     static_cast<int32_t>(std::ceil(*std::max_element(ys, ys + 4))) + 1};
    raster::Region clip = clip_region(pco, dst.rect()).intersect(box);
    raster::Xlate xl = xlate_of(pxlo);
    POINTL mo = pptl ? *pptl : POINTL{0, 0};
    for (const auto &s : clip.spans()) {
      for (int32_t x = s.x0; x < s.x1; ++x) {
        double px = x + 0.5 - ax, py = s.y + 0.5 - ay;
        // Solves the two equations for u and v. With A at (0,0), edges (8,0) and (0,4) and a 4x2
        // source, det is 32; pixel (5,1) has its centre at (5.5,1.5), so u = 0.6875 and v = 0.375,
        // which picks source column 2, row 0.
        double u = (px * vy - py * vx) / det, v = (ux * py - uy * px) / det;
        // The upper bounds are exclusive, so the far edges belong to the neighbouring
        // parallelogram.
        if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
        // Rounding can lift u * sw to sw when u is just below 1; the minimum keeps the index in
        // the last column.
        int32_t sx = sr.left + std::min<int32_t>(sw - 1, static_cast<int32_t>(u * sw));
        int32_t sy = sr.top + std::min<int32_t>(sh - 1, static_cast<int32_t>(v * sh));
        // The source rectangle may reach beyond its surface; target pixels that map there keep
        // their value.
        if (!src.inside(sx, sy)) continue;
        if (masked) {
          // Mask positions count from the source rectangle's corner, with mo as the start within
          // the mask. A 0 bit, or a position outside the mask, leaves the target pixel alone.
          int32_t mx = mo.x + (sx - sr.left), my = mo.y + (sy - sr.top);
          if (!mask.inside(mx, my) || raster::get_pixel(mask, mx, my) == 0) continue;
        }
        raster::put_pixel(dst, x, s.y, xl(raster::get_pixel(src, sx, sy)));
      }
    }
    return TRUE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

// Works on surfaces with bits only and is not recorded. The extents are plain differences, so a
// reversed rectangle reaches alpha_blend with a negative size.
WINGDIAPI BOOL APIENTRY EngAlphaBlend(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                      RECTL *prclDest, RECTL *prclSrc, BLENDOBJ *pBlendObj) {
  raster::Surface dst, src;
  if (!prclDest || !prclSrc || !pBlendObj || !view(psoDest, &dst) || !view(psoSrc, &src)) return FALSE;
  try {
    raster::BlendRects r{prclDest->left, prclDest->top, prclDest->right - prclDest->left,
                         prclDest->bottom - prclDest->top, prclSrc->left, prclSrc->top,
                         prclSrc->right - prclSrc->left, prclSrc->bottom - prclSrc->top};
    const BLENDFUNCTION &f = pBlendObj->BlendFunction;
    raster::BlendFunction bf{f.BlendOp, f.BlendFlags, f.SourceConstantAlpha, f.AlphaFormat};
    // Blending mixes colours, so it needs the source's RGB values rather than the index
    // translation of xlate_of.
    raster::Xlate rgb = source_to_rgb(pxlo, src);
    raster::Region clip = clip_region(pco, dst.rect());
    return raster::alpha_blend(dst, src, r, bf, &rgb, &clip) ? TRUE : FALSE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

// Built like EngAlphaBlend, but pixels are copied rather than mixed, so the ordinary translation
// is used. iTransColor is passed on as given, without being translated first.
WINGDIAPI BOOL APIENTRY EngTransparentBlt(SURFOBJ *psoDst, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                          RECTL *prclDst, RECTL *prclSrc, ULONG iTransColor, ULONG ulReserved) {
  (void)ulReserved;
  raster::Surface dst, src;
  if (!prclDst || !prclSrc || !view(psoDst, &dst) || !view(psoSrc, &src)) return FALSE;
  try {
    raster::BlendRects r{prclDst->left, prclDst->top, prclDst->right - prclDst->left, prclDst->bottom - prclDst->top,
                         prclSrc->left, prclSrc->top, prclSrc->right - prclSrc->left, prclSrc->bottom - prclSrc->top};
    raster::Xlate xl = xlate_of(pxlo);
    raster::Region clip = clip_region(pco, dst.rect());
    return raster::transparent_blt(dst, src, r, iTransColor, &xl, &clip) ? TRUE : FALSE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
