// Images of the vector render mode (see blit.h): a bitmap's rows positioned at the source
// rectangle, mapped per clip rectangle onto the destination and sent as PCL raster graphics;
// two-colour images halftoned first, images of more than one bit reduced by the engine.
#include <cstring>

#include "blit.h"
#include "channel.h"
#include "clip_rects.h"
#include "colour.h"
#include "graphics_state.h"
#include "pool.h"
#include "raster.h"

namespace {

constexpr ULONG kWhite = 0xFFFFFF;

ULONG BitsPerPixel(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_24BPP: return 24;
    default: return 0;
  }
}

bool Readable(const SURFOBJ *pso) {
  return pso && pso->iType == STYPE_BITMAP && pso->pvScan0 && pso->sizlBitmap.cx > 0 && pso->sizlBitmap.cy > 0 &&
         BitsPerPixel(pso->iBitmapFormat) != 0;
}

LONG Clamp(LONG v, LONG lo, LONG hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Source coordinate of destination offset `off` along an axis: source size x offset /
// destination size, rounded down.
LONG Proportion(LONG srcFirst, LONG srcSize, LONG off, LONG dstSize) {
  if (dstSize <= 0) return srcFirst;
  const long long v = static_cast<long long>(srcSize) * off;
  long long q = v / dstSize;
  if (v % dstSize != 0 && v < 0) --q;
  return static_cast<LONG>(srcFirst + q);
}

bool Intersect(const RECTL &a, const RECTL &b, RECTL *out) {
  out->left = a.left > b.left ? a.left : b.left;
  out->top = a.top > b.top ? a.top : b.top;
  out->right = a.right < b.right ? a.right : b.right;
  out->bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
  return out->left < out->right && out->top < out->bottom;
}

// The two colours of a one-bit source's translation, when it has a table of exactly two.
bool TwoColours(XLATEOBJ *pxlo, ULONG *c0, ULONG *c1) {
  if (!pxlo || !(pxlo->flXlate & XO_TABLE) || !pxlo->pulXlate || pxlo->cEntries != 2) return false;
  *c0 = pxlo->pulXlate[0] & 0xFFFFFF;
  *c1 = pxlo->pulXlate[1] & 0xFFFFFF;
  return true;
}

bool CellInk(const HTRECORD *ht, const BYTE *cell, LONG x, LONG y) {
  const LONG w = ht->cCellWidth, h = ht->cCellHeight;
  LONG cx = x % w, cy = y % h;
  if (cx < 0) cx += w;
  if (cy < 0) cy += h;
  return (cell[static_cast<size_t>(cy) * ht->cRowBytes + cx / 8] >> (7 - cx % 8)) & 1;
}

// One image on its way out: the rows positioned at the source rectangle's first pixel.
struct ImageSend {
  PDEV *pdev;
  const BYTE *rows;   // the source rectangle's first row, first pixel
  LONG lDelta;
  ULONG bpp;          // 1 after any reduction
  RECTL dst, src;     // source rectangle in the bitmap's coordinates
  LONG cxBitmap, cyBitmap;
  ULONG colour;
  BOOL oneBlock, printerPolarity;
  bool ok = true;
};

BOOL SendPart(void *context, const RECTL *part) {
  ImageSend *s = static_cast<ImageSend *>(context);
  RECTL vis;
  if (!Intersect(*part, s->dst, &vis)) return TRUE;
  RECTL m;
  if (!pdlMapToSource(&s->dst, &s->src, &vis, s->cxBitmap, s->cyBitmap, &m)) return TRUE;
  // Pixels of the part relative to the positioned rows (their x 0 is the source's left).
  const LONG x0 = m.left - s->src.left, y0 = m.top - s->src.top;
  LONG width = m.right - m.left;
  if (width > vis.right - vis.left) width = vis.right - vis.left;
  const LONG rows = m.bottom - m.top;
  const BYTE *first = s->rows + static_cast<ptrdiff_t>(s->lDelta) * y0 + x0 / 8;
  const LONG shift = x0 % 8;
  BYTE *copy = nullptr;
  LONG delta = s->lDelta;
  if (shift) {
    const DWORD cb = static_cast<DWORD>((shift + width + 7) / 8);
    copy = pdlShiftRows(s->pdev, first, s->lDelta, cb, rows, shift, 1, s->printerPolarity ? 0x00 : 0xFF);
    if (!copy) {
      s->ok = false;
      return FALSE;
    }
    first = copy;
    delta = static_cast<LONG>(cb);
  }
  if (!pdlSendBand(s->pdev, first, width, delta, rows, vis.left, vis.top, s->oneBlock || s->printerPolarity, 0,
                   s->colour, s->printerPolarity))
    s->ok = false;
  pdlPoolFree(s->pdev->pPool, copy);
  return s->ok ? TRUE : FALSE;
}

void SetOpaque(PDEV *pdev) {
  BLITSTATE &b = PdevGraphics(pdev)->blit;
  if (b.fOpaqueSent) return;
  pdlOutputString(pdev, LANG_PCL, "\x1b*v1N");
  // After the write: a page that began with it forgot the state first.
  b.fOpaqueSent = 1;
}

// Rows of more than one bit reduced to one bit by the engine, halftoned: a bitmap over the
// positioned rows stretched one to one into a new one-bit bitmap. *phbm owns the result.
const BYTE *ReduceByEngine(PDEV *pdev, SURFOBJ *pso, XLATEOBJ *pxlo, const BYTE *rows, LONG lDelta, LONG cx, LONG cy,
                           const RECTL &dst, HBITMAP *phbm, LONG *plDeltaOut) {
  *phbm = nullptr;
  const LONG stride = lDelta < 0 ? -lDelta : lDelta;
  const BYTE *base = lDelta < 0 ? rows + static_cast<ptrdiff_t>(lDelta) * (cy - 1) : rows;
  HBITMAP in = EngCreateBitmap(SIZEL{cx, cy}, stride, pso->iBitmapFormat, lDelta < 0 ? 0 : BMF_TOPDOWN,
                               const_cast<BYTE *>(base));
  HBITMAP out = EngCreateBitmap(SIZEL{cx, cy}, ((cx + 31) / 32) * 4, BMF_1BPP, BMF_TOPDOWN, nullptr);
  SURFOBJ *si = in ? EngLockSurface(reinterpret_cast<HSURF>(in)) : nullptr;
  SURFOBJ *so = out ? EngLockSurface(reinterpret_cast<HSURF>(out)) : nullptr;
  const BYTE *result = nullptr;
  if (si && so) {
    RECTL rd{0, 0, cx, cy}, rs{0, 0, cx, cy};
    // The dither keeps to the page: its cell starts at the page origin.
    POINTL ht{-dst.left, -dst.top};
    if (EngStretchBlt(so, si, nullptr, nullptr, pxlo, pdlBlitColourAdjustment(pdev, nullptr), &ht, &rd, &rs, nullptr,
                      HALFTONE)) {
      result = static_cast<const BYTE *>(so->pvScan0);
      *plDeltaOut = so->lDelta;
    }
  }
  if (si) EngUnlockSurface(si);
  if (so) EngUnlockSurface(so);
  if (in) EngDeleteSurface(reinterpret_cast<HSURF>(in));
  if (result) *phbm = out;
  else if (out) EngDeleteSurface(reinterpret_cast<HSURF>(out));
  return result;
}

}  // namespace

