// The driver's exported interface: DrvEnableDriver, which registers exactly the hooks the PCL
// core's table fills; DrvDisableDriver; DrvQueryDriverInfo, which reports a user-mode driver;
// and the 42-entry dispatch table from which the DRVFN list is built.
#include <windows.h>
#include <winddi.h>

#include <mutex>

#include "driver.h"
#include "hooks.h"
#include "modeldata.h"

namespace render {

namespace {

template <typename F>
constexpr PFN Hook(F f) {
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f));
}

DRVFN gadrvfn[NUM_FN_ENTRIES];
std::mutex g_enableLock;

}  // namespace

// Module slot, DDI index, hook. Entries 12 to 15 and 20 forward to slots that differ from
// their position (the module table keeps StartDoc before StartPage, and the escape before the
// brushes).
const FNENTRY entire_fn_table[NUM_FN_ENTRIES] = {
    {SLOT_ENABLEPDEV, INDEX_DrvEnablePDEV, Hook(DrvEnablePDEV)},
    {SLOT_RESETPDEV, INDEX_DrvResetPDEV, Hook(DrvResetPDEV)},
    {SLOT_COMPLETEPDEV, INDEX_DrvCompletePDEV, Hook(DrvCompletePDEV)},
    {SLOT_DISABLEPDEV, INDEX_DrvDisablePDEV, Hook(DrvDisablePDEV)},
    {SLOT_ENABLESURFACE, INDEX_DrvEnableSurface, Hook(DrvEnableSurface)},
    {SLOT_DISABLESURFACE, INDEX_DrvDisableSurface, Hook(DrvDisableSurface)},
    {SLOT_TEXTOUT, INDEX_DrvTextOut, Hook(DrvTextOut)},
    {SLOT_QUERYFONT, INDEX_DrvQueryFont, Hook(DrvQueryFont)},
    {SLOT_QUERYFONTTREE, INDEX_DrvQueryFontTree, Hook(DrvQueryFontTree)},
    {SLOT_QUERYFONTDATA, INDEX_DrvQueryFontData, Hook(DrvQueryFontData)},
    {SLOT_GETGLYPHMODE, INDEX_DrvGetGlyphMode, Hook(DrvGetGlyphMode)},
    {SLOT_QUERYADVANCEWIDTHS, INDEX_DrvQueryAdvanceWidths, Hook(DrvQueryAdvanceWidths)},
    {SLOT_STARTPAGE, INDEX_DrvStartPage, Hook(DrvStartPage)},
    {SLOT_STARTDOC, INDEX_DrvStartDoc, Hook(DrvStartDoc)},
    {SLOT_ENDDOC, INDEX_DrvEndDoc, Hook(DrvEndDoc)},
    {SLOT_SENDPAGE, INDEX_DrvSendPage, Hook(DrvSendPage)},
    {SLOT_STARTBANDING, INDEX_DrvStartBanding, Hook(DrvStartBanding)},
    {SLOT_NEXTBAND, INDEX_DrvNextBand, Hook(DrvNextBand)},
    {SLOT_REALIZEBRUSH, INDEX_DrvRealizeBrush, Hook(DrvRealizeBrush)},
    {SLOT_DITHERCOLOR, INDEX_DrvDitherColor, Hook(DrvDitherColor)},
    {SLOT_ESCAPE, INDEX_DrvEscape, Hook(DrvEscape)},
    {SLOT_DRAWESCAPE, INDEX_DrvDrawEscape, Hook(DrvDrawEscape)},
    {SLOT_BITBLT, INDEX_DrvBitBlt, Hook(DrvBitBlt)},
    {SLOT_STRETCHBLT, INDEX_DrvStretchBlt, Hook(DrvStretchBlt)},
    {SLOT_COPYBITS, INDEX_DrvCopyBits, Hook(DrvCopyBits)},
    {SLOT_PAINT, INDEX_DrvPaint, Hook(DrvPaint)},
    {SLOT_STROKEPATH, INDEX_DrvStrokePath, Hook(DrvStrokePath)},
    {SLOT_FILLPATH, INDEX_DrvFillPath, Hook(DrvFillPath)},
    {SLOT_STROKEANDFILLPATH, INDEX_DrvStrokeAndFillPath, Hook(DrvStrokeAndFillPath)},
    {SLOT_FONTMANAGEMENT, INDEX_DrvFontManagement, Hook(DrvFontManagement)},
    {SLOT_QUERYSPOOLTYPE, INDEX_DrvQuerySpoolType, Hook(DrvQuerySpoolType)},
    {SLOT_ALPHABLEND, INDEX_DrvAlphaBlend, Hook(DrvAlphaBlend)},
    {SLOT_DISABLEDRIVER, INDEX_DrvDisableDriver, Hook(DrvDisableDriver)},
    {SLOT_GRADIENTFILL, INDEX_DrvGradientFill, Hook(DrvGradientFill)},
    {SLOT_ICMCHECKBITMAPBITS, INDEX_DrvIcmCheckBitmapBits, Hook(DrvIcmCheckBitmapBits)},
    {SLOT_ICMCREATECOLORTRANSFORM, INDEX_DrvIcmCreateColorTransform,
     Hook(DrvIcmCreateColorTransform)},
    {SLOT_ICMDELETECOLORTRANSFORM, INDEX_DrvIcmDeleteColorTransform,
     Hook(DrvIcmDeleteColorTransform)},
    {SLOT_PLGBLT, INDEX_DrvPlgBlt, Hook(DrvPlgBlt)},
    {SLOT_QUERYDEVICESUPPORT, INDEX_DrvQueryDeviceSupport, Hook(DrvQueryDeviceSupport)},
    {SLOT_QUERYPERBANDINFO, INDEX_DrvQueryPerBandInfo, Hook(DrvQueryPerBandInfo)},
    {SLOT_STRETCHBLTROP, INDEX_DrvStretchBltROP, Hook(DrvStretchBltROP)},
    {SLOT_TRANSPARENTBLT, INDEX_DrvTransparentBlt, Hook(DrvTransparentBlt)},
};

