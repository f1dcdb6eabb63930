// Building a device context (module slot 0) and completing it with the engine device (slot 2).
#include <cstring>

#include "caps.h"
#include "devfonts.h"
#include "softfont.h"
#include "lifecycle.h"
#include "model_access.h"
#include "pool.h"
#include "record_stream.h"
#include "symsets.h"

#include "channel.h"

namespace {

// The MCB's record layout must hold the parts this module reads.
bool LayoutUsable(const MCB *mcb) {
  return mcb && mcb->pDefaultDM && mcb->pModelData && mcb->iOffsetPS >= CDM_DOCUMENT_END &&
         mcb->iOffsetSS >= mcb->iOffsetPS + sizeof(CDEVMODE_PS) &&
         mcb->iFullSize >= mcb->iOffsetSS + sizeof(CDEVMODE_SS) && mcb->iFullSize <= 0x100000 &&
         mcb->iOffsetPS % 4 == 0 && mcb->iOffsetSS % 4 == 0;
}

// The caller's DEVMODE over the settings record, when the model's merge is not there: a
// DEVMODE of this driver and printer in full gives its whole document part; any other gives
// the public fields it marks.
void MergeDevmode(MCB *mcb, CDEVMODE *rec, const DEVMODEW *dm) {
  if (!dm || dm->dmSize < sizeof(DEVMODEW)) return;
  const DWORD total = static_cast<DWORD>(dm->dmSize) + dm->dmDriverExtra;
  if (dm->dmSize == sizeof(DEVMODEW) && total == mcb->iOffsetPS) {
    const auto *own = reinterpret_cast<const CDEVMODE *>(dm);
    if (own->iDevModeCheck == CDM_DEVMODE_CHECK && own->iPrinterIndex == mcb->iPrinterIndex) {
      memcpy(rec, dm, mcb->iOffsetPS);
      return;
    }
  }
  if (dm->dmFields & DM_ORIENTATION) rec->dm.dmOrientation = dm->dmOrientation;
  if (dm->dmFields & DM_PAPERSIZE) rec->dm.dmPaperSize = dm->dmPaperSize;
  if (dm->dmFields & DM_SCALE) rec->dm.dmScale = dm->dmScale;
  if (dm->dmFields & DM_COPIES) rec->dm.dmCopies = dm->dmCopies;
}

// Values the device context computes with, kept inside their ranges whatever the DEVMODE said.
// A user size without a usable width and length takes the model default record's.
void Sanitise(const MCB *mcb, CDEVMODE *rec) {
  if (rec->dm.dmScale <= 0 || rec->dm.dmScale > 1000) rec->dm.dmScale = 100;
  if (rec->dm.dmCopies <= 0) rec->dm.dmCopies = 1;
  if (rec->dm.dmOrientation != DMORIENT_LANDSCAPE) rec->dm.dmOrientation = DMORIENT_PORTRAIT;
  if (rec->dm.dmPaperSize == DMPAPER_USER) {
    if (rec->iPaperWidth <= 0) rec->iPaperWidth = mcb->pDefaultDM->iPaperWidth;
    if (rec->iPaperHeight <= 0) rec->iPaperHeight = mcb->pDefaultDM->iPaperHeight;
  }
}

void InitPdev(PDEV *pdev) {
  MCB *mcb = pdev->head.pMCB;
  CDEVMODE *rec = PdevSettings(pdev);
  pdev->head.dwSignature = PDEV_SIGNATURE;
  pdev->dwSignature2 = PDEV_SIGNATURE;
  pdev->dwFlags = 0;
  pdev->dwModelFlags = pdlGetModelFlags(mcb);
  pdev->cPages = 0;
  pdev->fRefreshAtPage = 1;
  pdev->cCopies = rec->dm.dmCopies;
  memset(pdev->abGraphicsState, 0, sizeof pdev->abGraphicsState);
  pdev->ulLogPixelsX = pdev->ulXRes * static_cast<ULONG>(rec->dm.dmScale) / 100;
  pdev->ulLogPixelsY = pdev->ulYRes * static_cast<ULONG>(rec->dm.dmScale) / 100;
  pdev->dwGrayWeights = pdlGetGrayWeights(mcb, rec);
  pdev->pHalftone = pdlGetHalftone(mcb, rec);
  pdev->iPassthrough = pdlGetPassthrough(mcb, rec);
  const PCLDATA *d = pdlGetPCLData(mcb);
  pdev->iHPGLValue = d ? d->iHPGLValue : 0;
  memset(pdev->adwCaptureStack, 0, sizeof pdev->adwCaptureStack);
  pdlInitScriptLevels(pdev);
  // Soft fonts may use the printer memory left once the halftone cells are downloaded.
  pdlInitFontMemory(pdev);
}

}  // namespace

