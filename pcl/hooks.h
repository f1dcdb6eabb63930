// The PCL core's document, drawing, font and escape hooks (module slots 6 to 30, 52, 59). Each
// validates the device context first. The document, page and escape entries are
// sequencing.cpp and escapes.cpp, slot 29 is pcl_evaluator.cpp; brushes are brush_hooks.cpp,
// paths vector_hooks.cpp, blits and gradients blit_hooks.cpp. Text has no device or
// downloaded font yet: the engine draws every glyph (hooks.cpp).
#pragma once

#include <windows.h>
#include <winddi.h>

#include "mcb.h"

BOOL APIENTRY pdlTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra,
                         RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg, MIX mix);
PIFIMETRICS APIENTRY pdlQueryFont(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR *pid);
PVOID APIENTRY pdlQueryFontTree(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR *pid);
LONG APIENTRY pdlQueryFontData(DHPDEV dhpdev, FONTOBJ *pfo, ULONG iMode, HGLYPH hg, GLYPHDATA *pgd, PVOID pv,
                               ULONG cjSize);
ULONG APIENTRY pdlGetGlyphMode(DHPDEV dhpdev, FONTOBJ *pfo);
BOOL APIENTRY pdlQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ *pfo, ULONG iMode, HGLYPH *phg, PVOID pvWidths,
                                    ULONG cGlyphs);
BOOL APIENTRY pdlStartDoc(SURFOBJ *pso, LPWSTR pwszDocName, DWORD dwJobId);
BOOL APIENTRY pdlStartPage(SURFOBJ *pso);
BOOL APIENTRY pdlSendPage(SURFOBJ *pso);
BOOL APIENTRY pdlEndDoc(SURFOBJ *pso, FLONG fl);
BOOL APIENTRY pdlStartBanding(SURFOBJ *pso, POINTL *pptl);
BOOL APIENTRY pdlNextBand(SURFOBJ *pso, POINTL *pptl);
ULONG APIENTRY pdlEscape(SURFOBJ *pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);
BOOL APIENTRY pdlRealizeBrush(BRUSHOBJ *pbo, SURFOBJ *psoTarget, SURFOBJ *psoPattern, SURFOBJ *psoMask,
                              XLATEOBJ *pxlo, ULONG iHatch);
ULONG APIENTRY pdlDitherColor(DHPDEV dhpdev, ULONG iMode, ULONG rgb, ULONG *pul);
BOOL APIENTRY pdlBitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                        RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask, BRUSHOBJ *pbo, POINTL *pptlBrush,
                        ROP4 rop4);
BOOL APIENTRY pdlStretchBlt(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                            COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc,
                            POINTL *pptlMask, ULONG iMode);
BOOL APIENTRY pdlCopyBits(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo, RECTL *prclDest,
                          POINTL *pptlSrc);
BOOL APIENTRY pdlPaint(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg, MIX mix);
BOOL APIENTRY pdlStrokePath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pbo,
                            POINTL *pptlBrushOrg, LINEATTRS *plineattrs, MIX mix);
BOOL APIENTRY pdlFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg,
                          MIX mix, FLONG flOptions);
BOOL APIENTRY pdlStrokeAndFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                                   BRUSHOBJ *pboStroke, LINEATTRS *plineattrs, BRUSHOBJ *pboFill,
                                   POINTL *pptlBrushOrg, MIX mixFill, FLONG flOptions);
LONG pdlEvaluateDependencies(MCB *mcb, const DEPENDENCY *program, CDEVMODE *first, CDEVMODE *second,
                             LONG argument);
ULONG APIENTRY pdlFontManagement(SURFOBJ *pso, FONTOBJ *pfo, ULONG iMode, ULONG cjIn, PVOID pvIn, ULONG cjOut,
                                 PVOID pvOut);
BOOL APIENTRY pdlGradientFill(SURFOBJ *psoDest, CLIPOBJ *pco, XLATEOBJ *pxlo, TRIVERTEX *pVertex, ULONG nVertex,
                              PVOID pMesh, ULONG nMesh, RECTL *prclExtents, POINTL *pptlDitherOrg, ULONG ulMode);
BOOL APIENTRY pdlStretchBltROP(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                               COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc,
                               POINTL *pptlMask, ULONG iMode, BRUSHOBJ *pbo, DWORD rop4);

// The output entry of a job is pdlWriteDev (channel.h).
