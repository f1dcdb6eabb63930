// The vector-mode path of the blit hooks (see blit.h): the ink colour and logical operation of
// an image, the direct path of one-bit images, and the engine's reduction of everything else
// (a stretch that fails is drawn in halves), with the temporary one-bit bitmap for ROPs.
#include <cstring>

#include "blit.h"
#include "graphics_state.h"
#include "raster.h"
#include "surface.h"
#include "vector.h"

namespace {

constexpr ULONG kNoSolidColour = 0xFFFFFFFF;
constexpr ULONG kRopSrcCopy = 0xCC;
constexpr ULONG kRopSourceOverPattern = 252;  // the source's ink drawn in the pattern, white elsewhere
constexpr WORD kCaNegative = 0x0001;

bool UsesPattern(BYTE rop3) { return ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F); }

RECTL Ordered(const RECTL &r) {
  return RECTL{r.left < r.right ? r.left : r.right, r.top < r.bottom ? r.top : r.bottom,
               r.left < r.right ? r.right : r.left, r.top < r.bottom ? r.bottom : r.top};
}

LONG Abs(LONG v) { return v < 0 ? -v : v; }

}  // namespace

COLORADJUSTMENT *pdlBlitColourAdjustment(PDEV *pdev, COLORADJUSTMENT *pca) {
  if (pca || !pdev || !PdevSettings(pdev)) return pca;
  return reinterpret_cast<COLORADJUSTMENT *>(&PdevSettings(pdev)->coloradj);
}

BOOL pdlIsNegative(const COLORADJUSTMENT *pca) {
  if (!pca) return FALSE;
  // Laid out as the settings' copy of it (the second word holds the flags).
  CDM_COLORADJUSTMENT ca;
  std::memcpy(&ca, pca, sizeof ca);
  return (ca.caFlags & kCaNegative) ? TRUE : FALSE;
}

BLITCOLOUR pdlChooseBlitColour(const PDEV *pdev, XLATEOBJ *pxlo, BRUSHOBJ *pbo, ROP4 rop4) {
  BLITCOLOUR c{0x000000, static_cast<ULONG>(rop4 & 0xFF), FALSE};
  ULONG e0 = 0, e1 = 0;
  bool table = false;
  if (pxlo && (pxlo->flXlate & XO_TABLE) && pxlo->pulXlate && pxlo->cEntries > 1) {
    e0 = pxlo->pulXlate[0] & 0xFFFFFF;
    e1 = pxlo->pulXlate[1] & 0xFFFFFF;
    table = true;
  }
  // 0 to white and 1 to black: the bits already say where the ink is.
  c.fPrinterPolarity = table && e0 == 0xFFFFFF && e1 == 0 ? TRUE : FALSE;
  if (pbo && pbo->iSolidColor != kNoSolidColour) {
    c.ulColour = pbo->iSolidColor & 0xFFFFFF;
  } else if (table && e0 != 0) {
    // The ink is the colour of the bits that print: those of index 1 when the bits have
    // printer polarity, else those of index 0. The pattern of that colour only shows through
    // a source copy drawn over the pattern.
    c.ulColour = c.fPrinterPolarity ? e1 : e0;
    if (c.ulRop == kRopSrcCopy) c.ulRop = kRopSourceOverPattern;
  }
  if (pdev && (pdev->dwFlags & PDEV_FLAG_BLIT_OVERRIDE)) {
    const BLITSTATE &b = PdevGraphics(const_cast<PDEV *>(pdev))->blit;
    c.ulColour = b.ulOverrideColour & 0xFFFFFF;
    // The engine hands the reduced image back as a plain copy: it still draws with the
    // override's own operation.
    if (c.ulRop == kRopSrcCopy || c.ulRop == kRopSourceOverPattern) c.ulRop = b.ulOverrideRop & 0xFF;
  }
  return c;
}