DHPDEV pdlEnablePDEV(MCB *mcb, DEVMODEW *pdm, LPWSTR, ULONG cPat, HSURF *phsurfPatterns, ULONG cjCaps,
                     ULONG *pdevcaps, ULONG cjDevInfo, DEVINFO *pdi, HDEV hdev, LPWSTR, HANDLE hDriver) {
  if (!LayoutUsable(mcb)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const DWORD full = mcb->iFullSize;
  PDEVPOOL *pool = pdlPoolCreate();
  if (!pool) return nullptr;
  auto *pdev = static_cast<PDEV *>(pdlPoolAllocZero(pool, PDEV_FIXED_SIZE + 2ull * full));
  if (!pdev) {
    pdlPoolDestroy(pool);
    return nullptr;
  }
  pdev->pPool = pool;
  pdev->hPrinter = hDriver;
  pdev->hdev = hdev;
  pdev->head.pMCB = mcb;
  pdev->head.dwSettingsOffset = PDEV_FIXED_SIZE;
  pdev->dwStickyOffset = PDEV_FIXED_SIZE + mcb->iOffsetPS;
  pdev->cbSettings = full;
  pdev->dwLastSentOffset = PDEV_FIXED_SIZE + full;
  pdev->pfnWriteDev = pdlWriteDev;
  pdev->head.pSettings = reinterpret_cast<CDEVMODE *>(reinterpret_cast<BYTE *>(pdev) + PDEV_FIXED_SIZE);
  memset(PdevLastSent(pdev), 0xFF, full);
  // The signatures go on at once, so every failure below can release through the one path.
  pdev->head.dwSignature = PDEV_SIGNATURE;
  pdev->dwSignature2 = PDEV_SIGNATURE;
  CDEVMODE *rec = PdevSettings(pdev);

  // The whole record starts as the model's default, so the printer-sticky and run-time parts
  // hold the model's values (halftone information, printer class) even when no printer data
  // is stored; then the stored printer-sticky part, when its size is the part's size.
  memcpy(rec, mcb->pDefaultDM, full);
  const DWORD stickySize = mcb->iOffsetSS - mcb->iOffsetPS;
  if (mcb->pfnGetPrinterData && hDriver) {
    DWORD stored = 0;
    if (mcb->pfnGetPrinterData(hDriver, &stored, nullptr) && stored == stickySize) {
      DWORD capacity = stickySize;
      if (!mcb->pfnGetPrinterData(hDriver, &capacity, PdevSticky(pdev)))
        memcpy(PdevSticky(pdev), pdlStickyPart(mcb, mcb->pDefaultDM), stickySize);  // a torn read
    }
  }
  pdlRunTimePart(mcb, rec)->hPrinter = static_cast<LONG>(reinterpret_cast<LONG_PTR>(hDriver));
  const DEVMODEW *incoming = pdm ? pdm : &mcb->pDefaultDM->dm;
  if (mcb->pfnMergeEnvironment) {
    mcb->pfnMergeEnvironment(mcb, rec, incoming);
    if (mcb->pfnDMtoUICB) mcb->pfnDMtoUICB(mcb, rec);
  } else {
    MergeDevmode(mcb, rec, pdm);
  }
  Sanitise(mcb, rec);

  // Font-download jobs render as vectors; device fonts stay in use unless the job downloads
  // the kind of font (1 or 2) that replaces them.
  if (rec->fDownloadingFont) {
    pdlSetRenderMode(mcb, rec, RENDER_VECTOR);
    pdlSetUseDeviceFonts(mcb, rec, rec->fDownloadingFont != 1 && rec->fDownloadingFont != 2);
  }

  if (!pdlGetResolution(mcb, rec, &pdev->ulXRes, &pdev->ulYRes)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    pdlDestroyPDEV(pdev);
    return nullptr;
  }
  pdlGetPageGeometry(mcb, rec, pdev->ulXRes, pdev->ulYRes, &pdev->rcPage);
  pdev->iRenderMode = pdlGetRenderMode(mcb, rec);
  pdev->defer.fClippedPolygonFill = pdlGetClippedPolygonFill(mcb);
  pdev->head.fCancelled = 0;

  InitPdev(pdev);
  pdlBuildGdiInfo(pdev, cjCaps, pdevcaps);
  if (!pdlLoadSymbolSets(pdev)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    pdlDestroyPDEV(pdev);
    return nullptr;
  }
  pdev->cFileFonts = 0;
  if (!pdlBuildFontTable(pdev)) {
    pdlDestroyPDEV(pdev);
    return nullptr;
  }
  if (!pdlBuildDevInfo(pdev, cjDevInfo, pdi)) {
    pdlDestroyPDEV(pdev);
    return nullptr;
  }

  if (phsurfPatterns)
    for (ULONG i = 0; i < cPat; ++i) phsurfPatterns[i] = nullptr;
  pdlUpdatePageCounters(pdev, 0, TRUE);
  pdev->shim.fWanted = 1;
  return reinterpret_cast<DHPDEV>(pdev);
}

VOID pdlCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  if (!pdlValidatePDEV(dhpdev)) return;
  AsPdev(dhpdev)->hdev = hdev;
}