BOOL pdlMapToSource(const RECTL *dst, const RECTL *src, const RECTL *part, LONG cx, LONG cy, RECTL *out) {
  if (!dst || !src || !part || !out) return FALSE;
  const LONG dw = dst->right - dst->left, dh = dst->bottom - dst->top;
  const LONG sw = src->right - src->left, sh = src->bottom - src->top;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return FALSE;
  LONG x0 = Proportion(src->left, sw, part->left - dst->left, dw);
  LONG x1 = Proportion(src->left, sw, part->right - dst->left, dw);
  LONG y0 = Proportion(src->top, sh, part->top - dst->top, dh);
  LONG y1 = Proportion(src->top, sh, part->bottom - dst->top, dh);
  if (x1 <= x0) x1 = x0 + 1;
  if (y1 <= y0) y1 = y0 + 1;
  const LONG left = src->left > 0 ? src->left : 0, top = src->top > 0 ? src->top : 0;
  const LONG right = src->right < cx ? src->right : cx, bottom = src->bottom < cy ? src->bottom : cy;
  out->left = Clamp(x0, left, right);
  out->right = Clamp(x1, left, right);
  out->top = Clamp(y0, top, bottom);
  out->bottom = Clamp(y1, top, bottom);
  return out->left < out->right && out->top < out->bottom;
}

