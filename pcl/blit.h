// Blits and images of the PCL core. In raster render mode the engine draws them into the band
// bitmap (halftoned, with brush patterns kept continuous across bands); in vector render mode
// one-bit images go out as PCL raster graphics clipped and placed per clip rectangle,
// everything else is reduced to one bit by the engine first (its drawing comes back through
// DrvCopyBits), and fills without a source become HP-GL/2 rectangle fills or outlines.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "pdev.h"

// dwFlags bits of the blits. Each is put back on every exit to what it was on entry, so
// calls the engine makes back into the hooks while one is set leave it as they found it.
constexpr DWORD PDEV_FLAG_BLIT_REDUCING = 0x400;     // the engine is reducing an image to one bit
constexpr DWORD PDEV_FLAG_BLIT_OVERRIDE = 0x100000;  // a brush colour overrides the image's ink
constexpr DWORD PDEV_FLAG_BLIT_RASTER = 0x1000000;   // a raster-mode blit moved the brush origin
// Drawing-state bits of one HP-GL/2 object, cleared after every image.
constexpr DWORD PDEV_FLAGS_OBJECT_STATE = 0x20000 | 0x80000;

// Puts the given dwFlags bits back, when it ends, to what they were when it was made.
class BlitFlagScope {
 public:
  BlitFlagScope(PDEV *pdev, DWORD bits) : pdev_(pdev), bits_(bits), saved_(pdev->dwFlags & bits) {}
  ~BlitFlagScope() { pdev_->dwFlags = (pdev_->dwFlags & ~bits_) | saved_; }
  BlitFlagScope(const BlitFlagScope &) = delete;
  BlitFlagScope &operator=(const BlitFlagScope &) = delete;

 private:
  PDEV *pdev_;
  DWORD bits_, saved_;
};

// The ink of an image in vector mode: its colour, the PCL logical operation (a ROP3 byte), and
// whether the source bits already have printer polarity (1 is ink).
struct BLITCOLOUR {
  ULONG ulColour;
  ULONG ulRop;
  BOOL fPrinterPolarity;
};
BLITCOLOUR pdlChooseBlitColour(const PDEV *pdev, XLATEOBJ *pxlo, BRUSHOBJ *pbo, ROP4 rop4);

// The colour adjustment for halftoning: the caller's, else the settings' (item 1031).
COLORADJUSTMENT *pdlBlitColourAdjustment(PDEV *pdev, COLORADJUSTMENT *pca);
// Whether a colour adjustment asks for a negative image.
BOOL pdlIsNegative(const COLORADJUSTMENT *pca);

// The common vector-mode path of the blit hooks (see blit_path.cpp).
BOOL pdlBlit(PDEV *pdev, SURFOBJ *psoDst, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
             COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDst, RECTL *prclSrc, POINTL *pptlMask,
             BRUSHOBJ *pbo, ROP4 rop4, BOOL fStretch, BOOL fRopStretch);

// Sends the `prclSrc` part of a bitmap of 1, 4, 8 or 24 bits per pixel to `prclDst` (ordered,
// the same size) through pdlSendBand, per clip rectangle (vertically adjacent rectangles of
// equal edges merged). One-bit rows go as they are (ink where a bit is 0, or where it is 1 with
// `printerPolarity`), halftoned first when pdlHalftoneTwoColour takes them; other formats are
// reduced to one bit by the engine. `colour` is the ink's colour. FALSE when a write or an
// allocation fails.
BOOL pdlSendImage(PDEV *pdev, SURFOBJ *psoSrc, XLATEOBJ *pxlo, CLIPOBJ *pco, const RECTL *prclDst,
                  const RECTL *prclSrc, ULONG colour, BOOL oneBlock, BOOL printerPolarity);

// The source pixels [first, end) of each axis that a destination part maps to, in proportion
// (rounded down; an empty range becomes one pixel; clamped to the source rectangle and the
// bitmap of cx x cy). FALSE when nothing of the source is left.
BOOL pdlMapToSource(const RECTL *dst, const RECTL *src, const RECTL *part, LONG cx, LONG cy, RECTL *out);

// The clip rectangles of an image in enumeration order, a rectangle that continues the
// previous one downward with the same left and right edges merged into it; each is handed to
// `fn` until it answers FALSE. Without a clip (or a trivial one) the destination itself.
typedef BOOL (*PFN_CLIPRECT)(void *context, const RECTL *rc);
BOOL pdlEnumMergedClip(CLIPOBJ *pco, const RECTL *dst, PFN_CLIPRECT fn, void *context);

// Rows of `prclSrc` of a bitmap positioned at its first pixel: one-bit rows shifted left by the
// 1 to 7 bits before it, four-bit rows by a nibble at an odd x, eight- and 24-bit rows moved by
// whole pixels. *pcopy is set when the rows are a pool copy (to be freed), and *plDelta to the
// rows' distance. nullptr when the source cannot be read or memory runs out.
const BYTE *pdlPositionRows(PDEV *pdev, SURFOBJ *pso, const RECTL *prclSrc, BYTE fill, LONG *plDelta, BYTE **pcopy);

// A one-bit image of two colours that are not plain black and white, halftoned: each pixel's
// colour becomes a gray level and its halftone cell, and the pixel is ink (1) where the cell
// has ink at the pixel's destination position. The copy (pool memory, top-down, *plDelta
// apart, the source rectangle's size) is in printer polarity. nullptr declines.
BYTE *pdlHalftoneTwoColour(PDEV *pdev, SURFOBJ *psoSrc, const RECTL *prclSrc, const RECTL *prclDst,
                           XLATEOBJ *pxlo, LONG *plDelta);

// Draws a source through a temporary one-bit bitmap of the destination's size: stretched into
// it by the engine with halftoning, then blitted with the caller's ROP, brush and mask.
BOOL pdlStretchThroughBitmap(PDEV *pdev, SURFOBJ *psoDst, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                             XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlBrushOrg, RECTL *prclDst,
                             RECTL *prclSrc, POINTL *pptlMask, BRUSHOBJ *pbo, ROP4 rop4);

// EngStretchBlt in HALFTONE mode; when it fails, the destination and the source are cut into
// a top and a bottom half, each drawn the same way, down to halves of one row. TRUE only when
// every part was drawn; otherwise FALSE with the engine's last error.
BOOL pdlStretchInHalves(SURFOBJ *psoDst, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                        COLORADJUSTMENT *pca, POINTL *pptlHTOrg, const RECTL *prclDst, const RECTL *prclSrc,
                        POINTL *pptlMask);

// Whether the host's gradient fill wants red and blue exchanged in the vertices: Windows 2000
// without a service pack or with service pack 1 or 2.
BOOL pdlGradientSwapsRedBlue();

// Forgets the image state remembered on the printer (a page begins in transparent mode).
void pdlResetBlitState(PDEV *pdev);
