// GDIINFO and DEVINFO of a device context (see caps.h).
#include "caps.h"

#include <cmath>
#include <cstring>

#include "model_access.h"

namespace {

bool Monochrome(const MCB *mcb) { return ModelDataValue(mcb->pModelData, MDT_PRINTER_CLASS) == 1; }

LONG DocScale(const CDEVMODE *rec) { return rec->dm.dmScale > 0 ? rec->dm.dmScale : 100; }

void SetFont(LOGFONTW &lf, LONG height, const char16_t *face, BYTE pitchAndFamily) {
  memset(&lf, 0, sizeof lf);
  lf.lfHeight = height;
  lf.lfWeight = 400;
  lf.lfPitchAndFamily = pitchAndFamily;
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
}

ULONG RoundUp32(ULONG v) { return (v + 31) & ~31u; }

}  // namespace

void pdlFillGdiInfo(PDEV *pdev, GDIINFO *gi) {
  MCB *mcb = pdev->head.pMCB;
  CDEVMODE *rec = PdevSettings(pdev);
  const bool mono = Monochrome(mcb);
  const LONG scale = DocScale(rec);
  const LONG xres = static_cast<LONG>(pdev->ulXRes), yres = static_cast<LONG>(pdev->ulYRes);
  memset(gi, 0, sizeof *gi);
  gi->ulVersion = 0x400;
  gi->ulTechnology = DT_RASPRINTER;
  // Negative sizes are micrometres: pixels x 6350 / dpi x 400 is the size in hundredths of a
  // micrometre, and dividing by the document's scale (in percent) leaves micrometres.
  const long long hsize = static_cast<long long>(pdev->rcPage.cxPrintable) * 6350 / xres * -400 / scale;
  const long long vsize = static_cast<long long>(pdev->rcPage.cyPrintable) * 6350 / yres * -400 / scale;
  gi->ulHorzSize = static_cast<ULONG>(static_cast<LONG>(hsize));
  gi->ulVertSize = static_cast<ULONG>(static_cast<LONG>(vsize));
  gi->ulHorzRes = static_cast<ULONG>(pdev->rcPage.cxPrintable);
  gi->ulVertRes = static_cast<ULONG>(pdev->rcPage.cyPrintable);
  gi->cBitsPixel = mono ? 1 : 24;
  gi->cPlanes = 1;
  gi->ulNumColors = pdev->iRenderMode == RENDER_RASTER ? 2 : 8;
  gi->flRaster = 0;
  gi->ulLogPixelsX = pdev->ulLogPixelsX;
  gi->ulLogPixelsY = pdev->ulLogPixelsY;
  gi->flTextCaps = pdlUseHPGLText(mcb, rec) ? 0x5807 : 0x5803;
  ULONG ax = pdev->ulYRes, ay = pdev->ulXRes;
  while (ax > 1000 || ay > 1000) {
    ax /= 2;
    ay /= 2;
  }
  gi->ulAspectX = ax;
  gi->ulAspectY = ay;
  gi->ulAspectXY = static_cast<ULONG>(std::lround(std::sqrt(static_cast<double>(ax) * ax + static_cast<double>(ay) * ay)));
  long long sx = 25LL * yres, sy = 25LL * xres, den = static_cast<long long>(xres) * yres;
  while (sx % 2 == 0 && sy % 2 == 0 && den % 2 == 0 && den != 0) {
    sx /= 2;
    sy /= 2;
    den /= 2;
  }
  while (sx % 5 == 0 && sy % 5 == 0 && den % 5 == 0 && den != 0) {
    sx /= 5;
    sy /= 5;
    den /= 5;
  }
  while (sx > 65536 || sy > 65536 || den > 65536) {
    sx /= 2;
    sy /= 2;
    den /= 2;
  }
  gi->xStyleStep = static_cast<LONG>(sx);
  gi->yStyleStep = static_cast<LONG>(sy);
  gi->denStyleStep = static_cast<LONG>(den);
  gi->ptlPhysOffset.x = pdev->rcPage.xOffset;
  gi->ptlPhysOffset.y = pdev->rcPage.yOffset;
  gi->szlPhysSize.cx = pdev->rcPage.cxPage;
  gi->szlPhysSize.cy = pdev->rcPage.cyPage;
  const CDM_DEVHTINFO &deflt = pdlStickyPart(mcb, mcb->pDefaultDM)->DevHTInfo;
  if (mono) {
    const CDM_DEVHTINFO &ht = pdlStickyPart(mcb, rec)->DevHTInfo;
    static_assert(sizeof(ht.ColorInfo) == sizeof(gi->ciDevice), "COLORINFO layouts agree");
    memcpy(&gi->ciDevice, &ht.ColorInfo, sizeof gi->ciDevice);
    gi->ulHTPatternSize = ht.HTPatternSize > 18 ? deflt.HTPatternSize : ht.HTPatternSize;
    gi->ulHTOutputFormat = 0;  // one bit per pixel
  } else {
    memcpy(&gi->ciDevice, &deflt.ColorInfo, sizeof gi->ciDevice);
    gi->ulHTPatternSize = 5;
    gi->ulHTOutputFormat = 6;  // 24 bits per pixel
  }
  gi->ulDevicePelsDPI = pdev->ulLogPixelsX;
  gi->ulPrimaryOrder = 4;
  gi->flHTFlags = 2;  // black dye
}

