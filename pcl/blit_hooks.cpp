// Blit hooks of the PCL core (see blit.h): DrvBitBlt, DrvStretchBlt, DrvCopyBits and
// DrvStretchBltROP in both render modes. In raster mode the engine draws into the band
// bitmap; in vector mode images go through pdlBlit and fills without a source become
// HP-GL/2 rectangle fills or outlines.
#include "blit.h"
#include "graphics_state.h"
#include "hooks.h"
#include "lifecycle.h"
#include "pdev.h"
#include "vector.h"

namespace {

constexpr ULONG kNoSolidColour = 0xFFFFFFFF;
constexpr ROP4 kSrcCopy = 0xCCCC;

PDEV *FromSurface(SURFOBJ *pso) {
  void *p = pso ? static_cast<void *>(pso->dhpdev) : nullptr;
  return pdlValidatePDEV(p) ? static_cast<PDEV *>(p) : nullptr;
}

BOOL BadPdev() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

bool Raster(const PDEV *pdev) { return pdev->iRenderMode == RENDER_RASTER; }

// The source rectangle of an unstretched blit: the destination's size at the source point.
RECTL SourceRect(const RECTL *dst, const POINTL *src) {
  const POINTL p = src ? *src : POINTL{0, 0};
  return RECTL{p.x, p.y, p.x + (dst->right - dst->left), p.y + (dst->bottom - dst->top)};
}

// The raster operation byte of a GDI mix for paths: each R2 code's pattern-against-target
// byte, foreground and background combined.
ULONG PathRopOfMix(BYTE fg, BYTE bg) {
  static const BYTE kR2[16] = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                               0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
  const BYTE f = (fg >= 1 && fg <= 16) ? kR2[fg - 1] : 0xF0;
  const BYTE b = (bg >= 1 && bg <= 16) ? kR2[bg - 1] : 0xF0;
  return static_cast<ULONG>(f & b);
}

// A fill without a source in vector mode: a rectangle fill, or in outline mode the clip
// region's outline stroked with the outline pen.
BOOL FillWithoutSource(PDEV *pdev, CLIPOBJ *pco, RECTL *prclTrg, BRUSHOBJ *pbo, ROP4 rop4) {
  const PDEVCHANNEL &c = pdev->chan;
  const bool outline = (c.iOutlineMode == 1 || c.iOutlineMode == 10) && c.iOutlinePenWidth != 0 && pco &&
                       pco->iDComplexity != DC_TRIVIAL;
  if (!outline) {
    RECTL r{prclTrg->left < prclTrg->right ? prclTrg->left : prclTrg->right,
            prclTrg->top < prclTrg->bottom ? prclTrg->top : prclTrg->bottom,
            prclTrg->left < prclTrg->right ? prclTrg->right : prclTrg->left,
            prclTrg->top < prclTrg->bottom ? prclTrg->bottom : prclTrg->top};
    return pdlFillRectangle(pdev, &r, pbo, rop4 & 0xFF, pco);
  }
  PATHOBJ *ppo = CLIPOBJ_ppoGetPath(pco);
  if (!ppo) return FALSE;
  LINEATTRS la{};
  la.fl = LA_GEOMETRIC;
  la.elWidth.e = static_cast<FLOATL>(static_cast<double>(pdev->ulXRes) * c.iOutlinePenWidth / 720.0);
  const BOOL ok = pdlFillAndEdgePath(pdev, PathRopOfMix(c.abOutlineRop[0], c.abOutlineRop[1]), ppo, nullptr, nullptr,
                                     pbo, &la, nullptr);
  EngDeletePath(ppo);
  return ok;
}

// The printer shows colours only halftoned: a source of another format than the target's is
// halftoned; one of the target's own format (a one-bit image on the one-bit page) keeps the
// caller's stretch mode, so that its edges stay as sharp as GDI draws them.
ULONG StretchMode(const SURFOBJ *dst, const SURFOBJ *src, ULONG iMode) {
  if (!dst || !src || src->iBitmapFormat != dst->iBitmapFormat) return HALFTONE;
  return iMode >= BLACKONWHITE && iMode <= HALFTONE ? iMode : HALFTONE;
}

// The engine's halftoning of a stretch in raster mode, or a vector-mode stretch the engine
// reduces on the device surface (its pixels come back through DrvCopyBits).
BOOL EngineStretch(PDEV *pdev, SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                   COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc, POINTL *pptlMask,
                   ULONG iMode) {
  BlitFlagScope scope(pdev, PDEV_FLAG_BLIT_REDUCING);
  if (!Raster(pdev)) pdev->dwFlags |= PDEV_FLAG_BLIT_REDUCING;
  return EngStretchBlt(psoDest, psoSrc, psoMask, pco, pxlo, pdlBlitColourAdjustment(pdev, pca), pptlHTOrg, prclDest,
                       prclSrc, pptlMask, StretchMode(psoDest, psoSrc, iMode));
}

}  // namespace

