// DrvGradientFill of the PCL core (see blit.h): the engine rasterises the gradient, into the
// band bitmap or, in vector mode, onto the device surface whose pixels come back through
// DrvCopyBits. Windows 2000 before its third service pack hands gradient vertices to a
// printer driver's engine call with red and blue exchanged, so there a copy with the two
// exchanged back is passed.
#include <cstring>

#include "blit.h"
#include "hooks.h"
#include "lifecycle.h"
#include "pool.h"

namespace {

// More vertices than any mesh a device context can hold.
constexpr ULONG kMaxVertices = 0x1000000;

PDEV *FromSurface(SURFOBJ *pso) {
  void *p = pso ? static_cast<void *>(pso->dhpdev) : nullptr;
  return pdlValidatePDEV(p) ? static_cast<PDEV *>(p) : nullptr;
}

bool Contains(const WCHAR *text, WCHAR c) {
  for (; *text; ++text)
    if (*text == c) return true;
  return false;
}

}  // namespace

BOOL pdlGradientSwapsRedBlue() {
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionExW(&v)) return FALSE;
  v.szCSDVersion[127] = 0;
  if (v.dwMajorVersion != 5 || v.dwMinorVersion != 0) return FALSE;
  return (v.szCSDVersion[0] == 0 || Contains(v.szCSDVersion, u'1') || Contains(v.szCSDVersion, u'2')) ? TRUE : FALSE;
}

BOOL APIENTRY pdlGradientFill(SURFOBJ *psoDest, CLIPOBJ *pco, XLATEOBJ *pxlo, TRIVERTEX *pVertex, ULONG nVertex,
                              PVOID pMesh, ULONG nMesh, RECTL *prclExtents, POINTL *pptlDitherOrg, ULONG ulMode) {
  PDEV *pdev = FromSurface(psoDest);
  if (!pdev || !pVertex || !pMesh || nVertex == 0 || nVertex > kMaxVertices) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TRIVERTEX *vertices = pVertex;
  TRIVERTEX *copy = nullptr;
  if (pdlGradientSwapsRedBlue()) {
    copy = static_cast<TRIVERTEX *>(pdlPoolAlloc(pdev->pPool, sizeof(TRIVERTEX) * static_cast<size_t>(nVertex)));
    if (!copy) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
    std::memcpy(copy, pVertex, sizeof(TRIVERTEX) * static_cast<size_t>(nVertex));
    for (ULONG i = 0; i < nVertex; ++i) {
      const COLOR16 red = copy[i].Red;
      copy[i].Red = copy[i].Blue;
      copy[i].Blue = red;
    }
    vertices = copy;
  }
  BOOL ok;
  {
    // In vector mode the engine's pixels come back as a one-bit image: the direct path.
    BlitFlagScope scope(pdev, PDEV_FLAG_BLIT_REDUCING);
    if (pdev->iRenderMode != RENDER_RASTER) pdev->dwFlags |= PDEV_FLAG_BLIT_REDUCING;
    ok = EngGradientFill(psoDest, pco, pxlo, vertices, nVertex, pMesh, nMesh, prclExtents, pptlDitherOrg, ulMode);
  }
  const DWORD error = GetLastError();
  pdlPoolFree(pdev->pPool, copy);
  if (!ok) SetLastError(error);
  return ok;
}
