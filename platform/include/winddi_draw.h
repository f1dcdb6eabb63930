// Drawing objects of the DDI and the engine's drawing services: the clip (CLIPOBJ with its
// rectangle enumeration), the brush (BRUSHOBJ and its realisation), colour translation
// (XLATEOBJ), paths (PATHOBJ, PATHDATA), transforms (XFORMOBJ, XFORML, FLOATOBJ), line
// attributes (LINEATTRS), the BLENDOBJ of alpha blending, their constants, the object
// services (CLIPOBJ_*, BRUSHOBJ_*, XLATEOBJ_*, PATHOBJ_*, XFORMOBJ_*) and the Eng* drawing
// calls a driver falls back on. Included by winddi.h; not included on its own.
//
// All coordinates are device pixels; FIX values are 28.4 (pixel n is n << 4). Rectangles
// exclude their right and bottom edges.
#pragma once

typedef FLOAT FLOATL;
// User-mode drivers see floating-point objects as plain floats.
typedef FLOAT FLOATOBJ, *PFLOATOBJ;

typedef union _FLOAT_LONG {
  FLOATL e;
  LONG l;
} FLOAT_LONG, *PFLOAT_LONG;

// ---- CLIPOBJ ----
// iDComplexity: DC_TRIVIAL (nothing of the drawing needs clipping), DC_RECT (clip to
// rclBounds), DC_COMPLEX (enumerate the rectangles). iFComplexity: FC_RECT (one rectangle),
// FC_RECT4 (at most four), FC_COMPLEX. iMode: TC_RECTANGLES or TC_PATHOBJ.
struct _CLIPOBJ {
  ULONG iUniq;  // the same for the same clip region, different for a different one; never 0
  RECTL rclBounds;
  BYTE iDComplexity;
  BYTE iFComplexity;
  BYTE iMode;
  BYTE fjOptions;
};

#define DC_TRIVIAL 0
#define DC_RECT 1
#define DC_COMPLEX 3
#define FC_RECT 1
#define FC_RECT4 2
#define FC_COMPLEX 3
#define TC_RECTANGLES 0
#define TC_PATHOBJ 2
#define OC_BANK_CLIP 1
#define CT_RECTANGLES 0L
#define CD_RIGHTDOWN 0x00000000L
#define CD_LEFTDOWN 0x00000001L
#define CD_RIGHTUP 0x00000002L
#define CD_LEFTUP 0x00000003L
#define CD_ANY 0x00000004L
#define CD_LEFTWARDS 0x00000001L
#define CD_UPWARDS 0x00000002L

// What CLIPOBJ_bEnum fills: c rectangles, as many as the caller's buffer holds.
typedef struct _ENUMRECTS {
  ULONG c;
  RECTL arcl[1];
} ENUMRECTS;

// ---- BRUSHOBJ ----
// iSolidColor is the colour in the device palette's terms (an index for indexed palettes,
// RGB with red in the low byte for PAL_RGB), or 0xFFFFFFFF when the brush is a pattern that
// must be realised (BRUSHOBJ_pvGetRbrush).
struct _BRUSHOBJ {
  ULONG iSolidColor;
  PVOID pvRbrush;
  FLONG flColorType;
};
#define BR_DEVICE_ICM 0x01
#define BR_HOST_ICM 0x02
#define BR_CMYKCOLOR 0x04
#define BR_ORIGCOLOR 0x08

// ---- XLATEOBJ ----
struct _XLATEOBJ {
  ULONG iUniq;
  FLONG flXlate;
  USHORT iSrcType;  // PAL_INDEXED, PAL_BITFIELDS, PAL_RGB or PAL_BGR
  USHORT iDstType;
  ULONG cEntries;   // entries of pulXlate (XO_TABLE)
  ULONG *pulXlate;  // source index to target value (XO_TABLE)
};
#define XO_TRIVIAL 0x00000001
#define XO_TABLE 0x00000002
#define XO_TO_MONO 0x00000004
#define XO_FROM_CMYK 0x00000008
#define XO_DEVICE_ICM 0x00000010
#define XO_HOST_ICM 0x00000020
#define XO_SRCPALETTE 1
#define XO_DESTPALETTE 2
#define XO_DESTDCPALETTE 3
#define XO_SRCBITFIELDS 4
#define XO_DESTBITFIELDS 5

