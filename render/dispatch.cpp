// The forwarding hooks: each finds the device context (from its handle or from the surface it
// draws on), checks it, tests the cancel flag except where a cancelled job must still end or
// be torn down, and calls the same slot of the device context's module table with its
// arguments unchanged. The document, page and band calls also record the surface they run on.
// DrvCopyBits out of a device surface is answered here: such a surface cannot be read back.
#include <windows.h>
#include <winddi.h>

#include <cstdint>

#include "driver.h"
#include "forward.h"
#include "hooks.h"

namespace render {

PDEVHEAD *volatile pLastPDevice = nullptr;

BOOL bValidatePDEV(const void *pdev) {
  if (!pdev) return FALSE;
  if (reinterpret_cast<uintptr_t>(pdev) % alignof(PDEVHEAD) != 0) return FALSE;
  if (IsBadReadPtr(pdev, PDEV_HEAD_CHECKED_SIZE)) return FALSE;
  return static_cast<const PDEVHEAD *>(pdev)->dwSignature == PDEV_SIGNATURE;
}

BOOL bCancelledJob(const PDEVHEAD *pdev) {
  if (pdev->fCancelled) {
    SetLastError(ERROR_CANCELLED);
    return FALSE;
  }
  return TRUE;
}

MCB *FindMCB(PDEVHEAD *pdev) {
  pLastPDevice = pdev;
  return pdev->pMCB;
}

PDEVHEAD *Checked(PDEVHEAD *pdev, Cancel cancel) {
  if (!bValidatePDEV(pdev)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (cancel == Cancel::Check && !bCancelledJob(pdev)) return nullptr;
  FindMCB(pdev);
  return pdev;
}

namespace {

// The surface of a document, page or band call, recorded for the length of the call.
class CurrentSurface {
 public:
  CurrentSurface(PDEVHEAD *pdev, SURFOBJ *pso) : pdev_(pdev) { pdev_->psoCurrent = pso; }
  ~CurrentSurface() { pdev_->psoCurrent = nullptr; }
  CurrentSurface(const CurrentSurface &) = delete;
  CurrentSurface &operator=(const CurrentSurface &) = delete;

 private:
  PDEVHEAD *pdev_;
};

}  // namespace

VOID APIENTRY DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  PDEVHEAD *p = Checked(PdevHead(dhpdev), Cancel::Exempt);
  if (p) ForwardVoid<PFN_DrvCompletePDEV>(p, SLOT_COMPLETEPDEV, dhpdev, hdev);
}

VOID APIENTRY DrvDisablePDEV(DHPDEV dhpdev) {
  PDEVHEAD *p = Checked(PdevHead(dhpdev), Cancel::Exempt);
  if (!p) return;
  if (pLastPDevice == p) pLastPDevice = nullptr;
  ForwardVoid<PFN_DrvDisablePDEV>(p, SLOT_DISABLEPDEV, dhpdev);
}

HSURF APIENTRY DrvEnableSurface(DHPDEV dhpdev) {
  PDEVHEAD *p = Checked(PdevHead(dhpdev), Cancel::Check);
  return p ? Forward<PFN_DrvEnableSurface>(p, SLOT_ENABLESURFACE, HSURF(nullptr), dhpdev) : nullptr;
}

VOID APIENTRY DrvDisableSurface(DHPDEV dhpdev) {
  PDEVHEAD *p = Checked(PdevHead(dhpdev), Cancel::Exempt);
  if (p) ForwardVoid<PFN_DrvDisableSurface>(p, SLOT_DISABLESURFACE, dhpdev);
}

BOOL APIENTRY DrvTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco,
                         RECTL *prclExtra, RECTL *prclOpaque, BRUSHOBJ *pboFore,
                         BRUSHOBJ *pboOpaque, POINTL *pptlOrg, MIX mix) {
  PDEVHEAD *p = Checked(PdevOf(pso), Cancel::Check);
  return p ? Forward<PFN_DrvTextOut>(p, SLOT_TEXTOUT, BOOL(FALSE), pso, pstro, pfo, pco,
                                     prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix)
           : FALSE;
}

