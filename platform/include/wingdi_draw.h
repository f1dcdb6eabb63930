// GDI drawing: lines, curves and shapes, region and rectangle fills, the bit-block transfers
// (PatBlt, BitBlt, StretchBlt, the DIB blits, MaskBlt, PlgBlt), the msimg32 calls
// (TransparentBlt, AlphaBlend, GradientFill with TRIVERTEX and the mesh records), paths, and
// single pixels; the raster-operation codes and the point types of PolyDraw and GetPath.
// Included by wingdi.h; not included on its own.
#pragma once

// ---- Raster operations (ROP3 codes in the high word, as BitBlt takes them) ----
#define SRCCOPY 0x00CC0020
// Bits 16-23 of these codes are a truth table, worked out by applying the operation to pattern
// 0xF0, source 0xCC and destination 0xAA. Here source OR destination is 0xCC | 0xAA = 0xEE.
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
// All three operands take part: pattern OR NOT source OR destination is 0xF0 | 0x33 | 0xAA = 0xFB,
// so a brush and a source both matter.
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062
// A flag to OR into a ROP3 code. MAKEROP4 does not mask its foreground argument, so there this bit
// would land in the background code's byte.
#define NOMIRRORBITMAP 0x80000000
// MaskBlt: the foreground ROP3 where the mask is 1, the background where it is 0.
#define MAKEROP4(fore, back) static_cast<DWORD>((((back) << 8) & 0xFF000000) | (fore))

// ---- Point types of PolyDraw and GetPath ----
#define PT_CLOSEFIGURE 0x01
// PT_CLOSEFIGURE is a bit added to a line or Bezier type: 0x03 is a line that also closes the
// figure. Mask it off and compare the rest for equality, because PT_MOVETO (0x06) contains the
// bits of both PT_LINETO and PT_BEZIERTO.
#define PT_LINETO 0x02
#define PT_BEZIERTO 0x04
#define PT_MOVETO 0x06

// Cannot be mistaken for an RGB colour, whose high byte is zero; GetPixel returns it on failure,
// so compare before splitting channels.
#define CLR_INVALID 0xFFFFFFFF

// ---- msimg32 records: stored byte for byte (journals copy them) ----
typedef USHORT COLOR16;
struct _TRIVERTEX {
  LONG x;
  LONG y;
  COLOR16 Red;  // 16-bit channels; the high byte is the 8-bit colour
  COLOR16 Green;
  COLOR16 Blue;
  COLOR16 Alpha;
};
typedef struct _TRIVERTEX TRIVERTEX, *PTRIVERTEX, *LPTRIVERTEX;
static_assert(sizeof(TRIVERTEX) == 16, "TRIVERTEX is 16 bytes");

// The members are zero-based indices into the vertex array given to GradientFill, not coordinates,
// so neighbouring triangles can share vertices.
typedef struct _GRADIENT_TRIANGLE {
  ULONG Vertex1;
  ULONG Vertex2;
  ULONG Vertex3;
} GRADIENT_TRIANGLE, *PGRADIENT_TRIANGLE, *LPGRADIENT_TRIANGLE;
static_assert(sizeof(GRADIENT_TRIANGLE) == 12, "GRADIENT_TRIANGLE is 12 bytes");

typedef struct _GRADIENT_RECT {
  ULONG UpperLeft;
  ULONG LowerRight;
} GRADIENT_RECT, *PGRADIENT_RECT, *LPGRADIENT_RECT;
static_assert(sizeof(GRADIENT_RECT) == 8, "GRADIENT_RECT is 8 bytes");

#define GRADIENT_FILL_RECT_H 0x00000000
#define GRADIENT_FILL_RECT_V 0x00000001
#define GRADIENT_FILL_TRIANGLE 0x00000002
#define GRADIENT_FILL_OP_FLAG 0x000000FF

typedef struct _BLENDFUNCTION {
  BYTE BlendOp;
  BYTE BlendFlags;
  // Scales the whole source: 0 makes it invisible, 255 leaves only the per-pixel alpha in effect.
  BYTE SourceConstantAlpha;
  BYTE AlphaFormat;
} BLENDFUNCTION, *PBLENDFUNCTION;
static_assert(sizeof(BLENDFUNCTION) == 4, "BLENDFUNCTION is 4 bytes");
#define AC_SRC_OVER 0x00
// Goes in AlphaFormat, not BlendOp. The source must be 32 bits per pixel with colour channels
// already multiplied by alpha: half-transparent pure red is stored with red near 128, not 255.
#define AC_SRC_ALPHA 0x01

