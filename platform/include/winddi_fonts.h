// Fonts and text of the DDI: IFIMETRICS and its companions (FONTSIM, FONTDIFF), the realised
// font (FONTOBJ) and string (STROBJ) objects with glyph positions and glyph data, the glyph
// set and kerning records of device fonts, FONTINFO, FD_DEVICEMETRICS, EXTTEXTMETRIC, the
// SO_*, FO_*, FM_* and query constants, and the FONTOBJ_*, STROBJ_* and EngTextOut services.
// Included by winddi.h; not included on its own.
#pragma once

typedef SHORT FWORD;
typedef LONG PTRDIFF;  // byte offsets inside font records are 32 bits, also on 64-bit builds
typedef PTRDIFF *PPTRDIFF;
typedef USHORT FSHORT;
typedef FLOAT FLOATL;  // user-mode drivers see real floats

// ---- IFIMETRICS: a stored layout (font-metrics resources and font-download records carry
// it byte for byte), so its size and offsets are fixed. ----
typedef struct _FONTSIM {
  PTRDIFF dpBold;
  PTRDIFF dpItalic;
  PTRDIFF dpBoldItalic;
} FONTSIM, *PFONTSIM;

typedef struct _FONTDIFF {
  BYTE jReserved1;
  BYTE jReserved2;
  BYTE jReserved3;
  BYTE bWeight;
  USHORT usWinWeight;
  FSHORT fsSelection;
  FWORD fwdAveCharWidth;
  FWORD fwdMaxCharInc;
  POINTL ptlCaret;
} FONTDIFF;
static_assert(sizeof(FONTDIFF) == 20, "FONTDIFF is 20 bytes");

struct _IFIMETRICS {
  ULONG cjThis;
  ULONG cjIfiExtra;
  PTRDIFF dpwszFamilyName;
  PTRDIFF dpwszStyleName;
  PTRDIFF dpwszFaceName;
  PTRDIFF dpwszUniqueName;
  PTRDIFF dpFontSim;
  LONG lEmbedId;
  LONG lItalicAngle;
  LONG lCharBias;
  PTRDIFF dpCharSets;
  BYTE jWinCharSet;
  BYTE jWinPitchAndFamily;
  USHORT usWinWeight;
  ULONG flInfo;
  USHORT fsSelection;
  USHORT fsType;
  FWORD fwdUnitsPerEm;
  FWORD fwdLowestPPEm;
  FWORD fwdWinAscender;
  FWORD fwdWinDescender;
  FWORD fwdMacAscender;
  FWORD fwdMacDescender;
  FWORD fwdMacLineGap;
  FWORD fwdTypoAscender;
  FWORD fwdTypoDescender;
  FWORD fwdTypoLineGap;
  FWORD fwdAveCharWidth;
  FWORD fwdMaxCharInc;
  FWORD fwdCapHeight;
  FWORD fwdXHeight;
  FWORD fwdSubscriptXSize;
  FWORD fwdSubscriptYSize;
  FWORD fwdSubscriptXOffset;
  FWORD fwdSubscriptYOffset;
  FWORD fwdSuperscriptXSize;
  FWORD fwdSuperscriptYSize;
  FWORD fwdSuperscriptXOffset;
  FWORD fwdSuperscriptYOffset;
  FWORD fwdUnderscoreSize;
  FWORD fwdUnderscorePosition;
  FWORD fwdStrikeoutSize;
  FWORD fwdStrikeoutPosition;
  BYTE chFirstChar;
  BYTE chLastChar;
  BYTE chDefaultChar;
  BYTE chBreakChar;
  WCHAR wcFirstChar;
  WCHAR wcLastChar;
  WCHAR wcDefaultChar;
  WCHAR wcBreakChar;
  POINTL ptlBaseline;
  POINTL ptlAspect;
  POINTL ptlCaret;
  RECTL rclFontBox;
  BYTE achVendId[4];
  ULONG cKerningPairs;
  ULONG ulPanoseCulture;
  PANOSE panose;
};
static_assert(sizeof(IFIMETRICS) == 184, "IFIMETRICS is 184 bytes");
static_assert(offsetof(IFIMETRICS, dpFontSim) == 24, "IFIMETRICS.dpFontSim offset");
static_assert(offsetof(IFIMETRICS, jWinCharSet) == 44, "IFIMETRICS.jWinCharSet offset");
static_assert(offsetof(IFIMETRICS, flInfo) == 48, "IFIMETRICS.flInfo offset");
static_assert(offsetof(IFIMETRICS, fwdUnitsPerEm) == 56, "IFIMETRICS.fwdUnitsPerEm offset");
static_assert(offsetof(IFIMETRICS, fwdAveCharWidth) == 76, "IFIMETRICS.fwdAveCharWidth offset");
static_assert(offsetof(IFIMETRICS, fwdStrikeoutPosition) == 106, "IFIMETRICS.fwdStrikeoutPosition offset");
static_assert(offsetof(IFIMETRICS, chFirstChar) == 108, "IFIMETRICS.chFirstChar offset");
static_assert(offsetof(IFIMETRICS, wcFirstChar) == 112, "IFIMETRICS.wcFirstChar offset");
static_assert(offsetof(IFIMETRICS, ptlBaseline) == 120, "IFIMETRICS.ptlBaseline offset");
static_assert(offsetof(IFIMETRICS, rclFontBox) == 144, "IFIMETRICS.rclFontBox offset");
static_assert(offsetof(IFIMETRICS, achVendId) == 160, "IFIMETRICS.achVendId offset");
static_assert(offsetof(IFIMETRICS, panose) == 172, "IFIMETRICS.panose offset");

