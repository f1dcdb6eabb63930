// Document and page sequencing (see sequencing.h) and the DDI document and page entries of the
// PCL core (module slots 12 to 17).
#include "sequencing.h"

#include <cstring>

#include "blit.h"
#include "brush.h"
#include "channel.h"
#include "hooks.h"
#include "lifecycle.h"
#include "model_access.h"
#include "raster.h"
#include "record_stream.h"
#include "softfont.h"
#include "scripts.h"
#include "vector.h"

namespace {

PDEV *FromSurface(SURFOBJ *pso) {
  void *p = pso ? static_cast<void *>(pso->dhpdev) : nullptr;
  return pdlValidatePDEV(p) ? static_cast<PDEV *>(p) : nullptr;
}

bool Raster(const PDEV *pdev) { return pdev->iRenderMode == RENDER_RASTER; }
bool FontDownloadJob(PDEV *pdev) { return PdevSettings(pdev)->fDownloadingFont != 0; }
bool OverlayJob(PDEV *pdev) { return PdevSettings(pdev)->iMacroMode != 0; }

void CopyToLastSent(PDEV *pdev) { memcpy(PdevLastSent(pdev), PdevSettings(pdev), pdev->cbSettings); }

void ForgetPositions(PDEV *pdev) {
  pdev->chan.fCursorSet = 0;
  pdev->chan.fPenSet = 0;
  pdlForgetColour(pdev, false);
}

LONG Scale(LONG v, ULONG res, ULONG larger) {
  if (!res || res == larger) return v;
  const long long num = static_cast<long long>(v) * larger;
  const long long q = num >= 0 ? (num + res / 2) / res : -((-num + res / 2) / res);
  return static_cast<LONG>(q);
}

}  // namespace

void pdlKeepDocumentName(PDEV *pdev, const WCHAR *name) {
  char converted[159];
  pdlWideToAnsi(converted, name, sizeof converted);
  size_t i = 0;
  for (; i < 158 && converted[i]; ++i) {
    const unsigned char c = static_cast<unsigned char>(converted[i]);
    pdev->szDocName[i] = (c < 32 && c != 9) ? '*' : static_cast<char>(c);
  }
  pdev->szDocName[i] = 0;
}

BOOL pdlBeginPageOutput(PDEV *pdev) {
  if (pdev->dwFlags & PDEV_FLAG_WRITEFAILED) return FALSE;
  if (pdev->dwFlags & PDEV_FLAG_PAGEBEGUN) return TRUE;
  pdev->dwFlags |= PDEV_FLAG_PAGEBEGUN;
  ForgetPositions(pdev);
  pdlBeginPage(pdev);
  if (Raster(pdev)) pdlStartDeferral(pdev);
  return (pdev->dwFlags & PDEV_FLAG_WRITEFAILED) ? FALSE : TRUE;
}

void pdlBeginPage(PDEV *pdev) {
  if (pdev->dwFlags & (PDEV_FLAG_BEGINNING | PDEV_FLAG_PAGESCRIPT)) return;
  if (FontDownloadJob(pdev)) {
    ++pdev->cPages;
    pdev->dwFlags |= PDEV_FLAG_PAGESCRIPT;
    return;
  }
  pdev->dwFlags |= PDEV_FLAG_BEGINNING;
  if (!(pdev->dwFlags & PDEV_FLAG_JOBSTARTED)) pdlStartJob(pdev);
  pdlRunScript(pdev, pdlGetScript(pdev->head.pMCB, SCRIPT_PAGESTART));
  ++pdev->cPages;
  // A page starts in single-byte text.
  pdev->textRun.iParseMethod = pdev->textRun.fVertical = pdev->textRun.iByteMode = 0;
  if (!OverlayJob(pdev)) pdlOutputString(pdev, LANG_PCL, "\x1b*v0n1O");
  pdlResetBlitState(pdev);
  pdev->dwFlags |= PDEV_FLAG_PAGESCRIPT;
  pdev->dwFlags &= ~(PDEV_FLAG_BEGINNING | PDEV_FLAG_CONTINUED);
  if (pdev->fRefreshAtPage) CopyToLastSent(pdev);
}