PIFIMETRICS APIENTRY DrvQueryFont(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR *pid) {
  PDEVHEAD *p = Checked(PdevHead(dhpdev), Cancel::Check);
  return p ? Forward<PFN_DrvQueryFont>(p, SLOT_QUERYFONT, PIFIMETRICS(nullptr), dhpdev, iFile,
                                       iFace, pid)
           : nullptr;
}

PVOID APIENTRY DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode,
                                ULONG_PTR *pid) {
  PDEVHEAD *p = Checked(PdevHead(dhpdev), Cancel::Exempt);
  return p ? Forward<PFN_DrvQueryFontTree>(p, SLOT_QUERYFONTTREE, PVOID(nullptr), dhpdev, iFile,
                                           iFace, iMode, pid)
           : nullptr;
}

LONG APIENTRY DrvQueryFontData(DHPDEV dhpdev, FONTOBJ *pfo, ULONG iMode, HGLYPH hg,
                               GLYPHDATA *pgd, PVOID pv, ULONG cjSize) {
  PDEVHEAD *p = Checked(PdevHead(dhpdev), Cancel::Check);
  return p ? Forward<PFN_DrvQueryFontData>(p, SLOT_QUERYFONTDATA, LONG(0), dhpdev, pfo, iMode, hg,
                                           pgd, pv, cjSize)
           : 0;
}

ULONG APIENTRY DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ *pfo) {
  PDEVHEAD *p = Checked(PdevHead(dhpdev), Cancel::Check);
  return p ? Forward<PFN_DrvGetGlyphMode>(p, SLOT_GETGLYPHMODE, ULONG(0), dhpdev, pfo) : 0;
}

BOOL APIENTRY DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ *pfo, ULONG iMode, HGLYPH *phg,
                                    PVOID pvWidths, ULONG cGlyphs) {
  PDEVHEAD *p = Checked(PdevHead(dhpdev), Cancel::Check);
  return p ? Forward<PFN_DrvQueryAdvanceWidths>(p, SLOT_QUERYADVANCEWIDTHS, BOOL(FALSE), dhpdev,
                                                pfo, iMode, phg, pvWidths, cGlyphs)
           : FALSE;
}

BOOL APIENTRY DrvStartPage(SURFOBJ *pso) {
  PDEVHEAD *p = Checked(PdevOf(pso), Cancel::Check);
  if (!p) return FALSE;
  CurrentSurface current(p, pso);
  p->fMacroReviewed = 1;
  return Forward<PFN_DrvStartPage>(p, SLOT_STARTPAGE, BOOL(FALSE), pso);
}

BOOL APIENTRY DrvStartDoc(SURFOBJ *pso, LPWSTR pwszDocName, DWORD dwJobId) {
  PDEVHEAD *p = Checked(PdevOf(pso), Cancel::Check);
  if (!p) return FALSE;
  CurrentSurface current(p, pso);
  return Forward<PFN_DrvStartDoc>(p, SLOT_STARTDOC, BOOL(FALSE), pso, pwszDocName, dwJobId);
}

BOOL APIENTRY DrvEndDoc(SURFOBJ *pso, FLONG fl) {
  PDEVHEAD *p = Checked(PdevOf(pso), Cancel::Exempt);
  if (!p) return FALSE;
  CurrentSurface current(p, pso);
  return Forward<PFN_DrvEndDoc>(p, SLOT_ENDDOC, BOOL(FALSE), pso, fl);
}

BOOL APIENTRY DrvSendPage(SURFOBJ *pso) {
  PDEVHEAD *p = Checked(PdevOf(pso), Cancel::Check);
  if (!p) return FALSE;
  CurrentSurface current(p, pso);
  return Forward<PFN_DrvSendPage>(p, SLOT_SENDPAGE, BOOL(FALSE), pso);
}

BOOL APIENTRY DrvStartBanding(SURFOBJ *pso, POINTL *pptl) {
  PDEVHEAD *p = Checked(PdevOf(pso), Cancel::Check);
  if (!p) return FALSE;
  CurrentSurface current(p, pso);
  return Forward<PFN_DrvStartBanding>(p, SLOT_STARTBANDING, BOOL(FALSE), pso, pptl);
}

