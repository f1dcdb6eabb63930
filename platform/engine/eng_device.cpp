// Engine drawing onto a driver's device surface: the Eng* blits called on a surface without
// bits render into a temporary bitmap of the visible target and give the result to the
// driver's DrvCopyBits (or DrvBitBlt) with the drawn area as the clip, so that a driver may
// punt to the engine on its device surface as well.
#include <windows.h>
#include <winddi.h>

#include <algorithm>

#include "engine/ddi_objects.h"
#include "engine/engine_objects.h"

namespace plat::engine {

namespace {
// The device surface whose driver is being handed pixels on this thread: a driver that
// punts that very call back to the engine gets FALSE instead of an endless round trip.
thread_local SURFOBJ *g_flushing = nullptr;
}  // namespace

bool device_target(SURFOBJ *so, CLIPOBJ *pco, const raster::Rect &dst, DeviceTarget *t) {
  if (!so || so == g_flushing || so->iType != STYPE_DEVICE || so->iBitmapFormat < BMF_1BPP || so->iBitmapFormat > BMF_32BPP) return false;
  auto s = surface_get(so->hsurf);
  auto d = device_get(so->hdev);
  if (!s || !d || !d->driver_fns || !(s->hooks & (HOOK_COPYBITS | HOOK_BITBLT))) return false;
  raster::Rect surf{0, 0, so->sizlBitmap.cx, so->sizlBitmap.cy};
  t->visible = clip_region(pco, surf).intersect(dst);
  if (t->visible.empty()) {
    t->r = raster::Rect{};
    return true;
  }
  t->r = t->visible.bounds();
  int32_t w = t->r.right - t->r.left, h = t->r.bottom - t->r.top;
  raster::Format f = static_cast<raster::Format>(so->iBitmapFormat);
  t->bits = raster::Bitmap(w, h, f, true, f == raster::Format::Bpp1 ? raster::mono_palette() : std::vector<raster::Rgb>{},
                           0xFF);
  t->view = SURFOBJ{};
  t->view.sizlBitmap = SIZEL{w, h};
  t->view.pvScan0 = t->view.pvBits = t->bits.surface().scan0;
  t->view.lDelta = static_cast<LONG>(t->bits.surface().stride);
  t->view.cjBits = static_cast<ULONG>(t->bits.bytes().size());
  t->view.iBitmapFormat = so->iBitmapFormat;
  t->view.iType = STYPE_BITMAP;
  raster::Region inner = t->visible;
  inner.offset(-t->r.left, -t->r.top);
  clip_setup(t->inner, inner, raster::Rect{0, 0, w, h});
  // The temporary's clip is always enumerable: never trivial.
  if (t->inner.co.iDComplexity == DC_TRIVIAL) t->inner.co.iDComplexity = DC_RECT;
  return true;
}

bool device_flush(SURFOBJ *so, DeviceTarget &t, BRUSHOBJ *brush, ROP4 rop, POINTL *brush_org) {
  if (t.r.empty()) return true;
  auto s = surface_get(so->hsurf);
  auto d = device_get(so->hdev);
  if (!s || !d || !d->driver_fns) return false;
  const raster::Surface &bs = t.bits.surface();
  HSURF h = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{bs.width, bs.height}, static_cast<LONG>(bs.stride),
                                                    so->iBitmapFormat, BMF_TOPDOWN, bs.scan0));
  if (!h) return false;
  SURFOBJ *src = EngLockSurface(h);
  bool ok = false;
  SURFOBJ *outer = g_flushing;
  g_flushing = so;
  if (src) {
    EngClip c;
    clip_setup(c, t.visible, t.r);
    RECTL rd{t.r.left, t.r.top, t.r.right, t.r.bottom};
    POINTL org{0, 0};
    auto copy = reinterpret_cast<PFN_DrvCopyBits>(reinterpret_cast<void (*)()>(d->driver_fns[INDEX_DrvCopyBits]));
    auto blt = reinterpret_cast<PFN_DrvBitBlt>(reinterpret_cast<void (*)()>(d->driver_fns[INDEX_DrvBitBlt]));
    const bool copying = rop == 0xCCCC;
    if (copying && (s->hooks & HOOK_COPYBITS) && copy) ok = copy(so, src, &c.co, nullptr, &rd, &org) != FALSE;
    if (!ok && (s->hooks & HOOK_BITBLT) && blt)
      ok = blt(so, src, nullptr, &c.co, nullptr, &rd, &org, nullptr, copying ? nullptr : brush,
               copying ? nullptr : brush_org, rop) != FALSE;
    EngUnlockSurface(src);
  }
  g_flushing = outer;
  EngDeleteSurface(h);
  return ok;
}

}  // namespace plat::engine