// ---- Lines and curves ----
WINGDIAPI BOOL WINAPI LineTo(HDC dc, int x, int y);
WINGDIAPI BOOL WINAPI Polyline(HDC dc, const POINT *pts, int count);
WINGDIAPI BOOL WINAPI PolylineTo(HDC dc, const POINT *pts, DWORD count);
WINGDIAPI BOOL WINAPI PolyPolyline(HDC dc, const POINT *pts, const DWORD *counts, DWORD polys);
// The first point is the start and each curve adds three, so two curves need 1 + 2 * 3 = 7 points.
// PolyBezierTo starts at the current position and needs only 6.
WINGDIAPI BOOL WINAPI PolyBezier(HDC dc, const POINT *pts, DWORD count);
WINGDIAPI BOOL WINAPI PolyBezierTo(HDC dc, const POINT *pts, DWORD count);
WINGDIAPI BOOL WINAPI PolyDraw(HDC dc, const POINT *pts, const BYTE *types, int count);
WINGDIAPI BOOL WINAPI Arc(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
WINGDIAPI BOOL WINAPI ArcTo(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);

// ---- Shapes ----
WINGDIAPI BOOL WINAPI Polygon(HDC dc, const POINT *pts, int count);
// The counts are INT here but DWORD in PolyPolyline, so the two arrays are not interchangeable
// without a cast.
WINGDIAPI BOOL WINAPI PolyPolygon(HDC dc, const POINT *pts, const INT *counts, int polys);
WINGDIAPI BOOL WINAPI Rectangle(HDC dc, int l, int t, int r, int b);
WINGDIAPI BOOL WINAPI RoundRect(HDC dc, int l, int t, int r, int b, int w, int h);
WINGDIAPI BOOL WINAPI Ellipse(HDC dc, int l, int t, int r, int b);
WINGDIAPI BOOL WINAPI Pie(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
WINGDIAPI BOOL WINAPI Chord(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);

// ---- Rectangle and region fills ----
WINGDIAPI int WINAPI FillRect(HDC dc, const RECT *rc, HBRUSH brush);
WINGDIAPI int WINAPI FrameRect(HDC dc, const RECT *rc, HBRUSH brush);
WINGDIAPI BOOL WINAPI InvertRect(HDC dc, const RECT *rc);
WINGDIAPI BOOL WINAPI FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
WINGDIAPI BOOL WINAPI PaintRgn(HDC dc, HRGN rgn);
WINGDIAPI BOOL WINAPI FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int w, int h);
WINGDIAPI BOOL WINAPI InvertRgn(HDC dc, HRGN rgn);

// ---- Colour adjustment of stretched images (kept per DC, handed to the stretch hooks) ----
typedef struct tagCOLORADJUSTMENT {
  WORD caSize;  // sizeof(COLORADJUSTMENT)
  WORD caFlags;
  WORD caIlluminantIndex;
  WORD caRedGamma;
  WORD caGreenGamma;
  WORD caBlueGamma;
  WORD caReferenceBlack;
  WORD caReferenceWhite;
  // The eight WORDs before this field take 16 bytes and the four SHORTs from here on take 8,
  // giving the asserted 24. These four are signed because their range runs from COLOR_ADJ_MIN to
  // COLOR_ADJ_MAX.
  SHORT caContrast;
  SHORT caBrightness;
  SHORT caColorfulness;
  SHORT caRedGreenTint;
} COLORADJUSTMENT, *PCOLORADJUSTMENT, *LPCOLORADJUSTMENT;
static_assert(sizeof(COLORADJUSTMENT) == 24, "COLORADJUSTMENT is 24 bytes");
static_assert(offsetof(COLORADJUSTMENT, caContrast) == 16, "COLORADJUSTMENT.caContrast offset");
#define CA_NEGATIVE 0x0001
#define CA_LOG_FILTER 0x0002
#define ILLUMINANT_DEVICE_DEFAULT 0
#define ILLUMINANT_A 1
#define ILLUMINANT_B 2
#define ILLUMINANT_C 3
#define ILLUMINANT_D50 4
#define ILLUMINANT_D55 5
#define ILLUMINANT_D65 6
#define ILLUMINANT_D75 7
#define ILLUMINANT_F2 8
#define ILLUMINANT_MAX_INDEX ILLUMINANT_F2
#define RGB_GAMMA_MIN 2500
// Above the SHORT maximum of 32767, so the gamma fields have to stay unsigned WORDs.
#define RGB_GAMMA_MAX 65000
#define REFERENCE_WHITE_MIN 6000
#define REFERENCE_WHITE_MAX 10000
#define REFERENCE_BLACK_MIN 0
#define REFERENCE_BLACK_MAX 4000
#define COLOR_ADJ_MIN -100
#define COLOR_ADJ_MAX 100
WINGDIAPI BOOL WINAPI GetColorAdjustment(HDC dc, LPCOLORADJUSTMENT ca);
WINGDIAPI BOOL WINAPI SetColorAdjustment(HDC dc, const COLORADJUSTMENT *ca);

// ---- Blits ----
WINGDIAPI BOOL WINAPI PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop);
WINGDIAPI BOOL WINAPI BitBlt(HDC dc, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop);
WINGDIAPI BOOL WINAPI StretchBlt(HDC dc, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs,
                                 DWORD rop);
