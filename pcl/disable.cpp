// The end of a device context (module slot 3) and the validity test every hook runs first.
#include "devfonts.h"
#include "lifecycle.h"
#include "pool.h"
#include "softfont.h"
#include "symsets.h"

BOOL pdlValidatePDEV(const void *p) {
  const auto *pdev = static_cast<const PDEV *>(p);
  if (!pdev || pdev->head.dwSignature != PDEV_SIGNATURE || pdev->dwSignature2 != PDEV_SIGNATURE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

void pdlDestroyPDEV(PDEV *pdev) {
  if (!pdev) return;
  pdlForgetSoftFonts(pdev, TRUE);
  pdlReleaseFontTable(pdev);
  pdlReleaseSymbolSets(pdev);
  if (pdev->hsurf) EngDeleteSurface(pdev->hsurf);
  if (pdev->hpal) EngDeletePalette(pdev->hpal);
  // The signatures go before the memory, so a stale pointer to it no longer validates.
  pdev->head.dwSignature = 0;
  pdev->dwSignature2 = 0;
  pdlPoolDestroy(pdev->pPool);  // frees the PDEV itself
}

VOID pdlDisablePDEV(DHPDEV dhpdev) {
  if (!pdlValidatePDEV(dhpdev)) return;
  pdlDestroyPDEV(AsPdev(dhpdev));
}