// IFIMETRICS.flInfo.
#define FM_INFO_TECH_TRUETYPE 0x00000001
#define FM_INFO_TECH_BITMAP 0x00000002
#define FM_INFO_TECH_STROKE 0x00000004
#define FM_INFO_TECH_OUTLINE_NOT_TRUETYPE 0x00000008
#define FM_INFO_ARB_XFORMS 0x00000010
#define FM_INFO_1BPP 0x00000020
#define FM_INFO_4BPP 0x00000040
#define FM_INFO_8BPP 0x00000080
#define FM_INFO_16BPP 0x00000100
#define FM_INFO_24BPP 0x00000200
#define FM_INFO_32BPP 0x00000400
#define FM_INFO_INTEGER_WIDTH 0x00000800
#define FM_INFO_CONSTANT_WIDTH 0x00001000
#define FM_INFO_NOT_CONTIGUOUS 0x00002000
#define FM_INFO_TECH_MM 0x00004000
#define FM_INFO_RETURNS_OUTLINES 0x00008000
#define FM_INFO_RETURNS_STROKES 0x00010000
#define FM_INFO_RETURNS_BITMAPS 0x00020000
#define FM_INFO_DSIG 0x00040000
#define FM_INFO_RIGHT_HANDED 0x00080000
#define FM_INFO_INTEGRAL_SCALING 0x00100000
#define FM_INFO_90DEGREE_ROTATIONS 0x00200000
#define FM_INFO_OPTICALLY_FIXED_PITCH 0x00400000
#define FM_INFO_DO_NOT_ENUMERATE 0x00800000
#define FM_INFO_ISOTROPIC_SCALING_ONLY 0x01000000
#define FM_INFO_ANISOTROPIC_SCALING_ONLY 0x02000000
#define FM_INFO_TECH_CFF 0x04000000
#define FM_INFO_FAMILY_EQUIV 0x08000000
#define FM_INFO_DBCS_FIXED_PITCH 0x10000000
#define FM_INFO_NONNEGATIVE_AC 0x20000000
#define FM_INFO_IGNORE_TC_RA_ABLE 0x40000000
#define FM_INFO_TECH_TYPE1 0x80000000

// IFIMETRICS.fsSelection.
#define FM_SEL_ITALIC 0x0001
#define FM_SEL_UNDERSCORE 0x0002
#define FM_SEL_NEGATIVE 0x0004
#define FM_SEL_OUTLINED 0x0008
#define FM_SEL_STRIKEOUT 0x0010
#define FM_SEL_BOLD 0x0020
#define FM_SEL_REGULAR 0x0040