BOOL pdlEnumMergedClip(CLIPOBJ *pco, const RECTL *dst, PFN_CLIPRECT fn, void *context) {
  if (!dst || !fn) return FALSE;
  if (!pco || pco->iDComplexity == DC_TRIVIAL) return fn(context, dst);
  if (pco->iDComplexity == DC_RECT) return fn(context, &pco->rclBounds);
  // Rectangles come band by band, top down; each band's rectangles from left to right. A
  // rectangle still open at the bottom of its band may be continued by one of the next band
  // with the same edges (regions split a column into bands wherever a neighbour starts or
  // ends), and the column then goes as one image.
  constexpr ULONG kOpen = 64;
  RECTL open[kOpen];
  ULONG cOpen = 0;
  auto flushAbove = [&](LONG top) -> BOOL {
    ULONG kept = 0;
    for (ULONG i = 0; i < cOpen; ++i) {
      if (open[i].bottom < top) {
        if (!fn(context, &open[i])) return FALSE;
      } else {
        open[kept++] = open[i];
      }
    }
    cOpen = kept;
    return TRUE;
  };
  const bool walked = pdlForEachClipRectangle(pco, CD_RIGHTDOWN, [&](const RECTL &r) {
    if (!flushAbove(r.top)) return false;
    for (ULONG i = 0; i < cOpen; ++i) {
      if (open[i].left == r.left && open[i].right == r.right && open[i].bottom == r.top) {
        open[i].bottom = r.bottom;
        return true;
      }
    }
    if (cOpen == kOpen) {
      if (!fn(context, &open[0])) return false;
      for (ULONG i = 1; i < cOpen; ++i) open[i - 1] = open[i];
      --cOpen;
    }
    open[cOpen++] = r;
    return true;
  });
  if (!walked) return FALSE;
  return flushAbove(0x7FFFFFFF);
}

const BYTE *pdlPositionRows(PDEV *pdev, SURFOBJ *pso, const RECTL *prclSrc, BYTE fill, LONG *plDelta, BYTE **pcopy) {
  if (pcopy) *pcopy = nullptr;
  if (!pdev || !Readable(pso) || !prclSrc || !plDelta || !pcopy) return nullptr;
  const RECTL &s = *prclSrc;
  if (s.left < 0 || s.top < 0 || s.left >= s.right || s.top >= s.bottom || s.right > pso->sizlBitmap.cx ||
      s.bottom > pso->sizlBitmap.cy)
    return nullptr;
  const ULONG bpp = BitsPerPixel(pso->iBitmapFormat);
  const BYTE *row = static_cast<const BYTE *>(pso->pvScan0) + static_cast<ptrdiff_t>(pso->lDelta) * s.top;
  *plDelta = pso->lDelta;
  const LONG cx = s.right - s.left, cy = s.bottom - s.top;
  if (bpp == 1) {
    row += s.left / 8;
    if (s.left % 8 == 0) return row;
    *pcopy = pdlShiftRows(pdev, row, pso->lDelta, static_cast<DWORD>((s.left % 8 + cx + 7) / 8), cy, s.left % 8, 1,
                          fill);
  } else if (bpp == 4) {
    row += s.left / 2;
    if (s.left % 2 == 0) return row;
    *pcopy = pdlShiftRows(pdev, row, pso->lDelta, static_cast<DWORD>((cx + 2) / 2), cy, 4, 4, fill);
  } else {
    return row + static_cast<size_t>(s.left) * (bpp / 8);
  }
  if (!*pcopy) return nullptr;
  *plDelta = static_cast<LONG>(bpp == 1 ? (s.left % 8 + cx + 7) / 8 : (cx + 2) / 2);
  return *pcopy;
}