BOOL APIENTRY pdlBitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                        RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask, BRUSHOBJ *pbo, POINTL *pptlBrush,
                        ROP4 rop4) {
  PDEV *pdev = FromSurface(psoTrg);
  if (!pdev || !prclTrg) return BadPdev();
  if (Raster(pdev)) {
    // The band's pixels are rows from the band top on: patterns continue from the band above
    // when the brush origin moves up with it (once, however deep the engine calls back).
    BlitFlagScope scope(pdev, PDEV_FLAG_BLIT_RASTER);
    POINTL org = pptlBrush ? *pptlBrush : POINTL{0, 0};
    if (!(pdev->dwFlags & PDEV_FLAG_BLIT_RASTER)) {
      pdev->dwFlags |= PDEV_FLAG_BLIT_RASTER;
      org.y -= pdev->defer.lBandTop;
    }
    POINTL *porg = pptlBrush ? &org : nullptr;
    if (psoSrc && psoSrc->iBitmapFormat != psoTrg->iBitmapFormat) {
      RECTL src = SourceRect(prclTrg, pptlSrc);
      if ((rop4 & 0xFFFF) == kSrcCopy)
        return EngStretchBlt(psoTrg, psoSrc, psoMask, pco, pxlo, pdlBlitColourAdjustment(pdev, nullptr), &org, prclTrg,
                             &src, pptlMask, HALFTONE);
      return pdlStretchThroughBitmap(pdev, psoTrg, psoSrc, psoMask, pco, pxlo, nullptr, &org, prclTrg, &src, pptlMask,
                                     pbo, rop4);
    }
    return EngBitBlt(psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, porg, rop4);
  }
  if (!psoSrc) return FillWithoutSource(pdev, pco, prclTrg, pbo, rop4);
  // A solid brush drawn through the source's bits: its colour is the ink.
  BlitFlagScope scope(pdev, PDEV_FLAG_BLIT_OVERRIDE);
  const ROP4 r = rop4 & 0xFFFF;
  if ((r == 0xB8B8 || r == 0xB8AA) && pbo && pbo->iSolidColor != kNoSolidColour) {
    BLITSTATE &b = PdevGraphics(pdev)->blit;
    b.ulOverrideColour = pbo->iSolidColor;
    b.ulOverrideRop = r & 0xFF;
    pdev->dwFlags |= PDEV_FLAG_BLIT_OVERRIDE;
  }
  RECTL src = SourceRect(prclTrg, pptlSrc);
  return pdlBlit(pdev, psoTrg, psoSrc, psoMask, pco, pxlo, nullptr, pptlBrush, prclTrg, &src, pptlMask, pbo, rop4,
                 FALSE, FALSE);
}

BOOL APIENTRY pdlStretchBlt(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                            COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc,
                            POINTL *pptlMask, ULONG iMode) {
  PDEV *pdev = FromSurface(psoDest);
  if (!pdev || !prclDest || !prclSrc) return BadPdev();
  if (!Raster(pdev)) {
    const LONG dw = prclDest->right - prclDest->left, dh = prclDest->bottom - prclDest->top;
    const LONG sw = prclSrc->right - prclSrc->left, sh = prclSrc->bottom - prclSrc->top;
    const bool reduces = (dw < 0 ? -dw : dw) <= (sw < 0 ? -sw : sw) && (dh < 0 ? -dh : dh) <= (sh < 0 ? -sh : sh);
    if (reduces && prclDest->left >= 0 && prclDest->top >= 0)
      return pdlBlit(pdev, psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, nullptr,
                     kSrcCopy, dw != sw || dh != sh, FALSE);
  }
  return EngineStretch(pdev, psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, iMode);
}

BOOL APIENTRY pdlCopyBits(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo, RECTL *prclDest,
                          POINTL *pptlSrc) {
  PDEV *pdev = FromSurface(psoDest);
  if (!pdev) pdev = FromSurface(psoSrc);
  if (!pdev || !prclDest || !psoDest || !psoSrc) return BadPdev();
  RECTL src = SourceRect(prclDest, pptlSrc);
  if (Raster(pdev)) {
    // The dither keeps to the page, not to the band.
    POINTL ht{0, -pdev->defer.lBandTop};
    return EngStretchBlt(psoDest, psoSrc, nullptr, pco, pxlo, pdlBlitColourAdjustment(pdev, nullptr), &ht, prclDest,
                         &src, nullptr, HALFTONE);
  }
  return pdlBlit(pdev, psoDest, psoSrc, nullptr, pco, pxlo, nullptr, nullptr, prclDest, &src, nullptr, nullptr,
                 kSrcCopy, FALSE, FALSE);
}

BOOL APIENTRY pdlStretchBltROP(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                               COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc,
                               POINTL *pptlMask, ULONG iMode, BRUSHOBJ *pbo, DWORD rop4) {
  PDEV *pdev = FromSurface(psoDest);
  if (!pdev || !prclDest || !prclSrc) return BadPdev();
  if (!Raster(pdev))
    return pdlBlit(pdev, psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask, pbo, rop4,
                   TRUE, TRUE);
  COLORADJUSTMENT *ca = pdlBlitColourAdjustment(pdev, pca);
  if (EngStretchBltROP(psoDest, psoSrc, psoMask, pco, pxlo, ca, pptlHTOrg, prclDest, prclSrc, pptlMask,
                       StretchMode(psoDest, psoSrc, iMode), pbo, rop4))
    return TRUE;
  return pdlStretchThroughBitmap(pdev, psoDest, psoSrc, psoMask, pco, pxlo, ca, pptlHTOrg, prclDest, prclSrc,
                                 pptlMask, pbo, rop4);
}