BOOL pdlBuildGdiInfo(PDEV *pdev, ULONG cjCaps, ULONG *pdevcaps) {
  GDIINFO gi;
  pdlFillGdiInfo(pdev, &gi);
  pdev->ulHTPatternSize = gi.ulHTPatternSize;
  if (pdevcaps && cjCaps) memcpy(pdevcaps, &gi, cjCaps < sizeof gi ? cjCaps : sizeof gi);
  return TRUE;
}

FLONG pdlGraphicsCaps(LONG printerClass, LONG renderMode, LONG clippedPolygonFill) {
  const bool small = printerClass == 2 || printerClass == 6;
  if (renderMode == RENDER_RASTER) return small ? 0x116 : 0x208536;
  if (clippedPolygonFill) return small ? 0x11E : 0x20053E;
  return small ? 0x11F : 0x20053F;
}

bool pdlNoJournaling(PDEV *pdev) {
  const MODELDATA *root = pdev->head.pMCB->pModelData;
  return ModelDataValue(root, MDT_EMF_COMPLIANT) == 0 || PdevSettings(pdev)->fEMFEnabled == 0 ||
         ModelDataValue(root, MDT_STARTDOC_REVIEW) != 0 || ModelDataPointer(root, MDT_MACRO_INFO) != nullptr;
}

BOOL pdlBuildDevInfo(PDEV *pdev, ULONG cjDevInfo, DEVINFO *pdi) {
  MCB *mcb = pdev->head.pMCB;
  const bool mono = Monochrome(mcb);
  DEVINFO di;
  memset(&di, 0, sizeof di);
  di.flGraphicsCaps = pdlGraphicsCaps(ModelDataValue(mcb->pModelData, MDT_PRINTER_CLASS), pdev->iRenderMode,
                                      pdev->defer.fClippedPolygonFill);
  if (pdlNoJournaling(pdev)) di.flGraphicsCaps |= GCAPS_DONTJOURNAL;
  const LONG height = (static_cast<LONG>(pdev->ulYRes) * 10 + 36) / -72;
  SetFont(di.lfDefaultFont, height, u"Courier", 0x31);
  SetFont(di.lfAnsiVarFont, height, u"Arial", 0x22);
  SetFont(di.lfAnsiFixFont, height, u"Courier", 0x31);
  di.cFonts = static_cast<ULONG>(-1);
  HPALETTE pal;
  if (mono && pdev->iRenderMode == RENDER_RASTER) {
    di.iDitherFormat = BMF_1BPP;
    if (const HTRECORD *ht = pdev->pHalftone) {
      di.cxDither = static_cast<USHORT>(RoundUp32(ht->cCellWidth));
      di.cyDither = static_cast<USHORT>(RoundUp32(ht->cCellHeight));
    }
    ULONG entries[2] = {0x000000, 0xFFFFFF};
    pal = EngCreatePalette(PAL_INDEXED, 2, entries, 0, 0, 0);
  } else {
    di.iDitherFormat = BMF_24BPP;
    pal = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  }
  if (!pal) return FALSE;
  if (pdev->hpal) EngDeletePalette(pdev->hpal);
  pdev->hpal = pal;
  di.hpalDefault = pal;
  if (pdi && cjDevInfo) memcpy(pdi, &di, cjDevInfo < sizeof di ? cjDevInfo : sizeof di);
  return TRUE;
}
