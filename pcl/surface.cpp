// The drawing surface of a device context (see surface.h).
#include "surface.h"

#include "lifecycle.h"
#include "model_access.h"
#include "pool.h"

namespace {

bool Monochrome(const PDEV *pdev) {
  return ModelDataValue(pdev->head.pMCB->pModelData, MDT_PRINTER_CLASS) == 1;
}

void FreeBuffers(PDEV *pdev) {
  pdlPoolFree(pdev->pPool, pdev->defer.pBuffer);
  pdlPoolFree(pdev->pPool, pdev->defer.pPolygonBuffer);
  pdev->defer.pBuffer = nullptr;
  pdev->defer.pPolygonBuffer = nullptr;
  pdev->defer.cbCapacity = pdev->defer.cbLength = 0;
  pdev->defer.cbPolygonCapacity = pdev->defer.cbPolygonLength = 0;
}

}  // namespace

LONG pdlBandCellHeight(LONG htPatternSize) {
  // Pattern sizes 0 to 15 have cells of 2, 2, 4, 4, ... 16, 16 rows; larger ones are left
  // unaligned.
  if (htPatternSize < 0 || htPatternSize > 15) return 1;
  return (htPatternSize / 2 + 1) * 2;
}

BANDPLAN pdlPlanBands(LONG cy, unsigned long long cbRow, unsigned long long cbLimit, LONG previousBands,
                      LONG cellHeight) {
  BANDPLAN plan{1, cy > 0 ? cy : 1};
  if (cy <= 0) return plan;
  if (cellHeight < 1) cellHeight = 1;
  if (cbLimit == 0) cbLimit = 1;
  unsigned long long bands = (static_cast<unsigned long long>(cy) * cbRow + cbLimit - 1) / cbLimit;
  if (bands < 1) bands = 1;
  if (bands > static_cast<unsigned long long>(cy)) bands = static_cast<unsigned long long>(cy);
  // GDI keeps a device context banded or not for the whole document: a surface enabled again
  // after a reset keeps the kind it had.
  if (previousBands == 1) bands = 1;
  else if (previousBands > 1 && bands == 1) bands = 2;
  LONG height = static_cast<LONG>((static_cast<unsigned long long>(cy) + bands - 1) / bands);
  if (bands > 1 && height > cellHeight) height -= height % cellHeight;
  plan.cyBand = height;
  plan.cBands = (cy + height - 1) / height;
  if (bands > 1 && plan.cBands < 2) plan.cBands = 2;
  return plan;
}

LONG pdlHalveBand(LONG cyBand, LONG cellHeight) {
  if (cellHeight < 1) cellHeight = 1;
  LONG half = cyBand / 2;
  half -= half % cellHeight;
  return half >= cellHeight ? half : 0;
}

HSURF pdlCreateBandSurface(PDEV *pdev) {
  CDEVMODE *rec = PdevSettings(pdev);
  MCB *mcb = pdev->head.pMCB;
  const bool mono = Monochrome(pdev);
  const LONG cx = pdev->rcPage.cxPrintable > 0 ? pdev->rcPage.cxPrintable : 1;
  const LONG cy = pdev->rcPage.cyPrintable > 0 ? pdev->rcPage.cyPrintable : 1;
  const unsigned long long cbRow = mono ? (static_cast<unsigned long long>(cx) + 7) / 8 : 3ull * cx;
  const unsigned long long limit = static_cast<unsigned long long>(pdlGetBandMemory(mcb, rec)) << 20;
  const LONG cell = pdlBandCellHeight(pdlGetHTPatternSize(mcb, rec));
  BANDPLAN plan = pdlPlanBands(cy, cbRow, limit, pdev->cBands, cell);
  for (;;) {
    SIZEL size{cx, plan.cyBand};
    HBITMAP bitmap = EngCreateBitmap(size, static_cast<LONG>(cbRow), mono ? BMF_1BPP : BMF_24BPP, BMF_TOPDOWN,
                                     nullptr);
    if (bitmap) {
      pdev->cBands = plan.cBands;
      pdev->counters.fBanded = plan.cBands > 1 ? 1 : 0;
      return reinterpret_cast<HSURF>(bitmap);
    }
    // Not enough memory for a band this high: try half of it. A surface that was to stay in
    // one band becomes banded too, as a banded surface is better than none.
    const LONG half = pdlHalveBand(plan.cyBand, cell);
    if (half == 0) return nullptr;
    plan.cyBand = half;
    plan.cBands = (cy + half - 1) / half;
  }
}

HSURF pdlEnableSurface(DHPDEV dhpdev) {
  if (!pdlValidatePDEV(dhpdev)) return nullptr;
  PDEV *pdev = AsPdev(dhpdev);
  pdlDisableSurface(dhpdev);  // a surface left from before goes first
  HSURF surface;
  FLONG hooks;
  if (pdev->iRenderMode == RENDER_RASTER) {
    surface = pdlCreateBandSurface(pdev);
    if (!surface) return nullptr;
    if (pdev->cBands > 1 && !EngMarkBandingSurface(surface)) {
      EngDeleteSurface(surface);
      return nullptr;
    }
    hooks = SURFACE_HOOKS_RASTER;
  } else {
    SIZEL size{pdev->rcPage.cxPrintable > 0 ? pdev->rcPage.cxPrintable : 1,
               pdev->rcPage.cyPrintable > 0 ? pdev->rcPage.cyPrintable : 1};
    surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), size, BMF_1BPP);
    if (!surface) return nullptr;
    pdev->cBands = 1;
    pdev->counters.fBanded = 0;
    hooks = pdev->defer.fClippedPolygonFill ? SURFACE_HOOKS_VECTOR_CLIPPED : SURFACE_HOOKS_VECTOR;
  }
  if (!EngAssociateSurface(surface, pdev->hdev, hooks)) {
    EngDeleteSurface(surface);
    return nullptr;
  }
  pdev->defer.pBuffer = static_cast<BYTE *>(pdlPoolAlloc(pdev->pPool, DEFER_BUFFER_SIZE));
  if (pdev->defer.pBuffer && pdev->defer.fClippedPolygonFill)
    pdev->defer.pPolygonBuffer = static_cast<BYTE *>(pdlPoolAlloc(pdev->pPool, DEFER_BUFFER_SIZE));
  if (!pdev->defer.pBuffer || (pdev->defer.fClippedPolygonFill && !pdev->defer.pPolygonBuffer)) {
    FreeBuffers(pdev);
    EngDeleteSurface(surface);
    return nullptr;
  }
  pdev->defer.cbCapacity = DEFER_BUFFER_SIZE;
  pdev->defer.cbLength = 0;
  // No colour is remembered yet.
  for (auto &set : pdev->defer.adwState)
    for (DWORD &v : set) v = 0xFFFFFFFF;
  if (pdev->defer.pPolygonBuffer) pdev->defer.cbPolygonCapacity = DEFER_BUFFER_SIZE;
  pdev->hsurf = surface;
  pdev->flSurfaceHooks = hooks;
  return surface;
}

VOID pdlDisableSurface(DHPDEV dhpdev) {
  if (!pdlValidatePDEV(dhpdev)) return;
  PDEV *pdev = AsPdev(dhpdev);
  FreeBuffers(pdev);
  if (pdev->hsurf) EngDeleteSurface(pdev->hsurf);
  pdev->hsurf = nullptr;
}
