// The XLATEOBJ: colour translation from a source surface's values to the target's, as a
// table for indexed sources (XO_TABLE, pulXlate) or a conversion through RGB; the source and
// target palettes a driver can read back (XLATEOBJ_cGetPalette), single colours
// (XLATEOBJ_iXlate) and the surface views the engine draws through.
#include <windows.h>
#include <winddi.h>

#include <algorithm>
#include <atomic>

#include "engine/ddi_objects.h"

namespace plat::engine {
namespace {

std::atomic<ULONG> g_xlate_uniq{1};

bool indexed(raster::Format f) {
  return f == raster::Format::Bpp1 || f == raster::Format::Bpp4 || f == raster::Format::Bpp8;
}

USHORT palette_type(const raster::Surface &s) {
  if (indexed(s.format)) return PAL_INDEXED;
  if (s.format == raster::Format::Bpp16) return PAL_BITFIELDS;
  if (s.format == raster::Format::Bpp24) return PAL_BGR;
  if (s.red_mask == 0xFF && s.green_mask == 0xFF00 && s.blue_mask == 0xFF0000) return PAL_RGB;
  if (!(s.red_mask | s.green_mask | s.blue_mask) || (s.red_mask == 0xFF0000 && s.green_mask == 0xFF00 && s.blue_mask == 0xFF))
    return PAL_BGR;
  return PAL_BITFIELDS;
}

void finish(EngXlate &x, const raster::Surface &dst) {
  x.xo.iUniq = g_xlate_uniq++;
  x.xo.iSrcType = palette_type(x.src);
  x.xo.iDstType = palette_type(dst);
  if (indexed(dst.format) && dst.palette) x.dst_palette.assign(dst.palette, dst.palette + dst.palette_size);
  if (x.x.trivial()) {
    x.xo.flXlate = XO_TRIVIAL;
  } else if (x.x.is_table()) {
    x.table.assign(x.x.entries().begin(), x.x.entries().end());
    x.xo.flXlate = XO_TABLE;
    x.xo.cEntries = static_cast<ULONG>(x.table.size());
    x.xo.pulXlate = x.table.data();
  }
  if (dst.format == raster::Format::Bpp1) x.xo.flXlate |= XO_TO_MONO;
}

}  // namespace

EngXlate::EngXlate() { object_register(this); }
EngXlate::~EngXlate() { object_unregister(this); }

EngXlate *xlate_from(XLATEOBJ *pxlo) {
  return pxlo && object_live(pxlo) ? reinterpret_cast<EngXlate *>(pxlo) : nullptr;
}

std::unique_ptr<EngXlate> make_xlate(const raster::Surface &src, const raster::Surface &dst) {
  auto x = std::make_unique<EngXlate>();
  x->src = src;
  x->src.scan0 = nullptr;
  if (src.palette) x->src_palette.assign(src.palette, src.palette + src.palette_size);
  x->src.palette = x->src_palette.empty() ? nullptr : x->src_palette.data();
  x->x = raster::Xlate::between(x->src, dst);
  finish(*x, dst);
  return x;
}

std::unique_ptr<EngXlate> make_mono_xlate(const raster::Surface &dst, raster::Rgb fg, raster::Rgb bg) {
  auto x = std::make_unique<EngXlate>();
  x->src_palette = {fg, bg};
  x->src.format = raster::Format::Bpp1;
  x->src.palette = x->src_palette.data();
  x->src.palette_size = 2;
  x->x = raster::Xlate::table({raster::rgb_to_pixel(dst, fg), raster::rgb_to_pixel(dst, bg)});
  finish(*x, dst);
  return x;
}

raster::Xlate xlate_of(XLATEOBJ *pxlo) {
  if (!pxlo) return raster::Xlate();
  if (EngXlate *x = xlate_from(pxlo)) return x->x;
  if ((pxlo->flXlate & XO_TABLE) && pxlo->pulXlate && pxlo->cEntries && pxlo->cEntries <= 65536)
    return raster::Xlate::table(std::vector<uint32_t>(pxlo->pulXlate, pxlo->pulXlate + pxlo->cEntries));
  return raster::Xlate();
}

bool surface_view(const SURFOBJ *so, raster::Surface *out) {
  static const std::vector<raster::Rgb> mono = raster::mono_palette();
  if (!so || !so->pvScan0 || so->sizlBitmap.cx <= 0 || so->sizlBitmap.cy <= 0) return false;
  if (so->iBitmapFormat < BMF_1BPP || so->iBitmapFormat > BMF_32BPP) return false;
  raster::Surface s;
  s.scan0 = static_cast<uint8_t *>(so->pvScan0);
  s.width = so->sizlBitmap.cx;
  s.height = so->sizlBitmap.cy;
  s.stride = so->lDelta;
  s.format = static_cast<raster::Format>(so->iBitmapFormat);
  long long step = s.stride < 0 ? -static_cast<long long>(s.stride) : s.stride;
  if (static_cast<unsigned long long>(step) * 8 < static_cast<unsigned long long>(s.width) * raster::bits_per_pixel(s.format))
    return false;
  if (s.format == raster::Format::Bpp1) {
    s.palette = mono.data();
    s.palette_size = 2;
  }
  *out = s;
  return true;
}

}  // namespace plat::engine

using namespace plat;
using namespace plat::engine;

WINGDIAPI ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ *pxlo, ULONG iColor) {
  if (!pxlo) return iColor;
  if (EngXlate *x = xlate_from(pxlo)) return x->map(iColor);
  if ((pxlo->flXlate & XO_TABLE) && pxlo->pulXlate) return iColor < pxlo->cEntries ? pxlo->pulXlate[iColor] : 0;
  return iColor;
}

WINGDIAPI ULONG APIENTRY XLATEOBJ_cGetPalette(XLATEOBJ *pxlo, ULONG iPal, ULONG cPal, ULONG *pPal) {
  EngXlate *x = xlate_from(pxlo);
  if (!x) return 0;
  std::vector<ULONG> entries;
  switch (iPal) {
    case XO_SRCPALETTE:
      for (auto c : x->src_palette) entries.push_back(c & 0xFFFFFF);
      break;
    case XO_DESTPALETTE:
    case XO_DESTDCPALETTE:
      for (auto c : x->dst_palette) entries.push_back(c & 0xFFFFFF);
      break;
    case XO_SRCBITFIELDS: {
      raster::Surface s = x->src;
      if (s.format == raster::Format::Bpp16 && !(s.red_mask | s.green_mask | s.blue_mask)) {
        s.red_mask = 0x7C00, s.green_mask = 0x03E0, s.blue_mask = 0x001F;
      } else if (!(s.red_mask | s.green_mask | s.blue_mask)) {
        s.red_mask = 0xFF0000, s.green_mask = 0xFF00, s.blue_mask = 0xFF;
      }
      entries = {s.red_mask, s.green_mask, s.blue_mask};
      break;
    }
    default:
      return 0;
  }
  if (!pPal) return static_cast<ULONG>(entries.size());
  ULONG n = std::min<ULONG>(cPal, static_cast<ULONG>(entries.size()));
  std::copy(entries.begin(), entries.begin() + n, pPal);
  return n;
}

WINGDIAPI PULONG APIENTRY XLATEOBJ_piVector(XLATEOBJ *pxlo) {
  return pxlo && (pxlo->flXlate & XO_TABLE) ? pxlo->pulXlate : nullptr;
}