// ---- PATHOBJ ----
struct _PATHOBJ {
  FLONG fl;       // PO_BEZIERS when curves remain, PO_ALL_INTEGERS when every point is whole
  ULONG cCurves;  // lines plus Bézier curves
};
#define PO_BEZIERS 0x00000001
#define PO_ELLIPSE 0x00000002
#define PO_ALL_INTEGERS 0x00000004
#define PO_ENUM_AS_INTEGERS 0x00000008

// One batch of PATHOBJ_bEnum. With PD_BEGINSUBPATH pptfx[0] starts a figure; otherwise the
// batch continues from the last point of the previous one. With PD_BEZIERS the points after
// the start are cubic segments of three points (control, control, end).
typedef struct _PATHDATA {
  FLONG flags;
  ULONG count;
  POINTFIX *pptfx;
} PATHDATA, *PPATHDATA;
#define PD_BEGINSUBPATH 0x00000001
#define PD_ENDSUBPATH 0x00000002
#define PD_RESETSTYLE 0x00000004
#define PD_CLOSEFIGURE 0x00000008
#define PD_BEZIERS 0x00000010
#define PD_ALL 0x0000001F

// DrvFillPath / EngFillPath options.
#define FP_ALTERNATEMODE 1L
#define FP_WINDINGMODE 2L

// ---- XFORMOBJ ----
struct _XFORMOBJ {
  ULONG ulReserved;
};

// x' = x * eM11 + y * eM21 + eDx, y' = x * eM12 + y * eM22 + eDy.
typedef struct _XFORML {
  FLOATL eM11;
  FLOATL eM12;
  FLOATL eM21;
  FLOATL eM22;
  FLOATL eDx;
  FLOATL eDy;
} XFORML, *PXFORML;

typedef struct _FLOATOBJ_XFORM {
  FLOATOBJ eM11;
  FLOATOBJ eM12;
  FLOATOBJ eM21;
  FLOATOBJ eM22;
  FLOATOBJ eDx;
  FLOATOBJ eDy;
} FLOATOBJ_XFORM, *PFLOATOBJ_XFORM;

#define GX_IDENTITY 0L
#define GX_OFFSET 1L
#define GX_SCALE 2L
#define GX_GENERAL 3L
#define XF_LTOL 0L
#define XF_INV_LTOL 1L
#define XF_LTOFX 2L
#define XF_INV_FXTOL 3L

// ---- LINEATTRS ----
// Cosmetic pens: elWidth.l pixels (1), pstyle in style steps as LONGs. Geometric pens
// (LA_GEOMETRIC): elWidth.e in world units, pstyle in world units as floats; the XFORMOBJ
// of the stroke maps world vectors to device vectors.
struct _LINEATTRS {
  FLONG fl;
  ULONG iJoin;
  ULONG iEndCap;
  FLOAT_LONG elWidth;
  FLOATL eMiterLimit;
  ULONG cstyle;
  PFLOAT_LONG pstyle;
  FLOAT_LONG elStyleState;
};
#define LA_GEOMETRIC 0x00000001
#define LA_ALTERNATE 0x00000002
#define LA_STARTGAP 0x00000004
#define LA_STYLED 0x00000008
#define JOIN_ROUND 0L
#define JOIN_BEVEL 1L
#define JOIN_MITER 2L
#define ENDCAP_ROUND 0L
#define ENDCAP_SQUARE 1L
#define ENDCAP_BUTT 2L

// ---- Alpha blending ----
typedef struct _BLENDOBJ {
  BLENDFUNCTION BlendFunction;
} BLENDOBJ, *PBLENDOBJ;

// ---- Hooks added by the drawing area ----
typedef BOOL(APIENTRY *PFN_DrvPlgBlt)(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMsk, CLIPOBJ *pco,
                                       XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlBrushOrg,
                                       POINTFIX *pptfx, RECTL *prcl, POINTL *pptl, ULONG iMode);
typedef BOOL(APIENTRY *PFN_DrvAlphaBlend)(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                           RECTL *prclDest, RECTL *prclSrc, BLENDOBJ *pBlendObj);
typedef BOOL(APIENTRY *PFN_DrvTransparentBlt)(SURFOBJ *psoDst, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                               RECTL *prclDst, RECTL *prclSrc, ULONG iTransColor,
                                               ULONG ulReserved);

// ---- Object services ----
WINGDIAPI ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ *pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit);
WINGDIAPI BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ *pco, ULONG cj, ULONG *pul);
WINGDIAPI PATHOBJ *APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ *pco);
WINGDIAPI CLIPOBJ *APIENTRY EngCreateClip(void);
WINGDIAPI VOID APIENTRY EngDeleteClip(CLIPOBJ *pco);

