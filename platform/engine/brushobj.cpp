// The BRUSHOBJ: a solid colour in the target's terms or a pattern (hatch, pattern bitmap,
// a halftoned colour) with its translation to the target; realisation through the driver's
// DrvRealizeBrush on the first BRUSHOBJ_pvGetRbrush, with the pattern as a real bitmap
// surface in the pattern's own format and direction (the engine's own hatch surfaces for
// hatched brushes) and its XLATEOBJ; memory the driver asks for with BRUSHOBJ_pvAllocRbrush,
// owned by the realisation; the driver's dither of a solid colour (brush_dither.h); and
// painting spans with a brush under a MIX.
#include <windows.h>
#include <winddi.h>

#include <array>
#include <cstring>

#include "engine/brush_dither.h"
#include "engine/ddi_objects.h"
#include "raster/rop.h"

namespace plat::engine {

EngBrush::EngBrush() {
  object_register(this);
  bo.iSolidColor = 0xFFFFFFFF;
}
EngBrush::~EngBrush() { object_unregister(this); }

EngBrush *brush_from(BRUSHOBJ *pbo) {
  return pbo && object_live(pbo) ? reinterpret_cast<EngBrush *>(pbo) : nullptr;
}

const raster::Bitmap &hatch_pattern(ULONG hs) {
  // The engine's hatches: lines of 0 bits on 1 bits in an 8 x 8 cell anchored at the brush
  // origin. Horizontal lines on row 0, vertical lines on column 0, the diagonals through
  // the cell's corners (HS_FDIAGONAL falls to the right, HS_BDIAGONAL rises to the right).
  static const std::array<raster::Bitmap, HS_DDI_MAX> cells = [] {
    std::array<raster::Bitmap, HS_DDI_MAX> c;
    for (int h = 0; h < HS_DDI_MAX; ++h) {
      raster::Bitmap b(8, 8, raster::Format::Bpp1, true, raster::mono_palette());
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          bool horiz = y == 0, vert = x == 0, fdiag = x == y, bdiag = x + y == 7;
          bool line = h == HS_HORIZONTAL   ? horiz
                      : h == HS_VERTICAL   ? vert
                      : h == HS_FDIAGONAL  ? fdiag
                      : h == HS_BDIAGONAL  ? bdiag
                      : h == HS_CROSS      ? (horiz || vert)
                                           : (fdiag || bdiag);
          b.put(x, y, line ? 0 : 1);
        }
      c[static_cast<size_t>(h)] = std::move(b);
    }
    return c;
  }();
  return cells[hs < HS_DDI_MAX ? hs : 0];
}

bool resolve_brush(BRUSHOBJ *pbo, ResolvedBrush *out) {
  *out = ResolvedBrush{};
  if (!pbo) return false;
  EngBrush *b = brush_from(pbo);
  if (b && b->pattern) {
    out->rb.pattern = &b->pattern->surface();
    out->rb.pattern_xlate = &b->to_target;
    out->eng = b;
    return true;
  }
  if (pbo->iSolidColor == 0xFFFFFFFF) return false;
  out->rb.color = pbo->iSolidColor;
  out->eng = b;
  return true;
}

MixRops mix_rops(MIX mix) {
  int fg2 = static_cast<int>(mix & 0xFF), bg2 = static_cast<int>((mix >> 8) & 0xFF);
  if (fg2 < 1 || fg2 > 16) fg2 = R2_COPYPEN;
  if (bg2 < 1 || bg2 > 16) bg2 = fg2;
  return MixRops{raster::rop3_from_rop2(fg2), raster::rop3_from_rop2(bg2)};
}

bool paints_with_one_rop(const ResolvedBrush &b, MIX mix) {
  const MixRops r = mix_rops(mix);
  return !(b.eng && b.eng->mono && b.rb.pattern && r.fg != r.bg);
}

void paint_spans(const raster::Surface &dst, const raster::SpanList &spans, const ResolvedBrush &b,
                 raster::Point org, MIX mix) {
  const uint8_t fg = mix_rops(mix).fg, bg = mix_rops(mix).bg;
  if (paints_with_one_rop(b, mix)) {
    if (fg != 0xAA) raster::fill_spans(dst, spans, b.rb, org, fg);
    return;
  }
  // A monochrome pattern with its own background mix (a transparent hatch): the pattern's
  // foreground pixels take one mix, the others the other.
  const raster::Surface &pat = *b.rb.pattern;
  raster::SpanList fore, back;
  for (const auto &s : spans) {
    int64_t py = ((int64_t(s.y) - org.y) % pat.height + pat.height) % pat.height;
    int32_t run = s.x0;
    bool run_fore = false;
    for (int32_t x = s.x0; x <= s.x1; ++x) {
      bool f = false;
      if (x < s.x1) {
        int64_t px = ((int64_t(x) - org.x) % pat.width + pat.width) % pat.width;
        f = raster::get_pixel(pat, static_cast<int32_t>(px), static_cast<int32_t>(py)) == 0;
      }
      if (x == s.x1 || (x > s.x0 && f != run_fore)) {
        if (x > run) (run_fore ? fore : back).push_back(raster::Span{s.y, run, x});
        run = x;
      }
      run_fore = f;
    }
  }
  if (fg != 0xAA) raster::fill_spans(dst, fore, b.rb, org, fg);
  if (bg != 0xAA) raster::fill_spans(dst, back, b.rb, org, bg);
}