WINGDIAPI int WINAPI StretchDIBits(HDC dc, int x, int y, int w, int h, int xs, int ys, int ws, int hs,
                                   const void *bits, const BITMAPINFO *info, UINT usage, DWORD rop);
WINGDIAPI int WINAPI SetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int xs, int ys, UINT start,
                                       UINT lines, const void *bits, const BITMAPINFO *info, UINT usage);
// Build rop4 with MAKEROP4: SRCCOPY over PATCOPY gives 0xF0000000 | 0x00CC0020 = 0xF0CC0020, which
// copies the source where the mask is 1 and paints the brush where it is 0.
WINGDIAPI BOOL WINAPI MaskBlt(HDC dc, int x, int y, int w, int h, HDC src, int xs, int ys, HBITMAP mask,
                              int xm, int ym, DWORD rop4);
// pts holds three corners: upper-left A, upper-right B and lower-left C. The fourth is B + C - A,
// so (0,0), (10,0), (3,5) puts it at (13,5).
WINGDIAPI BOOL WINAPI PlgBlt(HDC dc, const POINT *pts, HDC src, int xs, int ys, int w, int h, HBITMAP mask,
                             int xm, int ym);
WINGDIAPI BOOL WINAPI TransparentBlt(HDC dc, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs,
                                     UINT transparent);
WINGDIAPI BOOL WINAPI AlphaBlend(HDC dc, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs,
                                 BLENDFUNCTION fn);
// nmesh counts mesh records, not indices, and mode decides whether mesh is read as GRADIENT_RECT
// or GRADIENT_TRIANGLE, so the two must agree.
WINGDIAPI BOOL WINAPI GradientFill(HDC dc, PTRIVERTEX vertices, ULONG nvertices, PVOID mesh, ULONG nmesh,
                                   ULONG mode);

// ---- Pixels ----
WINGDIAPI COLORREF WINAPI GetPixel(HDC dc, int x, int y);
WINGDIAPI COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color);
// Reports only success, whereas SetPixel returns the colour actually set, which may differ from
// the one asked for.
WINGDIAPI BOOL WINAPI SetPixelV(HDC dc, int x, int y, COLORREF color);

// ---- Paths ----
WINGDIAPI BOOL WINAPI BeginPath(HDC dc);
WINGDIAPI BOOL WINAPI EndPath(HDC dc);
WINGDIAPI BOOL WINAPI CloseFigure(HDC dc);
WINGDIAPI BOOL WINAPI AbortPath(HDC dc);
// Closes open figures and then discards the path, so filling and outlining the same path takes
// StrokeAndFillPath rather than two calls.
WINGDIAPI BOOL WINAPI FillPath(HDC dc);
WINGDIAPI BOOL WINAPI StrokePath(HDC dc);
WINGDIAPI BOOL WINAPI StrokeAndFillPath(HDC dc);
// Replaces the curves in the current path with line segments and keeps the path selected; call it
// after EndPath and before GetPath when only straight segments are wanted.
WINGDIAPI BOOL WINAPI FlattenPath(HDC dc);
WINGDIAPI BOOL WINAPI WidenPath(HDC dc);
// With a count of 0 it returns the number of points and writes nothing, so call it once to size
// both arrays and again to fill them. It returns -1 on error.
WINGDIAPI int WINAPI GetPath(HDC dc, LPPOINT pts, LPBYTE types, int count);
WINGDIAPI HRGN WINAPI PathToRegion(HDC dc);
WINGDIAPI BOOL WINAPI SelectClipPath(HDC dc, int mode);