void pdlStartJob(PDEV *pdev) {
  // A font-download job runs the soft-font data's own job start instead.
  if (FontDownloadJob(pdev)) pdlRunScript(pdev, pdlGetSoftFontScript(pdev->head.pMCB, SOFTFONT_SCRIPT_JOBSTART));
  else pdlRunScript(pdev, pdlGetScript(pdev->head.pMCB, SCRIPT_JOBSTART));
  if (!OverlayJob(pdev)) pdlOutputString(pdev, LANG_PCL, "\x1b*r0F");
  pdev->dwFlags |= PDEV_FLAG_JOBSTARTED;
}

void pdlEndPage(PDEV *pdev) {
  if (!(pdev->dwFlags & PDEV_FLAG_JOBSTARTED)) return;
  if (FontDownloadJob(pdev)) pdlRunScript(pdev, pdlGetSoftFontScript(pdev->head.pMCB, SOFTFONT_SCRIPT_PAGEEND));
  else pdlRunScript(pdev, pdlGetScript(pdev->head.pMCB, SCRIPT_PAGEEND));
  pdev->dwFlags &= ~PDEV_FLAG_PAGESCRIPT;
  pdlUpdatePageCounters(pdev, 1, FALSE);
}

void pdlEndJob(PDEV *pdev) {
  // The job's end resets the printer: its soft fonts are gone.
  pdlForgetSoftFonts(pdev, TRUE);
  if (!(pdev->dwFlags & PDEV_FLAG_JOBSTARTED)) return;
  pdev->dwFlags |= PDEV_FLAG_PAGEBEGUN | PDEV_FLAG_PAGESCRIPT;
  if (!FontDownloadJob(pdev)) pdlRunScript(pdev, pdlGetScript(pdev->head.pMCB, SCRIPT_JOBEND));
  if (pdev->fRefreshAtJobEnd) CopyToLastSent(pdev);
  pdev->dwFlags &= ~PDEV_FLAG_PAGESCRIPT;
}

BOOL pdlFinishPage(PDEV *pdev, BOOL tellShim) {
  if (!(pdev->dwFlags & PDEV_FLAG_PAGEBEGUN)) {
    ++pdev->cPages;
    pdev->dwFlags |= PDEV_FLAG_PAGEBEGUN;
  }
  pdlEndPage(pdev);
  pdev->dwFlags &= ~PDEV_FLAG_PAGEBEGUN;
  pdlFlushDeferred(pdev);
  pdev->dwFlags &= ~(PDEV_FLAG_DEFERRING | PDEV_FLAG_RASTERPAGE);
  pdlOutputFlush(pdev);
  BOOL ok = (pdev->dwFlags & PDEV_FLAG_WRITEFAILED) ? FALSE : TRUE;
  if (tellShim && !pdlShimEndPage(pdev)) ok = FALSE;
  if (!ok) pdlReportWriteFailure(pdev);
  return ok;
}

void pdlResetGraphicsState(PDEV *pdev) {
  PDEVCHANNEL &c = pdev->chan;
  pdlForgetColour(pdev, true);
  c.adwRemembered[REMEMBERED_PATTERN] = CHANNEL_PATTERN_UNSET;
  c.adwRemembered[REMEMBERED_ROP] = 0xFFFFFFFF;
  c.adwRemembered[REMEMBERED_VALUE] = 0xFFFF;
  c.fCursorSet = 0;
  c.fPenSet = 0;
  c.iSymbolSetPCL = -1;
  c.iSymbolSetHPGL = -1;
  c.iOutlineMode = 0;
  c.iPrintDirection = 0;
  pdlResetVectorState(pdev);
  // Text: no font, size, label direction or double-byte mode is known to be in the printer.
  PDEVTEXTRUN &t = pdev->textRun;
  t.dwFontPCL = t.dwFontHPGL = 0;
  t.iHeightPCL = t.iPitchPCL = t.iHeightHPGL = t.iPitchHPGL = 0;
  t.fDirSet = 0;
  t.iParseMethod = t.fVertical = t.iByteMode = 0;
  t.iRotation = 0;
  t.fSourceTransparent = 0;
  t.fOutlineModeUsed = 0;
}

PAGEGEOMETRY pdlPageGeometryOf(PDEV *pdev, CDEVMODE *settings) {
  PAGEGEOMETRY g = pdev->rcPage;
  if (settings && settings != PdevSettings(pdev))
    pdlGetPageGeometry(pdev->head.pMCB, settings, pdev->ulXRes, pdev->ulYRes, &g);
  return g;
}