BOOL APIENTRY DrvNextBand(SURFOBJ *pso, POINTL *pptl) {
  PDEVHEAD *p = Checked(PdevOf(pso), Cancel::Check);
  if (!p) return FALSE;
  CurrentSurface current(p, pso);
  return Forward<PFN_DrvNextBand>(p, SLOT_NEXTBAND, BOOL(FALSE), pso, pptl);
}

BOOL APIENTRY DrvRealizeBrush(BRUSHOBJ *pbo, SURFOBJ *psoTarget, SURFOBJ *psoPattern,
                              SURFOBJ *psoMask, XLATEOBJ *pxlo, ULONG iHatch) {
  PDEVHEAD *p = Checked(PdevOf(psoTarget), Cancel::Check);
  return p ? Forward<PFN_DrvRealizeBrush>(p, SLOT_REALIZEBRUSH, BOOL(FALSE), pbo, psoTarget,
                                          psoPattern, psoMask, pxlo, iHatch)
           : FALSE;
}

ULONG APIENTRY DrvDitherColor(DHPDEV dhpdev, ULONG iMode, ULONG rgb, ULONG *pul) {
  PDEVHEAD *p = Checked(PdevHead(dhpdev), Cancel::Check);
  return p ? Forward<PFN_DrvDitherColor>(p, SLOT_DITHERCOLOR, ULONG(0), dhpdev, iMode, rgb, pul)
           : 0;
}

ULONG APIENTRY DrvDrawEscape(SURFOBJ *pso, ULONG iEsc, CLIPOBJ *pco, RECTL *prcl, ULONG cjIn,
                             PVOID pvIn) {
  PDEVHEAD *p = Checked(PdevOf(pso), Cancel::Check);
  return p ? Forward<PFN_DrvDrawEscape>(p, SLOT_DRAWESCAPE, ULONG(0), pso, iEsc, pco, prcl, cjIn,
                                        pvIn)
           : 0;
}

BOOL APIENTRY DrvBitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                        XLATEOBJ *pxlo, RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask,
                        BRUSHOBJ *pbo, POINTL *pptlBrush, ROP4 rop4) {
  PDEVHEAD *p = Checked(PdevOf(psoTrg), Cancel::Check);
  return p ? Forward<PFN_DrvBitBlt>(p, SLOT_BITBLT, BOOL(FALSE), psoTrg, psoSrc, psoMask, pco,
                                    pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4)
           : FALSE;
}

BOOL APIENTRY DrvStretchBlt(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                            XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlHTOrg,
                            RECTL *prclDest, RECTL *prclSrc, POINTL *pptlMask, ULONG iMode) {
  PDEVHEAD *p = Checked(PdevOf(psoDest), Cancel::Check);
  return p ? Forward<PFN_DrvStretchBlt>(p, SLOT_STRETCHBLT, BOOL(FALSE), psoDest, psoSrc, psoMask,
                                        pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask,
                                        iMode)
           : FALSE;
}

BOOL APIENTRY DrvCopyBits(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                          RECTL *prclDest, POINTL *pptlSrc) {
  // A device-managed source holds no bits to read back: what it held is paper-white.
  if (psoSrc && psoSrc->iType != STYPE_BITMAP) {
    if (!psoDest || !prclDest) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    return EngEraseSurface(psoDest, prclDest, 0xFFFFFFFF);
  }
  PDEVHEAD *target = PdevOf(psoDest);
  if (!target) target = PdevOf(psoSrc);
  PDEVHEAD *p = Checked(target, Cancel::Check);
  return p ? Forward<PFN_DrvCopyBits>(p, SLOT_COPYBITS, BOOL(FALSE), psoDest, psoSrc, pco, pxlo,
                                      prclDest, pptlSrc)
           : FALSE;
}

