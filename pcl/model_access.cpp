// The model accessors of the PCL core (see model_access.h).
#include "model_access.h"

#include <cstring>

#include "papers.h"

namespace {

const MODELDATA *Root(const MCB *mcb) { return mcb ? mcb->pModelData : nullptr; }

const RESTABLE *ResEntry(const MCB *mcb, const CDEVMODE *rec) {
  const RESTABLE *table = ModelDataTable<RESTABLE>(Root(mcb), MDT_RES_TABLE);
  if (!table) return nullptr;
  return &table[pdlResolutionIndex(mcb, rec)];
}

}  // namespace

const PCLDATA *pdlGetPCLData(const MCB *mcb) {
  const PCLDATA *d = ModelDataTable<PCLDATA>(Root(mcb), MDT_PCL_DATA);
  if (!d || d->iKind != 4 || d->iSize != static_cast<LONG>(sizeof(PCLDATA))) return nullptr;
  return d;
}

BYTE *pdlGetSettingAddress(const MCB *mcb, CDEVMODE *rec, SETTINGREF ref) {
  if (!mcb || !rec) return nullptr;
  return ResolveSettingRef(rec, mcb->iFullSize, ref, mcb->iOffsetPS, mcb->iOffsetSS);
}

LONG pdlResolveValue(const MCB *mcb, const CDEVMODE *rec, LONG value) {
  if (!IsSettingRefWord(value)) return value;
  if (!mcb || !rec) return 0;
  const BYTE *p = ResolveSettingRef(rec, mcb->iFullSize, static_cast<SETTINGREF>(value),
                                    mcb->iOffsetPS, mcb->iOffsetSS);
  if (!p) return 0;
  LONG v;
  memcpy(&v, p, sizeof v);
  return v;
}

const CDEVMODE_PS *pdlStickyPart(const MCB *mcb, const CDEVMODE *rec) {
  return reinterpret_cast<const CDEVMODE_PS *>(reinterpret_cast<const BYTE *>(rec) + mcb->iOffsetPS);
}
CDEVMODE_PS *pdlStickyPart(const MCB *mcb, CDEVMODE *rec) {
  return reinterpret_cast<CDEVMODE_PS *>(reinterpret_cast<BYTE *>(rec) + mcb->iOffsetPS);
}
const CDEVMODE_SS *pdlRunTimePart(const MCB *mcb, const CDEVMODE *rec) {
  return reinterpret_cast<const CDEVMODE_SS *>(reinterpret_cast<const BYTE *>(rec) + mcb->iOffsetSS);
}
CDEVMODE_SS *pdlRunTimePart(const MCB *mcb, CDEVMODE *rec) {
  return reinterpret_cast<CDEVMODE_SS *>(reinterpret_cast<BYTE *>(rec) + mcb->iOffsetSS);
}

const PCLFONTINFO *pdlGetFontInfo(const MCB *mcb) {
  const PCLFONTINFO *f = ModelDataTable<PCLFONTINFO>(Root(mcb), MDT_FONT_INFO);
  if (!f || f->iKind != 3 || f->iSize != static_cast<LONG>(sizeof(PCLFONTINFO))) return nullptr;
  return f;
}

DWORD pdlGetModelFlags(const MCB *mcb) {
  return static_cast<DWORD>(ModelDataValue(Root(mcb), MDT_MODEL_FLAGS));
}

LONG pdlResolutionIndex(const MCB *mcb, const CDEVMODE *rec) {
  const LONG n = ModelDataValue(Root(mcb), MDT_NUM_RESOLUTIONS);
  const LONG i = rec ? rec->iResolution : 0;
  return (i >= 0 && i < n) ? i : 0;
}

BOOL pdlGetResolution(const MCB *mcb, const CDEVMODE *rec, ULONG *xdpi, ULONG *ydpi) {
  const RESENTRY *list = ModelDataTable<RESENTRY>(Root(mcb), MDT_RESOLUTIONS);
  if (!list || ModelDataValue(Root(mcb), MDT_NUM_RESOLUTIONS) <= 0) return FALSE;
  const RESENTRY &r = list[pdlResolutionIndex(mcb, rec)];
  if (r.iXdpi <= 0 || r.iYdpi <= 0) return FALSE;
  *xdpi = static_cast<ULONG>(r.iXdpi);
  *ydpi = static_cast<ULONG>(r.iYdpi);
  return TRUE;
}