// ---- cursor ------------------------------------------------------------------------------

void pdlMoveCursor(PDEV *pdev, LONG kind, LONG x, LONG y) {
  const ULONG larger = pdev->ulXRes > pdev->ulYRes ? pdev->ulXRes : pdev->ulYRes;
  if (pdev->ulXRes != pdev->ulYRes) {
    x = Scale(x, pdev->ulXRes, larger);
    y = Scale(y, pdev->ulYRes, larger);
  }
  if (kind == CURSOR_ABSOLUTE) {
    pdlWriteFormat(pdev, LANG_PCL, "\x1b*p%dx%dY", x, y);
    return;
  }
  if (kind != CURSOR_RELATIVE) return;
  const LONG ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
  const char sx = x < 0 ? '-' : '+', sy = y < 0 ? '-' : '+';
  if (x && y) pdlWriteFormat(pdev, LANG_PCL, "\x1b*p%c%dx%c%dY", sx, ax, sy, ay);
  else if (x) pdlWriteFormat(pdev, LANG_PCL, "\x1b*p%c%dX", sx, ax);
  else if (y) pdlWriteFormat(pdev, LANG_PCL, "\x1b*p%c%dY", sy, ay);
}

void pdlSetPrintDirection(PDEV *pdev, LONG degrees) {
  if (degrees == pdev->chan.iPrintDirection) return;
  pdlWriteFormat(pdev, LANG_PCL, "\x1b&a%dP", degrees);
  pdev->chan.iPrintDirection = degrees;
}

void pdlMoveTo(PDEV *pdev, POINTL point, LONG language, BOOL absoluteAllowed) {
  if ((language & 0xFF) != LANG_PCL && language != LANG_PCL_AT_PEN) return;
  PDEVCHANNEL &c = pdev->chan;
  const bool shares = c.fCursorSet && (c.ptCursor.x == point.x || c.ptCursor.y == point.y);
  if (shares) {
    if (absoluteAllowed && c.iPrintDirection == 0) {
      pdlMoveCursor(pdev, CURSOR_ABSOLUTE, point.x, point.y);
    } else {
      const LONG dx = point.x - c.ptCursor.x, dy = point.y - c.ptCursor.y;
      LONG rx = dx, ry = dy;
      switch (c.iPrintDirection) {
        case 90: rx = -dy; ry = dx; break;
        case 180: rx = -dx; ry = -dy; break;
        case 270: rx = dy; ry = -dx; break;
        default: break;
      }
      pdlMoveCursor(pdev, CURSOR_RELATIVE, rx, ry);
    }
  } else {
    const LONG old = c.iPrintDirection;
    if (old != 0) pdlSetPrintDirection(pdev, 0);
    pdlMoveCursor(pdev, CURSOR_ABSOLUTE, point.x, point.y);
    if (old != 0) pdlSetPrintDirection(pdev, old);
  }
  c.ptCursor = point;
  c.fCursorSet = 1;
}

void pdlSetPositionMemory(PDEV *pdev, POINTL point, LONG language) {
  if ((language & 0xFF) == LANG_PCL || language == LANG_PCL_AT_PEN) {
    pdev->chan.ptCursor = point;
    pdev->chan.fCursorSet = 1;
  } else {
    pdev->chan.ptPen = point;
    pdev->chan.fPenSet = 1;
  }
}

// ---- the DDI document and page entries ---------------------------------------------------------