BOOL APIENTRY DrvPaint(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg, MIX mix) {
  PDEVHEAD *p = Checked(PdevOf(pso), Cancel::Check);
  return p ? Forward<PFN_DrvPaint>(p, SLOT_PAINT, BOOL(FALSE), pso, pco, pbo, pptlBrushOrg, mix)
           : FALSE;
}

BOOL APIENTRY DrvStrokePath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                            BRUSHOBJ *pbo, POINTL *pptlBrushOrg, LINEATTRS *plineattrs, MIX mix) {
  PDEVHEAD *p = Checked(PdevOf(pso), Cancel::Check);
  return p ? Forward<PFN_DrvStrokePath>(p, SLOT_STROKEPATH, BOOL(FALSE), pso, ppo, pco, pxo, pbo,
                                        pptlBrushOrg, plineattrs, mix)
           : FALSE;
}

BOOL APIENTRY DrvFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo,
                          POINTL *pptlBrushOrg, MIX mix, FLONG flOptions) {
  PDEVHEAD *p = Checked(PdevOf(pso), Cancel::Check);
  return p ? Forward<PFN_DrvFillPath>(p, SLOT_FILLPATH, BOOL(FALSE), pso, ppo, pco, pbo,
                                      pptlBrushOrg, mix, flOptions)
           : FALSE;
}

BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                                   BRUSHOBJ *pboStroke, LINEATTRS *plineattrs,
                                   BRUSHOBJ *pboFill, POINTL *pptlBrushOrg, MIX mixFill,
                                   FLONG flOptions) {
  PDEVHEAD *p = Checked(PdevOf(pso), Cancel::Check);
  return p ? Forward<PFN_DrvStrokeAndFillPath>(p, SLOT_STROKEANDFILLPATH, BOOL(FALSE), pso, ppo,
                                               pco, pxo, pboStroke, plineattrs, pboFill,
                                               pptlBrushOrg, mixFill, flOptions)
           : FALSE;
}

BOOL APIENTRY DrvQuerySpoolType(DHPDEV dhpdev, LPWSTR pwchType) {
  PDEVHEAD *p = Checked(PdevHead(dhpdev), Cancel::Exempt);
  return p ? Forward<PFN_DrvQuerySpoolType>(p, SLOT_QUERYSPOOLTYPE, BOOL(FALSE), dhpdev, pwchType)
           : FALSE;
}

BOOL APIENTRY DrvAlphaBlend(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                            RECTL *prclDest, RECTL *prclSrc, struct _BLENDOBJ *pBlendObj) {
  PDEVHEAD *p = Checked(PdevOf(psoDest), Cancel::Check);
  return p ? Forward<PFN_DrvAlphaBlend>(p, SLOT_ALPHABLEND, BOOL(FALSE), psoDest, psoSrc, pco,
                                        pxlo, prclDest, prclSrc, pBlendObj)
           : FALSE;
}

BOOL APIENTRY DrvGradientFill(SURFOBJ *psoDest, CLIPOBJ *pco, XLATEOBJ *pxlo, TRIVERTEX *pVertex,
                              ULONG nVertex, PVOID pMesh, ULONG nMesh, RECTL *prclExtents,
                              POINTL *pptlDitherOrg, ULONG ulMode) {
  PDEVHEAD *p = Checked(PdevOf(psoDest), Cancel::Check);
  return p ? Forward<PFN_DrvGradientFill>(p, SLOT_GRADIENTFILL, BOOL(FALSE), psoDest, pco, pxlo,
                                          pVertex, nVertex, pMesh, nMesh, prclExtents,
                                          pptlDitherOrg, ulMode)
           : FALSE;
}

BOOL APIENTRY DrvIcmCheckBitmapBits(DHPDEV dhpdev, HANDLE hColorTransform, SURFOBJ *pso,
                                    PBYTE paResults) {
  PDEVHEAD *p = Checked(PdevHead(dhpdev), Cancel::Check);
  return p ? Forward<PFN_DrvIcmCheckBitmapBits>(p, SLOT_ICMCHECKBITMAPBITS, BOOL(FALSE), dhpdev,
                                                hColorTransform, pso, paResults)
           : FALSE;
}