BOOL pdlStretchInHalves(SURFOBJ *psoDst, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                        COLORADJUSTMENT *pca, POINTL *pptlHTOrg, const RECTL *prclDst, const RECTL *prclSrc,
                        POINTL *pptlMask) {
  RECTL d = *prclDst, s = *prclSrc;
  if (EngStretchBlt(psoDst, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, &d, &s, pptlMask, HALFTONE)) return TRUE;
  const DWORD error = GetLastError();
  const LONG dh = d.bottom - d.top, sh = s.bottom - s.top;
  // A strip of one row cannot be cut again.
  if (Abs(dh) <= 1) {
    SetLastError(error);
    return FALSE;
  }
  RECTL dTop = d, dBottom = d, sTop = s, sBottom = s;
  dTop.bottom = dBottom.top = d.top + dh / 2;
  // A source of one row serves both halves.
  if (Abs(sh) > 1) sTop.bottom = sBottom.top = s.top + sh / 2;
  POINTL maskBottom{0, 0}, *pMaskBottom = nullptr;
  if (pptlMask) {
    maskBottom = POINTL{pptlMask->x, pptlMask->y + (sBottom.top - s.top)};
    pMaskBottom = &maskBottom;
  }
  const BOOL top = pdlStretchInHalves(psoDst, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, &dTop, &sTop, pptlMask);
  DWORD lastError = top ? 0 : GetLastError();
  const BOOL bottom =
      pdlStretchInHalves(psoDst, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, &dBottom, &sBottom, pMaskBottom);
  if (!bottom) lastError = GetLastError();
  if (top && bottom) return TRUE;
  // Part of the image is missing: the caller must not take it as drawn.
  SetLastError(lastError ? lastError : error);
  return FALSE;
}