BOOL APIENTRY pdlStartDoc(SURFOBJ *pso, LPWSTR pwszDocName, DWORD dwJobId) {
  PDEV *pdev = FromSurface(pso);
  if (!pdev) return FALSE;
  if (!pdlInitOutput(pdev)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  pdlBindSpoolerShim(pdev, dwJobId);
  pdlKeepDocumentName(pdev, pwszDocName);
  if (!(pdev->dwFlags & PDEV_FLAG_CONTINUED)) {
    pdev->cPages = 0;
    pdev->dwFlags &= ~(PDEV_FLAG_JOBSTARTED | PDEV_FLAG_PAGEBEGUN);
    if (Raster(pdev)) pdev->dwFlags &= ~PDEV_FLAGS_RASTER_STATE;
    pdlResetGraphicsState(pdev);
  }
  pdev->dwFlags |= PDEV_FLAG_INDOC;
  if (((pdev->dwModelFlags & 0x4) || FontDownloadJob(pdev)) && !(pdev->dwFlags & PDEV_FLAG_JOBSTARTED)) {
    const DWORD held = pdev->dwFlags & (PDEV_FLAG_BEGINNING | PDEV_FLAG_PAGEBEGUN);
    pdev->dwFlags |= PDEV_FLAG_BEGINNING | PDEV_FLAG_PAGEBEGUN;
    pdlStartJob(pdev);
    pdev->dwFlags = (pdev->dwFlags & ~(PDEV_FLAG_BEGINNING | PDEV_FLAG_PAGEBEGUN)) | held;
  }
  return TRUE;
}

BOOL APIENTRY pdlStartPage(SURFOBJ *pso) {
  PDEV *pdev = FromSurface(pso);
  if (!pdev) return FALSE;
  pdlShimStartPage(pdev);
  if (Raster(pdev)) {
    if (pso->pvBits && pso->cjBits) memset(pso->pvBits, 0xFF, pso->cjBits);
    pdev->defer.lBandTop = 0;
  }
  if (!(pdev->dwFlags & PDEV_FLAG_PAGEBEGUN)) pdlBeginPageOutput(pdev);
  if (pdev->dwFlags & PDEV_FLAG_WRITEFAILED) {
    pdlReportWriteFailure(pdev);
    return FALSE;
  }
  return TRUE;
}

BOOL APIENTRY pdlStartBanding(SURFOBJ *pso, POINTL *pptl) {
  PDEV *pdev = FromSurface(pso);
  if (!pdev || !pptl) return FALSE;
  pptl->x = 0;
  pptl->y = 0;
  pdev->defer.lBandTop = 0;
  // The first band is drawn on a white bitmap even when the page did not begin with
  // DrvStartPage; nothing has been drawn into the band yet, so filling again costs nothing.
  if (Raster(pdev) && pso->pvBits && pso->cjBits) memset(pso->pvBits, 0xFF, pso->cjBits);
  pdlBeginPageOutput(pdev);
  return TRUE;
}

BOOL APIENTRY pdlNextBand(SURFOBJ *pso, POINTL *pptl) {
  PDEV *pdev = FromSurface(pso);
  if (!pdev || !pptl) return FALSE;
  if (Raster(pdev)) return pdlRasterNextBand(pdev, pso, pptl);
  // A vector page has no band bitmap: its one band ends the page.
  pptl->x = -1;
  pptl->y = -1;
  pdev->defer.lBandTop = 0;
  return pdlFinishPage(pdev, TRUE);
}

BOOL APIENTRY pdlSendPage(SURFOBJ *pso) {
  PDEV *pdev = FromSurface(pso);
  if (!pdev) return FALSE;
  if (Raster(pdev)) {
    // The page bitmap is the page's single band; finishing it ends the page, flushes the
    // output and tells the spooler shim, as the last band of a banded page does.
    POINTL next{0, 0};
    return pdlRasterNextBand(pdev, pso, &next);
  }
  return pdlFinishPage(pdev, TRUE);
}

BOOL APIENTRY pdlEndDoc(SURFOBJ *pso, FLONG fl) {
  PDEV *pdev = FromSurface(pso);
  if (!pdev) return FALSE;
  pdlEndJob(pdev);
  pdlOutputFlush(pdev);
  pdlReleaseSpoolerShim(pdev, (fl & ED_ABORTDOC) ? TRUE : FALSE);
  pdev->dwFlags &= ~(PDEV_FLAG_INDOC | PDEV_FLAG_CONTINUED | PDEV_FLAG_JOBSTARTED | PDEV_FLAGS_RASTER_STATE);
  pdlResetGraphicsState(pdev);
  memset(PdevLastSent(pdev), 0xFF, pdev->cbSettings);
  memset(pdev->abPatternSent, 0, sizeof pdev->abPatternSent);
  pdlResetBrushPatterns(pdev);
  memset(pdev->abUnicodePages, 0, sizeof pdev->abUnicodePages);
  pdlUpdatePageCounters(pdev, 0, TRUE);
  // The job has ended either way; a write that failed is reported, not hidden.
  if (pdev->dwFlags & PDEV_FLAG_WRITEFAILED) {
    pdlReportWriteFailure(pdev);
    return FALSE;
  }
  return TRUE;
}