ULONG CreateDispatchTable(const MODULE_FUNCTION_TABLE *table, DRVFN *out) {
  if (!table || !out) return 0;
  ULONG count = 0;
  for (const FNENTRY &e : entire_fn_table) {
    if (e.iSlot < 0 || e.iSlot >= SLOT_VALUE || !table->apfn[e.iSlot]) continue;
    out[count].iFunc = e.iFunc;
    out[count].pfn = e.pfn;
    ++count;
  }
  return count;
}

namespace {

// The PCL core's table, bound for the moment of enabling: the module as code (for its export)
// and as the engine maps it (the handle its GetFuncTable is given). Both are released again;
// the MCBs load the module for themselves.
ULONG BuildDriverFunctions() {
  const MODELDATA *root = ModelRoot(0);
  const MODULES *modules = ModelDataTable<MODULES>(root, MDT_MODULES);
  if (!modules || ModelDataValue(root, MDT_NUM_MODULES) <= MODULE_ENTRY_PCLCORE ||
      !ModuleHasFile(modules[MODULE_ENTRY_PCLCORE])) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  const WCHAR *name = modules[MODULE_ENTRY_PCLCORE].pszFileName;
  HMODULE code = LibLoadImage(name);
  if (!code) return 0;
  HANDLE mapped = LibLoadModule(name);
  ULONG count = 0;
  if (!mapped) {
    FreeLibrary(code);
    return 0;
  }
  FARPROC proc = GetProcAddress(code, "GetFuncTable");
  if (!proc) {
    SetLastError(ERROR_PROC_NOT_FOUND);
  } else {
    auto getTable = reinterpret_cast<PFN_GETFUNCTABLE>(reinterpret_cast<void (*)()>(proc));
    const MODULE_FUNCTION_TABLE *table = getTable(mapped);
    if (!table)
      SetLastError(ERROR_INVALID_FUNCTION);
    else
      count = CreateDispatchTable(table, gadrvfn);
    if (table && count == 0) SetLastError(ERROR_INVALID_FUNCTION);
  }
  FreeLibrary(code);
  EngFreeModule(mapped);
  return count;
}

}  // namespace

}  // namespace render

extern "C" {

__declspec(dllexport) BOOL APIENTRY DrvEnableDriver(ULONG iEngineVersion, ULONG cj,
                                                    DRVENABLEDATA *pded) {
  if (iEngineVersion < DDI_DRIVER_VERSION_NT4) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  // The record is filled whole: its three fields take sizeof bytes on this platform.
  if (cj < sizeof(DRVENABLEDATA) || !pded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(render::g_enableLock);
  gulEngineVersion = iEngineVersion;
  const ULONG count = render::BuildDriverFunctions();
  if (count == 0) return FALSE;
  render::InitMCBList();
  pded->iDriverVersion = DDI_DRIVER_VERSION_NT4;
  pded->c = count;
  pded->pdrvfn = render::gadrvfn;
  return TRUE;
}

__declspec(dllexport) VOID APIENTRY DrvDisableDriver(void) {}

__declspec(dllexport) BOOL APIENTRY DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf,
                                                       PDWORD pcbNeeded) {
  if (dwMode != DRVQUERY_USERMODE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pcbNeeded) *pcbNeeded = sizeof(DWORD);
  if (!pBuffer || cbBuf < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *static_cast<DWORD *>(pBuffer) = 1;
  return TRUE;
}

}  // extern "C"