LONG pdlGetBandMemory(const MCB *mcb, const CDEVMODE *rec) {
  const PCLDATA *d = pdlGetPCLData(mcb);
  LONG mb = 0;
  if (d) {
    mb = pdlResolveValue(mcb, rec, d->iBandMemory);
    if (d->pBandMemoryMap) mb = PclMapValue(d->pBandMemoryMap, mb, 0);
  }
  // Beyond 1 GB a band would not be addressable by the engine's 32-bit sizes anyway.
  return (mb <= 0 || mb > 1024) ? 6 : mb;
}

LONG pdlGetClippedPolygonFill(const MCB *mcb) {
  const PCLDATA *d = pdlGetPCLData(mcb);
  return (d && d->iClippedPolygon == 0) ? 1 : 0;
}

LONG pdlGetRenderMode(const MCB *mcb, const CDEVMODE *rec) {
  const PCLDATA *d = pdlGetPCLData(mcb);
  const LONG mode = d ? PclMapValue(d->pGraphicsModeMap, rec->iGraphicsMode, 0) : 0;
  if (mode == RENDER_RASTER || mode == RENDER_VECTOR) return mode;
  // No map or a setting outside it: the model's first mode, else raster.
  const LONG first = d ? PclMapValue(d->pGraphicsModeMap, 0, RENDER_RASTER) : RENDER_RASTER;
  return first == RENDER_VECTOR ? RENDER_VECTOR : RENDER_RASTER;
}

void pdlSetRenderMode(const MCB *mcb, CDEVMODE *rec, LONG mode) {
  if (pdlGetRenderMode(mcb, rec) != mode) rec->iGraphicsMode = 1 - rec->iGraphicsMode;
}

LONG pdlGetAllTextToBlack(const MCB *mcb, const CDEVMODE *rec, LONG *maxRun) {
  const PCLDATA *d = pdlGetPCLData(mcb);
  LONG limit = 255;
  LONG answer = rec->fAllTextToBlack;
  if (d) {
    if (d->iMaxTextToBlackRun > 0 && d->iMaxTextToBlackRun < limit) limit = d->iMaxTextToBlackRun;
    if (d->pAllTextToBlackMap) answer = PclMapValue(d->pAllTextToBlackMap, rec->fAllTextToBlack, 0);
  }
  if (maxRun) *maxRun = limit;
  return answer;
}

LONG pdlGetMaxCompression(const MCB *mcb) {
  const PCLDATA *d = pdlGetPCLData(mcb);
  const LONG m = d ? d->iMaxCompression : 0;
  return (m == 3 || m == 5) ? m : 0;
}

namespace {
// An answer of the text-options record: its map entry for the setting it names, equal to 1;
// 1 without a record or a map.
LONG TextOption(const MCB *mcb, const CDEVMODE *rec, bool deviceFonts) {
  const PCLDATA *d = pdlGetPCLData(mcb);
  const PCLTEXTOPTIONS *t = d ? d->pTextOptions : nullptr;
  if (!t || t->iKind != 1) return 1;
  const PCLMAP *map = deviceFonts ? t->pDeviceFontMap : t->pHPGLTextMap;
  if (!map) return 1;
  const LONG setting = pdlResolveValue(mcb, rec, static_cast<LONG>(deviceFonts ? t->refDeviceFonts
                                                                              : t->refHPGLText));
  return PclMapValue(map, setting, 0) == 1 ? 1 : 0;
}
}  // namespace

LONG pdlUseDeviceFonts(const MCB *mcb, const CDEVMODE *rec) { return TextOption(mcb, rec, true); }
LONG pdlUseHPGLText(const MCB *mcb, const CDEVMODE *rec) { return TextOption(mcb, rec, false); }