BYTE *pdlHalftoneTwoColour(PDEV *pdev, SURFOBJ *psoSrc, const RECTL *prclSrc, const RECTL *prclDst,
                           XLATEOBJ *pxlo, LONG *plDelta) {
  ULONG c0, c1;
  if (!pdev || !Readable(psoSrc) || psoSrc->iBitmapFormat != BMF_1BPP || !prclSrc || !prclDst || !plDelta ||
      !TwoColours(pxlo, &c0, &c1))
    return nullptr;
  // Ink on white, or white ink on black: plain polarity, nothing to halftone.
  if (c1 == kWhite || (c0 == kWhite && c1 == 0)) return nullptr;
  const HTRECORD *ht = pdev->pHalftone;
  const BYTE *cell[2] = {pdlGetHalftoneCell(pdev, pdlRgbToGray(pdev, c0)),
                         pdlGetHalftoneCell(pdev, pdlRgbToGray(pdev, c1))};
  if (!ht || !cell[0] || !cell[1] || ht->cCellWidth == 0 || ht->cCellHeight == 0) return nullptr;
  const RECTL &s = *prclSrc;
  if (s.left < 0 || s.top < 0 || s.left >= s.right || s.top >= s.bottom || s.right > psoSrc->sizlBitmap.cx ||
      s.bottom > psoSrc->sizlBitmap.cy)
    return nullptr;
  const LONG cx = s.right - s.left, cy = s.bottom - s.top;
  const LONG stride = ((cx + 31) / 32) * 4;
  BYTE *out = static_cast<BYTE *>(pdlPoolAllocZero(pdev->pPool, static_cast<size_t>(stride) * cy));
  if (!out) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const BYTE *src = static_cast<const BYTE *>(psoSrc->pvScan0);
  for (LONG y = 0; y < cy; ++y) {
    const BYTE *row = src + static_cast<ptrdiff_t>(psoSrc->lDelta) * (s.top + y);
    BYTE *o = out + static_cast<size_t>(stride) * y;
    for (LONG x = 0; x < cx; ++x) {
      const LONG sx = s.left + x;
      const int bit = (row[sx / 8] >> (7 - sx % 8)) & 1;
      if (CellInk(ht, cell[bit], prclDst->left + x, prclDst->top + y)) o[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
  *plDelta = stride;
  return out;
}

BOOL pdlSendImage(PDEV *pdev, SURFOBJ *psoSrc, XLATEOBJ *pxlo, CLIPOBJ *pco, const RECTL *prclDst,
                  const RECTL *prclSrc, ULONG colour, BOOL oneBlock, BOOL printerPolarity) {
  if (!pdev || !prclDst || !prclSrc) return FALSE;
  if (!Readable(psoSrc)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The source rectangle clamped to the bitmap, the destination trimmed with it.
  RECTL dst = *prclDst, src = *prclSrc;
  if (src.left < 0) dst.left -= src.left, src.left = 0;
  if (src.top < 0) dst.top -= src.top, src.top = 0;
  if (src.right > psoSrc->sizlBitmap.cx) dst.right -= src.right - psoSrc->sizlBitmap.cx, src.right = psoSrc->sizlBitmap.cx;
  if (src.bottom > psoSrc->sizlBitmap.cy)
    dst.bottom -= src.bottom - psoSrc->sizlBitmap.cy, src.bottom = psoSrc->sizlBitmap.cy;
  if (dst.left >= dst.right || dst.top >= dst.bottom || src.left >= src.right || src.top >= src.bottom) return TRUE;

  ImageSend s{};
  s.pdev = pdev;
  s.dst = dst;
  s.colour = colour;
  s.oneBlock = oneBlock;
  s.printerPolarity = printerPolarity;
  BYTE *owned = nullptr;
  HBITMAP reduced = nullptr;
  if (psoSrc->iBitmapFormat == BMF_1BPP) {
    LONG delta = 0;
    if (BYTE *ht = pdlHalftoneTwoColour(pdev, psoSrc, &src, &dst, pxlo, &delta)) {
      // Halftoned ink already in printer polarity, drawn in black.
      owned = ht;
      s.rows = ht;
      s.lDelta = delta;
      s.colour = 0x000000;
      s.printerPolarity = TRUE;
      s.src = RECTL{0, 0, src.right - src.left, src.bottom - src.top};
      s.cxBitmap = s.src.right;
      s.cyBitmap = s.src.bottom;
    }
  }
  if (!s.rows) {
    // Position the rows at the source's first pixel; then only whole bytes remain.
    LONG delta = 0;
    const BYTE *rows = pdlPositionRows(pdev, psoSrc, &src, printerPolarity ? 0x00 : 0xFF, &delta, &owned);
    if (!rows) return FALSE;
    const LONG cx = src.right - src.left, cy = src.bottom - src.top;
    if (psoSrc->iBitmapFormat != BMF_1BPP) {
      rows = ReduceByEngine(pdev, psoSrc, pxlo, rows, delta, cx, cy, dst, &reduced, &delta);
      s.printerPolarity = FALSE;
      if (!rows) {
        pdlPoolFree(pdev->pPool, owned);
        return FALSE;
      }
    }
    s.rows = rows;
    s.lDelta = delta;
    s.src = RECTL{0, 0, cx, cy};
    s.cxBitmap = cx;
    s.cyBitmap = cy;
  }
  SetOpaque(pdev);
  BOOL ok = pdlEnumMergedClip(pco, &dst, SendPart, &s) && s.ok;
  pdlPoolFree(pdev->pPool, owned);
  if (reduced) EngDeleteSurface(reinterpret_cast<HSURF>(reduced));
  if (pdev->dwFlags & PDEV_FLAG_WRITEFAILED) ok = FALSE;
  return ok;
}

void pdlResetBlitState(PDEV *pdev) {
  if (!pdev) return;
  PdevGraphics(pdev)->blit.fOpaqueSent = 0;
}