BOOL pdlStretchThroughBitmap(PDEV *pdev, SURFOBJ *psoDst, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                             XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlBrushOrg, RECTL *prclDst,
                             RECTL *prclSrc, POINTL *pptlMask, BRUSHOBJ *pbo, ROP4 rop4) {
  if (!pdev || !psoDst || !psoSrc || !prclDst || !prclSrc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The brush origin on the halftone cell, so that the halftoned image and the patterns of
  // the ROP agree.
  const LONG cell = pdev->ulHTPatternSize < 16 ? pdlBandCellHeight(static_cast<LONG>(pdev->ulHTPatternSize)) : 0;
  POINTL org = pptlBrushOrg ? *pptlBrushOrg : POINTL{0, 0};
  if (cell > 0) {
    org.x -= ((org.x % cell) + cell) % cell;
    org.y -= ((org.y % cell) + cell) % cell;
  }
  const RECTL d = Ordered(*prclDst);
  POINTL mask = pptlMask ? *pptlMask : POINTL{d.left, d.top};
  if (pptlMask && (mask.x < 0 || mask.y < 0 || mask.x >= psoSrc->sizlBitmap.cx || mask.y >= psoSrc->sizlBitmap.cy))
    mask = POINTL{d.left, d.top};
  const LONG w = d.right - d.left, h = d.bottom - d.top;
  if (w <= 0 || h <= 0) return TRUE;
  HBITMAP hbm = EngCreateBitmap(SIZEL{w, h}, ((w + 31) / 32) * 4, BMF_1BPP, BMF_TOPDOWN, nullptr);
  if (!hbm) return FALSE;
  HSURF hs = reinterpret_cast<HSURF>(hbm);
  // The engine draws everything on it: no hooks.
  if (pdev->hdev) EngAssociateSurface(hs, pdev->hdev, 0);
  SURFOBJ *tmp = EngLockSurface(hs);
  BOOL ok = FALSE;
  if (tmp) {
    // The destination's mirroring goes into the stretch; the blit copies straight.
    RECTL tr{prclDst->left <= prclDst->right ? 0 : w, prclDst->top <= prclDst->bottom ? 0 : h,
             prclDst->left <= prclDst->right ? w : 0, prclDst->top <= prclDst->bottom ? h : 0};
    POINTL ht{org.x - d.left, org.y - d.top};
    RECTL rs = *prclSrc;
    ok = EngStretchBlt(tmp, psoSrc, nullptr, nullptr, pxlo, pdlBlitColourAdjustment(pdev, pca), &ht, &tr, &rs, nullptr,
                       HALFTONE);
    if (ok) {
      RECTL rd = d;
      POINTL zero{0, 0};
      ok = EngBitBlt(psoDst, tmp, psoMask, pco, nullptr, &rd, &zero, psoMask ? &mask : nullptr, pbo, &org, rop4);
    }
    EngUnlockSurface(tmp);
  }
  const DWORD error = GetLastError();
  EngDeleteSurface(hs);
  if (!ok) SetLastError(error);
  return ok;
}

BOOL pdlBlit(PDEV *pdev, SURFOBJ *psoDst, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
             COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDst, RECTL *prclSrc, POINTL *pptlMask,
             BRUSHOBJ *pbo, ROP4 rop4, BOOL fStretch, BOOL fRopStretch) {
  if (!pdev || !psoDst || !psoSrc || !prclDst || !prclSrc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A device-managed source cannot be read: the destination becomes paper.
  if (psoSrc->iType != STYPE_BITMAP || !psoSrc->pvScan0) return EngEraseSurface(psoDst, prclDst, 0xFFFFFFFF);
  if (psoDst->iType != STYPE_DEVICE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The flags this call sets are put back; the object's drawing state ends with it.
  BlitFlagScope scope(pdev, PDEV_FLAG_BLIT_REDUCING | PDEV_FLAG_BLIT_OVERRIDE);
  struct ObjectEnd {
    PDEV *p;
    ~ObjectEnd() { p->dwFlags &= ~PDEV_FLAGS_OBJECT_STATE; }
  } objectEnd{pdev};

  const BLITCOLOUR ink = pdlChooseBlitColour(pdev, pxlo, pbo, rop4);
  COLORADJUSTMENT *ca = pdlBlitColourAdjustment(pdev, pca);
  const RECTL &d = *prclDst, &s = *prclSrc;
  const bool sameSize = (d.right - d.left) == (s.right - s.left) && (d.bottom - d.top) == (s.bottom - s.top);
  const bool ordered = d.left < d.right && d.top < d.bottom;
  const BYTE fg = static_cast<BYTE>(rop4 & 0xFF), bg = static_cast<BYTE>((rop4 >> 8) & 0xFF);
  // What PCL cannot do with one image: a mask (two ROPs), or a pattern that is not one colour.
  const bool pclCan = fg == bg && (!UsesPattern(fg) || !pbo || pbo->iSolidColor != 0xFFFFFFFF ||
                                   (pdev->dwFlags & PDEV_FLAG_BLIT_OVERRIDE));
  const bool reducing = (pdev->dwFlags & PDEV_FLAG_BLIT_REDUCING) != 0;
  if ((!fStretch || sameSize) && ordered && pclCan && (reducing || !pdlIsNegative(ca))) {
    MCB *mcb = pdev->head.pMCB;
    // The model may take the image itself; on this side of the driver it never does.
    const LONG bpp = psoSrc->iBitmapFormat == BMF_1BPP ? 1 : psoSrc->iBitmapFormat == BMF_4BPP ? 4
                     : psoSrc->iBitmapFormat == BMF_8BPP ? 8 : 24;
    if (mcb && mcb->pfnOutputBitmap &&
        mcb->pfnOutputBitmap(d.left, d.top, d.right - d.left, d.bottom - d.top, psoSrc->lDelta, bpp,
                             static_cast<LONG>(rop4), 0, 0, 0, 0, 0) != 0)
      return TRUE;
    if (psoSrc->iBitmapFormat == BMF_1BPP) {
      if (pdev->chan.iOutlineMode == 1 || pdev->chan.iOutlineMode == 10)
        pdlSetMixRop(pdev, static_cast<MIX>(pdev->chan.abOutlineRop[0] | (pdev->chan.abOutlineRop[1] << 8)));
      else
        pdlSetRop(pdev, ink.ulRop);
      return pdlSendImage(pdev, psoSrc, pxlo, pco, prclDst, prclSrc, ink.ulColour, TRUE, ink.fPrinterPolarity);
    }
    // The engine's image of a reduction is one bit: anything else here would come back again.
    if (reducing) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  // The engine reduces the image to one bit on the device surface; its pixels come back
  // through DrvCopyBits with the reducing bit set and take the direct path.
  pdev->dwFlags |= PDEV_FLAG_BLIT_REDUCING;
  if ((fRopStretch && (rop4 & 0xFFFF) != 0xCCCC) || !pclCan || fg != bg) {
    if (EngStretchBltROP(psoDst, psoSrc, psoMask, pco, pxlo, ca, pptlHTOrg, prclDst, prclSrc, pptlMask, HALFTONE, pbo,
                         rop4))
      return TRUE;
    return pdlStretchThroughBitmap(pdev, psoDst, psoSrc, psoMask, pco, pxlo, ca, pptlHTOrg, prclDst, prclSrc, pptlMask,
                                   pbo, rop4);
  }
  return pdlStretchInHalves(psoDst, psoSrc, psoMask, pco, pxlo, ca, pptlHTOrg, prclDst, prclSrc, pptlMask);
}