// ---- The realised font ----
typedef struct _FONTOBJ {
  ULONG iUniq;        // new for every realisation (face, size, transform)
  ULONG iFace;        // device fonts: the driver's 1-based font index; TrueType: the face
  ULONG cxMax;        // widest glyph in device pixels
  FLONG flFontType;
  ULONG_PTR iTTUniq;  // the same for every realisation of one TrueType file
  ULONG_PTR iFile;
  SIZE sizLogResPpi;
  ULONG ulStyleSize;  // the requested em height in points at sizLogResPpi
  PVOID pvConsumer;   // the driver's, kept for the life of the realisation
  PVOID pvProducer;
} FONTOBJ;

#define FO_TYPE_RASTER RASTER_FONTTYPE
#define FO_TYPE_DEVICE DEVICE_FONTTYPE
#define FO_TYPE_TRUETYPE TRUETYPE_FONTTYPE
#define FO_TYPE_OPENTYPE 0x8
#define FO_SIM_BOLD 0x00002000
#define FO_SIM_ITALIC 0x00004000
#define FO_EM_HEIGHT 0x00008000
#define FO_GRAY16 0x00010000
#define FO_NOGRAY16 0x00020000
#define FO_NOHINTS 0x00040000
#define FO_NO_CHOICE 0x00080000
#define FO_CFF 0x00100000
#define FO_POSTSCRIPT 0x00200000
#define FO_MULTIPLEMASTER 0x00400000
#define FO_VERT_FACE 0x00800000
#define FO_DBCS_FONT 0x01000000
#define FO_NOCLEARTYPE 0x02000000
#define FO_CLEARTYPE_X 0x10000000
#define FO_CLEARTYPE_Y 0x20000000

// FONTOBJ_cGetGlyphs modes (also DrvGetGlyphMode answers).
#define FO_HGLYPHS 0L
#define FO_GLYPHBITS 1L
#define FO_PATHOBJ 2L

typedef struct _FONTINFO {
  ULONG cjThis;
  FLONG flCaps;
  ULONG cGlyphsSupported;
  ULONG cjMaxGlyph1;
  ULONG cjMaxGlyph4;
  ULONG cjMaxGlyph8;
  ULONG cjMaxGlyph32;
} FONTINFO, *PFONTINFO;
#define FO_DEVICE_FONT 1L
#define FO_OUTLINE_CAPABLE 2L

// ---- Glyphs ----
typedef struct _POINTQF {
  LARGE_INTEGER x;
  LARGE_INTEGER y;
} POINTQF, *PPOINTQF;

// A glyph image: the offset of its top-left pixel from the character origin, its size, and
// rows of 1-bpp pixels (bit 7 leftmost), each row padded to a byte.
typedef struct _GLYPHBITS {
  POINTL ptlOrigin;
  SIZEL sizlBitmap;
  BYTE aj[1];
} GLYPHBITS;

typedef union _GLYPHDEF {
  GLYPHBITS *pgb;
  PATHOBJ *ppo;
} GLYPHDEF;

typedef struct _GLYPHPOS {
  HGLYPH hg;
  GLYPHDEF *pgdf;
  POINTL ptl;  // the character origin in device pixels
} GLYPHPOS, *PGLYPHPOS;

struct _GLYPHDATA {
  GLYPHDEF gdf;
  HGLYPH hg;
  FIX fxD;          // advance width along the baseline (28.4)
  FIX fxA;          // prebearing
  FIX fxAB;         // prebearing plus ink width
  FIX fxInkTop;     // ink above the baseline, in the ascender direction
  FIX fxInkBottom;
  RECTL rclInk;     // ink box relative to the character origin, device pixels
  POINTQF ptqD;     // the advance vector in device space, 32.32
};

#define HGLYPH_INVALID (static_cast<HGLYPH>(-1))

