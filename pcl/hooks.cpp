// The PCL core's document, drawing, font and escape hooks and its output entry (see hooks.h).
#include "hooks.h"

#include "lifecycle.h"
#include "pdev.h"

namespace {

PDEV *FromSurface(SURFOBJ *pso) {
  void *p = pso ? static_cast<void *>(pso->dhpdev) : nullptr;
  return pdlValidatePDEV(p) ? static_cast<PDEV *>(p) : nullptr;
}

}  // namespace

ULONG APIENTRY pdlFontManagement(SURFOBJ *pso, FONTOBJ *, ULONG, ULONG, PVOID, ULONG, PVOID) {
  if (!FromSurface(pso)) return 0;
  return 0;  // no font-management mode is served yet
}