HANDLE APIENTRY DrvIcmCreateColorTransform(DHPDEV dhpdev, PVOID pLogColorSpace,
                                           PVOID pvSourceProfile, ULONG cjSourceProfile,
                                           PVOID pvDestProfile, ULONG cjDestProfile,
                                           PVOID pvTargetProfile, ULONG cjTargetProfile,
                                           DWORD dwReserved) {
  PDEVHEAD *p = Checked(PdevHead(dhpdev), Cancel::Check);
  return p ? Forward<PFN_DrvIcmCreateColorTransform>(
                 p, SLOT_ICMCREATECOLORTRANSFORM, HANDLE(nullptr), dhpdev, pLogColorSpace,
                 pvSourceProfile, cjSourceProfile, pvDestProfile, cjDestProfile, pvTargetProfile,
                 cjTargetProfile, dwReserved)
           : nullptr;
}

BOOL APIENTRY DrvIcmDeleteColorTransform(DHPDEV dhpdev, HANDLE hcmXform) {
  PDEVHEAD *p = Checked(PdevHead(dhpdev), Cancel::Check);
  return p ? Forward<PFN_DrvIcmDeleteColorTransform>(p, SLOT_ICMDELETECOLORTRANSFORM, BOOL(FALSE),
                                                     dhpdev, hcmXform)
           : FALSE;
}

BOOL APIENTRY DrvPlgBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMsk, CLIPOBJ *pco,
                        XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlBrushOrg,
                        POINTFIX *pptfx, RECTL *prcl, POINTL *pptl, ULONG iMode) {
  PDEVHEAD *p = Checked(PdevOf(psoTrg), Cancel::Check);
  return p ? Forward<PFN_DrvPlgBlt>(p, SLOT_PLGBLT, BOOL(FALSE), psoTrg, psoSrc, psoMsk, pco, pxlo,
                                    pca, pptlBrushOrg, pptfx, prcl, pptl, iMode)
           : FALSE;
}

BOOL APIENTRY DrvQueryDeviceSupport(SURFOBJ *pso, XLATEOBJ *pxlo, XFORMOBJ *pxo, ULONG iType,
                                    ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  PDEVHEAD *p = Checked(PdevOf(pso), Cancel::Check);
  return p ? Forward<PFN_DrvQueryDeviceSupport>(p, SLOT_QUERYDEVICESUPPORT, BOOL(FALSE), pso, pxlo,
                                                pxo, iType, cjIn, pvIn, cjOut, pvOut)
           : FALSE;
}

BOOL APIENTRY DrvQueryPerBandInfo(SURFOBJ *pso, struct _PERBANDINFO *pbi) {
  PDEVHEAD *p = Checked(PdevOf(pso), Cancel::Check);
  return p ? Forward<PFN_DrvQueryPerBandInfo>(p, SLOT_QUERYPERBANDINFO, BOOL(FALSE), pso, pbi)
           : FALSE;
}

BOOL APIENTRY DrvStretchBltROP(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                               XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlHTOrg,
                               RECTL *prclDest, RECTL *prclSrc, POINTL *pptlMask, ULONG iMode,
                               BRUSHOBJ *pbo, DWORD rop4) {
  PDEVHEAD *p = Checked(PdevOf(psoDest), Cancel::Check);
  return p ? Forward<PFN_DrvStretchBltROP>(p, SLOT_STRETCHBLTROP, BOOL(FALSE), psoDest, psoSrc,
                                           psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc,
                                           pptlMask, iMode, pbo, rop4)
           : FALSE;
}

BOOL APIENTRY DrvTransparentBlt(SURFOBJ *psoDst, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                RECTL *prclDst, RECTL *prclSrc, ULONG iTransColor,
                                ULONG ulReserved) {
  PDEVHEAD *p = Checked(PdevOf(psoDst), Cancel::Check);
  return p ? Forward<PFN_DrvTransparentBlt>(p, SLOT_TRANSPARENTBLT, BOOL(FALSE), psoDst, psoSrc,
                                            pco, pxlo, prclDst, prclSrc, iTransColor, ulReserved)
           : FALSE;
}

}  // namespace render