// ---- The string ----
typedef struct _STROBJ {
  ULONG cGlyphs;
  FLONG flAccel;
  ULONG ulCharInc;    // fixed advance of every glyph, 0 when they differ
  RECTL rclBkGround;  // the string's background box in device pixels
  GLYPHPOS *pgp;      // the whole array when the engine already has it, else NULL
  LPWSTR pwszOrg;     // the string as the application passed it
} STROBJ;

#define SO_FLAG_DEFAULT_PLACEMENT 0x00000001
#define SO_HORIZONTAL 0x00000002
#define SO_VERTICAL 0x00000004
#define SO_REVERSED 0x00000008
#define SO_ZERO_BEARINGS 0x00000010
#define SO_CHAR_INC_EQUAL_BM_BASE 0x00000020
#define SO_MAXEXT_EQUAL_BM_SIDE 0x00000040
#define SO_DO_NOT_SUBSTITUTE_DEVICE_FONT 0x00000080
#define SO_GLYPHINDEX_TEXTOUT 0x00000100
#define SO_ESC_NOT_ORIENT 0x00000200
#define SO_DXDY 0x00000400
#define SO_CHARACTER_EXTRA 0x00000800
#define SO_BREAK_EXTRA 0x00001000

// ---- Device-font records ----
typedef struct _WCRUN {
  WCHAR wcLow;
  USHORT cGlyphs;
  HGLYPH *phg;  // NULL: the handles are the characters themselves
} WCRUN, *PWCRUN;

typedef struct _FD_GLYPHSET {
  ULONG cjThis;
  FLONG flAccel;
  ULONG cGlyphsSupported;
  ULONG cRuns;
  WCRUN awcrun[1];
} FD_GLYPHSET, *PFD_GLYPHSET;
#define GS_UNICODE_HANDLES 0x00000001
#define GS_8BIT_HANDLES 0x00000002
#define GS_16BIT_HANDLES 0x00000004

typedef struct _FD_KERNINGPAIR {
  WCHAR wcFirst;
  WCHAR wcSecond;
  FWORD fwdKern;
} FD_KERNINGPAIR;
static_assert(sizeof(FD_KERNINGPAIR) == 6, "FD_KERNINGPAIR is 6 bytes");

typedef struct _FD_XFORM {
  FLOATL eXX;
  FLOATL eXY;
  FLOATL eYX;
  FLOATL eYY;
} FD_XFORM, *PFD_XFORM;

typedef struct _FD_DEVICEMETRICS {
  FLONG flRealizedType;
  POINTE pteBase;
  POINTE pteSide;
  LONG lD;
  FIX fxMaxAscender;
  FIX fxMaxDescender;
  POINTL ptlUnderline1;
  POINTL ptlStrikeOut;
  POINTL ptlULThickness;
  POINTL ptlSOThickness;
  ULONG cxMax;
  ULONG cyMax;
  ULONG cjGlyphMax;
  FD_XFORM fdxQuantized;
  LONG lNonLinearExtLeading;
  LONG lNonLinearIntLeading;
  LONG lNonLinearMaxCharWidth;
  LONG lNonLinearAvgCharWidth;
  LONG lMinA;
  LONG lMinC;
  LONG lMinD;
  LONG alReserved[1];
} FD_DEVICEMETRICS, *PFD_DEVICEMETRICS;
static_assert(sizeof(FD_DEVICEMETRICS) == 124, "FD_DEVICEMETRICS is 124 bytes");

// The extended text metrics of escape 256 (GETEXTENDEDTEXTMETRICS): 52 bytes, stored.
typedef struct _EXTTEXTMETRIC {
  SHORT emSize;
  SHORT emPointSize;
  SHORT emOrientation;
  SHORT emMasterHeight;
  SHORT emMinScale;
  SHORT emMaxScale;
  SHORT emMasterUnits;
  SHORT emCapHeight;
  SHORT emXHeight;
  SHORT emLowerCaseAscent;
  SHORT emLowerCaseDescent;
  SHORT emSlant;
  SHORT emSuperScript;
  SHORT emSubScript;
  SHORT emSuperScriptSize;
  SHORT emSubScriptSize;
  SHORT emUnderlineOffset;
  SHORT emUnderlineWidth;
  SHORT emDoubleUpperUnderlineOffset;
  SHORT emDoubleLowerUnderlineOffset;
  SHORT emDoubleUpperUnderlineWidth;
  SHORT emDoubleLowerUnderlineWidth;
  SHORT emStrikeOutOffset;
  SHORT emStrikeOutWidth;
  WORD emKernPairs;
  WORD emKernTracks;
} EXTTEXTMETRIC;
static_assert(sizeof(EXTTEXTMETRIC) == 52, "EXTTEXTMETRIC is 52 bytes");