void pdlSetUseDeviceFonts(const MCB *mcb, CDEVMODE *rec, BOOL use) {
  const PCLDATA *d = pdlGetPCLData(mcb);
  const PCLTEXTOPTIONS *t = d ? d->pTextOptions : nullptr;
  BYTE *field = t ? pdlGetSettingAddress(mcb, rec, t->refDeviceFonts) : nullptr;
  if (!t || !t->pDeviceFontMap || !field) {
    rec->fUseDeviceFonts = use ? 1 : 0;
    return;
  }
  for (LONG i = 0; i < t->pDeviceFontMap[0]; ++i) {
    if ((PclMapValue(t->pDeviceFontMap, i, 0) == 1) == (use != FALSE)) {
      memcpy(field, &i, sizeof i);
      return;
    }
  }
}

LONG pdlIsFontDownloadJob(const CDEVMODE *rec) { return rec->fDownloadingFont; }

LONG pdlGetFontCount(const MCB *mcb) {
  const PCLFONTINFO *f = pdlGetFontInfo(mcb);
  return f ? f->cFonts : 0;
}
LONG pdlGetFirstFontId(const MCB *mcb) {
  const PCLFONTINFO *f = pdlGetFontInfo(mcb);
  return f ? f->wFirstId : 0;
}

LONG pdlGetPrinterMemory(const MCB *mcb, const CDEVMODE *rec) {
  const PCLDATA *d = pdlGetPCLData(mcb);
  const LONG setting = pdlStickyPart(mcb, rec)->iPrinterMemory;
  LONG mb = setting;
  if (d && d->pMemoryMap) mb = PclMapValue(d->pMemoryMap, setting, PclMapValue(d->pMemoryMap, 0, 0));
  LONG protectKb = 0;
  if (const RESTABLE *r = ResEntry(mcb, rec))
    protectKb = PclMapValue(static_cast<const PCLMAP *>(r->pMemoryUsage), rec->iPageProtection, 0);
  const long long bytes = (static_cast<long long>(mb) * 1024 - protectKb) * 1024;
  if (bytes <= 0) return 0;
  return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<LONG>(bytes);
}

void pdlGetPageGeometry(MCB *mcb, CDEVMODE *rec, ULONG xdpi, ULONG ydpi, PAGEGEOMETRY *out) {
  const MODELDATA *root = Root(mcb);
  const DMPAPER *papers = ModelDataTable<DMPAPER>(root, MDT_PAPERS);
  const LONG count = ModelDataValue(root, MDT_NUM_PAPERS);
  const bool landscape = rec->dm.dmOrientation == DMORIENT_LANDSCAPE;
  PAPERMETRICS m{};
  bool have = false;
  for (LONG i = 0; papers && i < count; ++i) {
    if (papers[i].dmPaperSize != rec->dm.dmPaperSize) continue;
    const PAPERMETRICS *pm = landscape ? papers[i].pLandscape : papers[i].pPortrait;
    if (pm) {
      m = *pm;
      have = true;
    }
    break;
  }
  if (!have && mcb->pfnGenericCallBack) {
    MODELGENERICREQUEST req{rec, reinterpret_cast<LONG_PTR>(&m), nullptr};
    have = mcb->pfnGenericCallBack(mcb, 0, GENERIC_USERPAPERMETRICS, &req) == 1;
  }
  if (!have && papers && count > 0 && papers[0].pPortrait) {
    // A paper neither the table nor the user papers know: the model's first paper, so the
    // device context still gets a page to draw on.
    m = landscape && papers[0].pLandscape ? *papers[0].pLandscape : *papers[0].pPortrait;
  }
  LONG width = m.iWidth, length = m.iLength, pw = m.iPrintableWidth, pl = m.iPrintableLength;
  LONG left = m.iLeftOffset, top = m.iTopOffset;
  if (rec->dm.dmPaperSize == DMPAPER_USER) {
    width = landscape ? rec->iPaperHeight : rec->iPaperWidth;
    length = landscape ? rec->iPaperWidth : rec->iPaperHeight;
    LONG right, bottom;
    if (m.iWidth == -1) {
      right = left;
      bottom = top;
    } else {
      right = m.iWidth - left - m.iPrintableWidth;
      bottom = m.iLength - top - m.iPrintableLength;
    }
    pw = width - left - right;
    pl = length - top - bottom;
  }
  auto clamp = [](LONG v) { return v < 0 ? 0 : v; };
  auto sx = [&](LONG v) { return static_cast<LONG>(static_cast<long long>(clamp(v)) * xdpi / 300); };
  auto sy = [&](LONG v) { return static_cast<LONG>(static_cast<long long>(clamp(v)) * ydpi / 300); };
  out->cxPage = sx(width);
  out->cyPage = sy(length);
  out->cxPrintable = sx(pw);
  out->cyPrintable = sy(pl);
  out->xOffset = sx(left);
  out->yOffset = sy(top);
  if (rec->fEdge2Edge) {
    out->cxPrintable = out->cxPage;
    out->cyPrintable = out->cyPage;
    out->xOffset = 0;
    out->yOffset = 0;
  }
}