WINGDIAPI PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ *pbo);
WINGDIAPI PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ *pbo, ULONG cj);
WINGDIAPI ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ *pbo);

WINGDIAPI ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ *pxlo, ULONG iColor);
WINGDIAPI ULONG APIENTRY XLATEOBJ_cGetPalette(XLATEOBJ *pxlo, ULONG iPal, ULONG cPal, ULONG *pPal);
WINGDIAPI PULONG APIENTRY XLATEOBJ_piVector(XLATEOBJ *pxlo);

WINGDIAPI VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ *ppo);
WINGDIAPI BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ *ppo, PATHDATA *ppd);
WINGDIAPI VOID APIENTRY PATHOBJ_vGetBounds(PATHOBJ *ppo, PRECTFX prectfx);
WINGDIAPI BOOL APIENTRY PATHOBJ_bMoveTo(PATHOBJ *ppo, POINTFIX ptfx);
WINGDIAPI BOOL APIENTRY PATHOBJ_bPolyLineTo(PATHOBJ *ppo, POINTFIX *pptfx, ULONG cptfx);
WINGDIAPI BOOL APIENTRY PATHOBJ_bPolyBezierTo(PATHOBJ *ppo, POINTFIX *pptfx, ULONG cptfx);
WINGDIAPI BOOL APIENTRY PATHOBJ_bCloseFigure(PATHOBJ *ppo);
WINGDIAPI PATHOBJ *APIENTRY EngCreatePath(void);
WINGDIAPI VOID APIENTRY EngDeletePath(PATHOBJ *ppo);

WINGDIAPI ULONG APIENTRY XFORMOBJ_iGetXform(XFORMOBJ *pxo, XFORML *pxform);
WINGDIAPI BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ *pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut);
WINGDIAPI ULONG APIENTRY XFORMOBJ_iGetFloatObjXform(XFORMOBJ *pxo, FLOATOBJ_XFORM *pxfo);

// ---- Engine drawing ----
WINGDIAPI BOOL APIENTRY EngBitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                  RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask, BRUSHOBJ *pbo,
                                  POINTL *pptlBrush, ROP4 rop4);
WINGDIAPI BOOL APIENTRY EngCopyBits(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                    RECTL *prclDest, POINTL *pptlSrc);
WINGDIAPI BOOL APIENTRY EngStretchBlt(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                                      XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest,
                                      RECTL *prclSrc, POINTL *pptlMask, ULONG iMode);
WINGDIAPI BOOL APIENTRY EngStretchBltROP(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                                         XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlHTOrg,
                                         RECTL *prclDest, RECTL *prclSrc, POINTL *pptlMask, ULONG iMode,
                                         BRUSHOBJ *pbo, DWORD rop4);
WINGDIAPI BOOL APIENTRY EngPlgBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMsk, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                  COLORADJUSTMENT *pca, POINTL *pptlBrushOrg, POINTFIX *pptfx, RECTL *prcl,
                                  POINTL *pptl, ULONG iMode);
WINGDIAPI BOOL APIENTRY EngAlphaBlend(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                      RECTL *prclDest, RECTL *prclSrc, BLENDOBJ *pBlendObj);
WINGDIAPI BOOL APIENTRY EngTransparentBlt(SURFOBJ *psoDst, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                          RECTL *prclDst, RECTL *prclSrc, ULONG iTransColor, ULONG ulReserved);
WINGDIAPI BOOL APIENTRY EngGradientFill(SURFOBJ *psoDest, CLIPOBJ *pco, XLATEOBJ *pxlo, TRIVERTEX *pVertex,
                                        ULONG nVertex, PVOID pMesh, ULONG nMesh, RECTL *prclExtents,
                                        POINTL *pptlDitherOrg, ULONG ulMode);
WINGDIAPI BOOL APIENTRY EngStrokePath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pbo,
                                      POINTL *pptlBrushOrg, LINEATTRS *plineattrs, MIX mix);
WINGDIAPI BOOL APIENTRY EngFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg,
                                    MIX mix, FLONG flOptions);
WINGDIAPI BOOL APIENTRY EngStrokeAndFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                                             BRUSHOBJ *pboStroke, LINEATTRS *plineattrs, BRUSHOBJ *pboFill,
                                             POINTL *pptlBrushOrg, MIX mixFill, FLONG flOptions);
WINGDIAPI BOOL APIENTRY EngPaint(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg, MIX mix);
WINGDIAPI BOOL APIENTRY EngLineTo(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                                  RECTL *prclBounds, MIX mix);