// DrvQueryFontTree modes, DrvQueryFontData modes, DrvQueryAdvanceWidths modes.
#define QFT_LIGATURES 1L
#define QFT_KERNPAIRS 2L
#define QFT_GLYPHSET 3L
#define QFD_GLYPHANDBITMAP 1L
#define QFD_GLYPHANDOUTLINE 2L
#define QFD_MAXEXTENTS 3L
#define QFD_TT_GLYPHANDBITMAP 4L
#define QFD_TT_GRAY1_BITMAP 5L
#define QFD_TT_GRAY2_BITMAP 6L
#define QFD_TT_GRAY4_BITMAP 8L
#define QFD_TT_GRAY8_BITMAP 9L
#define QFD_TT_MONO_BITMAP QFD_TT_GRAY1_BITMAP
#define QAW_GETWIDTHS 0
#define QAW_GETEASYWIDTHS 1
#define FD_ERROR 0xFFFFFFFF

// FONTOBJ_pQueryGlyphAttrs.
#define FO_ATTR_MODE_ROTATE 1
typedef struct _FD_GLYPHATTR {
  ULONG cjThis;
  ULONG cGlyphs;
  ULONG iMode;
  BYTE aGlyphAttr[1];
} FD_GLYPHATTR, *PFD_GLYPHATTR;

// ---- Services ----
WINGDIAPI VOID APIENTRY STROBJ_vEnumStart(STROBJ *pstro);
WINGDIAPI BOOL APIENTRY STROBJ_bEnum(STROBJ *pstro, ULONG *pc, PGLYPHPOS *ppgpos);
WINGDIAPI BOOL APIENTRY STROBJ_bEnumPositionsOnly(STROBJ *pstro, ULONG *pc, PGLYPHPOS *ppgpos);
WINGDIAPI DWORD APIENTRY STROBJ_dwGetCodePage(STROBJ *pstro);
WINGDIAPI BOOL APIENTRY STROBJ_bGetAdvanceWidths(STROBJ *pso, ULONG iFirst, ULONG c, POINTQF *pptqD);

WINGDIAPI ULONG APIENTRY FONTOBJ_cGetGlyphs(FONTOBJ *pfo, ULONG iMode, ULONG cGlyph, HGLYPH *phg, PVOID *ppvGlyph);
WINGDIAPI XFORMOBJ *APIENTRY FONTOBJ_pxoGetXform(FONTOBJ *pfo);
WINGDIAPI IFIMETRICS *APIENTRY FONTOBJ_pifi(FONTOBJ *pfo);
WINGDIAPI FD_GLYPHSET *APIENTRY FONTOBJ_pfdg(FONTOBJ *pfo);
WINGDIAPI ULONG APIENTRY FONTOBJ_cGetAllGlyphHandles(FONTOBJ *pfo, HGLYPH *phg);
WINGDIAPI PVOID APIENTRY FONTOBJ_pvTrueTypeFontFile(FONTOBJ *pfo, ULONG *pcjFile);
WINGDIAPI PBYTE APIENTRY FONTOBJ_pjOpenTypeTablePointer(FONTOBJ *pfo, ULONG ulTag, ULONG *pcjTable);
WINGDIAPI PFD_GLYPHATTR APIENTRY FONTOBJ_pQueryGlyphAttrs(FONTOBJ *pfo, ULONG iMode);
WINGDIAPI VOID APIENTRY FONTOBJ_vGetInfo(FONTOBJ *pfo, ULONG cjSize, FONTINFO *pfi);

WINGDIAPI BOOL APIENTRY EngTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra,
                                   RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg,
                                   MIX mix);
