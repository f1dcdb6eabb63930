// The PCL core's document, drawing, font and escape hooks and its output entry (see hooks.h).
#include "hooks.h"

#include <cstring>

#include "devfonts.h"
#include "lifecycle.h"
#include "pdev.h"

namespace {

constexpr ULONG kGetExtendedTextMetrics = 256;

PDEV *FromSurface(SURFOBJ *pso) {
  void *p = pso ? static_cast<void *>(pso->dhpdev) : nullptr;
  return pdlValidatePDEV(p) ? static_cast<PDEV *>(p) : nullptr;
}

}  // namespace

// DrvFontManagement: GETEXTENDEDTEXTMETRICS (256) copies a device font's EXTTEXTMETRIC from its
// record (the graphics driver answers the support query itself). Any other mode answers -1.
ULONG APIENTRY pdlFontManagement(SURFOBJ *pso, FONTOBJ *pfo, ULONG iMode, ULONG, PVOID, ULONG cjOut, PVOID pvOut) {
  PDEV *pdev = FromSurface(pso);
  if (!pdev) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  switch (iMode) {
    case kGetExtendedTextMetrics: {
      if (!pfo || !(pfo->flFontType & FO_TYPE_DEVICE) || !pvOut || cjOut < sizeof(EXTTEXTMETRIC)) return 0;
      const FONTENTRY *e = pdlFontEntry(pdev, pfo->iFace);
      if (!e) return 0;
      memcpy(pvOut, e->pMetrics + FM_EXTTEXTMETRIC, sizeof(EXTTEXTMETRIC));
      return 1;
    }
    default:
      return static_cast<ULONG>(-1);
  }
}