DitherResult dither_color(PFN_DrvDitherColor fn, DHPDEV dhpdev, const DEVINFO &devinfo,
                          const raster::Surface &layout, raster::Rgb rgb) {
  DitherResult r;
  const LONG cx = devinfo.cxDither, cy = devinfo.cyDither;
  if (!fn || cx <= 0 || cy <= 0) return r;
  if (devinfo.iDitherFormat < BMF_1BPP || devinfo.iDitherFormat > BMF_32BPP) return r;
  const auto format = static_cast<raster::Format>(devinfo.iDitherFormat);
  // A standard bitmap of the cell: rows of whole dwords.
  const size_t row = ((static_cast<size_t>(cx) * raster::bits_per_pixel(format) + 31) / 32) * 4;
  const size_t bytes = row * static_cast<size_t>(cy);
  if (bytes > (16u << 20)) return r;
  std::vector<ULONG> buffer;
  ULONG answer = DCR_HALFTONE;
  try {
    buffer.assign(bytes / sizeof(ULONG), 0);
    answer = fn(dhpdev, DM_DEFAULT, rgb & 0xFFFFFF, buffer.data());
  } catch (...) {
    return r;
  }
  if (answer == DCR_SOLID) {
    r.kind = DitherKind::Solid;
    r.solid = raster::rgb_to_pixel(layout, rgb & 0xFFFFFF);
  } else if (answer == DCR_DRIVER) {
    std::vector<raster::Rgb> palette;
    if (layout.palette) palette.assign(layout.palette, layout.palette + layout.palette_size);
    auto b = std::make_shared<raster::Bitmap>(cx, cy, format, true, palette);
    const auto *src = reinterpret_cast<const uint8_t *>(buffer.data());
    const size_t used = raster::row_bytes(format, cx);
    for (LONG y = 0; y < cy; ++y) std::memcpy(b->surface().row(y), src + static_cast<size_t>(y) * row, used);
    r.kind = DitherKind::Pattern;
    r.pattern = std::move(b);
  }
  return r;
}

}  // namespace plat::engine

using namespace plat;
using namespace plat::engine;

WINGDIAPI PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ *pbo) {
  if (!pbo) return nullptr;
  if (pbo->pvRbrush) return pbo->pvRbrush;
  EngBrush *b = brush_from(pbo);
  if (!b) return nullptr;
  if (!b->real) b->real = std::make_shared<Realization>();
  if (b->real->attempted) return pbo->pvRbrush = b->real->ptr();
  b->real->attempted = true;
  if (!b->realize || !b->target_so) return nullptr;
  // The pattern as a real bitmap surface of its own format: a hatch cell for hatched
  // brushes, else the pattern (or the halftone cell of a colour).
  if (!b->pattern) return nullptr;
  const raster::Bitmap &pat = *b->pattern;
  const raster::Surface &ps = pat.surface();
  SIZEL size{ps.width, ps.height};
  // A bottom-up pattern (most DIBs) reaches the driver bottom-up.
  HBITMAP hbm = EngCreateBitmap(size, 0, static_cast<ULONG>(ps.format), ps.stride < 0 ? 0 : BMF_TOPDOWN, nullptr);
  if (!hbm) return nullptr;
  SURFOBJ *so = EngLockSurface(reinterpret_cast<HSURF>(hbm));
  PVOID result = nullptr;
  if (so) {
    size_t bytes = raster::row_bytes(ps.format, ps.width);
    for (int32_t y = 0; y < ps.height; ++y)
      std::memcpy(static_cast<BYTE *>(so->pvScan0) + static_cast<ptrdiff_t>(y) * so->lDelta, ps.row(y), bytes);
    std::unique_ptr<EngXlate> xl;
    if (b->mono && b->pattern && b->pattern->surface().palette_size >= 2) {
      xl = make_mono_xlate(b->target, b->pattern->surface().palette[0], b->pattern->surface().palette[1]);
    } else {
      xl = make_xlate(ps, b->target);
    }
    b->filling = b->real.get();
    BOOL ok = FALSE;
    try {
      ok = b->realize(pbo, b->target_so, so, nullptr, &xl->xo, b->hatch < HS_DDI_MAX ? b->hatch : HS_DDI_MAX);
    } catch (...) {
      ok = FALSE;
    }
    b->filling = nullptr;
    if (!ok) b->real->memory.clear();
    result = ok ? b->real->ptr() : nullptr;
    EngUnlockSurface(so);
  }
  EngDeleteSurface(reinterpret_cast<HSURF>(hbm));
  pbo->pvRbrush = result;
  return result;
}

WINGDIAPI PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ *pbo, ULONG cj) {
  EngBrush *b = brush_from(pbo);
  if (!b) return nullptr;
  Realization *r = b->filling;
  if (!r) {
    if (!b->real) b->real = std::make_shared<Realization>();
    r = b->real.get();
  }
  try {
    r->memory.assign((static_cast<size_t>(cj) + 7) / 8 + 1, 0);
  } catch (...) {
    return nullptr;
  }
  return r->ptr();
}

WINGDIAPI ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ *pbo) {
  if (!pbo) return 0xFFFFFFFF;
  EngBrush *b = brush_from(pbo);
  if (!b) return pbo->iSolidColor;
  // A pattern brush has no single colour (rgb 0xFFFFFFFF); a halftoned solid colour keeps
  // the colour it was made from.
  return b->rgb == 0xFFFFFFFF ? 0xFFFFFFFF : (b->rgb & 0xFFFFFF);
}