LONG *pdlGetCartridges(const MCB *mcb, CDEVMODE *rec) { return &pdlStickyPart(mcb, rec)->iCartridge1; }

const HTRECORD *pdlGetHalftone(const MCB *mcb, const CDEVMODE *rec) {
  const RESTABLE *r = ResEntry(mcb, rec);
  const auto *dt = r ? static_cast<const DITHERTABLES *>(r->pDitherTables) : nullptr;
  if (!dt || !dt->apHalftone || dt->cTypes <= 0) return nullptr;
  const LONG type = (rec->iDitherType >= 0 && rec->iDitherType < dt->cTypes) ? rec->iDitherType : 0;
  return dt->apHalftone[type];
}

HTCELLRES pdlGetHalftoneCellRes(const MCB *mcb, const CDEVMODE *rec) {
  const RESTABLE *r = ResEntry(mcb, rec);
  if (r && r->pReserved) return *static_cast<const HTCELLRES *>(r->pReserved);
  ULONG x = 600, y = 600;
  pdlGetResolution(mcb, rec, &x, &y);
  HTCELLRES c{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x / 150),
              static_cast<LONG>(y / 150)};
  if (c.iXScale < 1) c.iXScale = 1;
  if (c.iYScale < 1) c.iYScale = 1;
  return c;
}

DWORD pdlGetGrayWeights(const MCB *mcb, const CDEVMODE *rec) {
  const PCLDATA *d = pdlGetPCLData(mcb);
  DWORD w = 0;
  if (d) {
    LONG v = pdlResolveValue(mcb, rec, d->iGrayWeights);
    if (d->pGrayWeightMap) v = PclMapValue(d->pGrayWeightMap, v, 0);
    w = static_cast<DWORD>(v);
  }
  const DWORD sum = (w & 0xFF) + ((w >> 8) & 0xFF) + ((w >> 16) & 0xFF);
  return (w != 0 && sum == 256) ? (w & 0xFFFFFF) : 0x1C974D;
}

namespace {
LONG ValueRecord(const MCB *mcb, const CDEVMODE *rec, const PCLVALUEREC *r) {
  if (!r) return 0;
  const LONG v = pdlResolveValue(mcb, rec, r->iValue);
  return r->pMap ? PclMapValue(r->pMap, v, 0) : v;
}
}  // namespace

LONG pdlGetPassthrough(const MCB *mcb, const CDEVMODE *rec) {
  const PCLDATA *d = pdlGetPCLData(mcb);
  return d ? ValueRecord(mcb, rec, d->pPassthrough) : 0;
}

LONG pdlGetBitmapFontHeader(const MCB *mcb, const CDEVMODE *rec) {
  const PCLDATA *d = pdlGetPCLData(mcb);
  return (d && ValueRecord(mcb, rec, d->pBitmapFontHeader) == 1) ? 1 : 0;
}

LONG pdlGetHTPatternSize(const MCB *mcb, const CDEVMODE *rec) {
  return static_cast<LONG>(pdlStickyPart(mcb, rec)->DevHTInfo.HTPatternSize);
}
