// Enabling, resetting and disabling a device context of the job-finishing core: the PCL core
// builds every device context; a job whose settings need the journal gets the recording state
// on top of it (merged table, silenced output, rewritten capabilities), any other stays the
// PCL core's own. A reset in the middle of a recorded job hands the journal to the new device
// context; one between jobs carries the job strings over.
#include <cstring>

#include "recorder.h"
#include "winspool.h"

namespace {

// The printer's name as the spooler knows it, or the DEVMODE's device name.
void SetPrinterName(PDEV *pdev, HANDLE printer) {
  DWORD needed = 0;
  bool done = false;
  if (printer && !GetPrinterW(printer, 2, nullptr, 0, &needed) && needed >= sizeof(PRINTER_INFO_2W)) {
    if (BYTE *buffer = static_cast<BYTE *>(jfAlloc(needed))) {
      DWORD got = 0;
      if (GetPrinterW(printer, 2, buffer, needed, &got)) {
        const WCHAR *name = reinterpret_cast<PRINTER_INFO_2W *>(buffer)->pPrinterName;
        if (name) {
          size_t units = 0;
          while (name[units] && units < JF_MAX_JOB_STRING / 2) ++units;
          done = jfSetJobString(pdev, ESC_SETPRINTERNAME, static_cast<ULONG>(units * 2), name) != 0 || units == 0;
        }
      }
      jfFree(buffer);
    }
  }
  if (done) return;
  const WCHAR *device = pdev->head.pSettings->dm.dmDeviceName;
  size_t units = 0;
  while (units < CCHDEVICENAME && device[units]) ++units;
  jfSetJobString(pdev, ESC_SETPRINTERNAME, static_cast<ULONG>(units * 2), device);
}

void WriteResetCounters(PDEV *pdev, JFSTATE *s) {
  jfSetUICBValue(pdev, ITEM_iInstructionPageNumber, s->iInstructionPage);
  jfSetUICBValue(pdev, ITEM_iJobPageNumber, s->iJobPage);
  jfSetUICBValue(pdev, ITEM_iPhysicalPageNumber, s->iPhysicalPage);
  jfSetUICBValue(pdev, ITEM_iTotalPhysicalPages, 0);
  jfSetUICBValue(pdev, ITEM_iTotalJobPages, 0);
  jfSetUICBValue(pdev, ITEM_iRepeatNumber, 1);
  jfSetUICBValue(pdev, ITEM_iCopyNumber, 1);
  jfSetUICBValue(pdev, ITEM_iInsertedBlankPage, 0);
}

// Whether the new settings may continue a job recorded with the old ones: equal where the
// layout depends on them, or accepted by the model (request 6).
bool MayContinue(PDEV *newPdev, const JFSETTINGS &oldBlock, const JFSETTINGS &newBlock) {
  if (jfSettingsCompatible(oldBlock, newBlock)) return true;
  MCB *mcb = newPdev->head.pMCB;
  if (!mcb || !mcb->pfnJobFinishCallBack) return true;
  DWORD answer = 0;
  const LONG r = jfAskModel(mcb, newPdev, newPdev->head.pSettings, 6, &answer, sizeof(answer));
  // A callback that does not handle the request lets the reset go on.
  return r == 0 || r == 1;
}

}  // namespace

extern "C" DHPDEV jfEnablePDEV(MCB *mcb, DEVMODEW *pdm, LPWSTR pwszLogAddress, ULONG cPat,
                               HSURF *phsurfPatterns, ULONG cjCaps, ULONG *pdevcaps, ULONG cjDevInfo,
                               DEVINFO *pdi, HDEV hdev, LPWSTR pwszDeviceName, HANDLE hDriver) {
  const MODULE_FUNCTION_TABLE *pcl = PclTableOf(mcb);
  auto enable = ModuleSlot<PFN_PDLENABLEPDEV>(pcl, SLOT_ENABLEPDEV);
  if (!enable) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  DHPDEV dhpdev = enable(mcb, pdm, pwszLogAddress, cPat, phsurfPatterns, cjCaps, pdevcaps, cjDevInfo, pdi, hdev,
                         pwszDeviceName, hDriver);
  PDEV *pdev = JfPdevOf(dhpdev);
  if (!pdev) return dhpdev;
  JFSETTINGS block;
  LONG value = 0;
  if (!jfBuildSettings(mcb, pdev->head.pSettings, &block, &value, pdev)) {
    // An ordinary job: the PCL core's device context as it is.
    pdev->head.pFuncTable = pcl;
    pdev->head.iJobMode = PDEV_JOB_ORDINARY;
    jfSetUICBValue(pdev, ITEM_iJobFinishType, PDEV_JOB_ORDINARY);
    return dhpdev;
  }
  auto *s = static_cast<JFSTATE *>(jfAlloc(sizeof(JFSTATE)));
  if (!s) {
    if (auto disable = ModuleSlot<PFN_DrvDisablePDEV>(pcl, SLOT_DISABLEPDEV)) disable(dhpdev);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  jfBuildMergedTable(&s->table, pcl);
  pdev->pJFState = s;
  pdev->head.pFuncTable = &s->table;
  SetPrinterName(pdev, hDriver);
  jfRewriteCaps(cjCaps, pdevcaps, cjDevInfo, pdi);
  s->hdev = hdev;
  s->settings = s->built = block;
  s->lValue = value;
  s->cPagesAtInstruction = -1;
  s->iPhysicalPage = s->iJobPage = 1;  // as after a reset of the job counters
  pdev->head.iJobMode = PDEV_JOB_RECORDING;
  pdev->pfnWriteDev = jfWriteDev;
  jfSetUICBValue(pdev, ITEM_iJobFinishType, PDEV_JOB_RECORDING);
  const bool mono = pdi && cjDevInfo >= offsetof(DEVINFO, iDitherFormat) + sizeof(ULONG) &&
                    pdi->iDitherFormat == BMF_1BPP;
  s->iSurfaceFormat = mono ? 1 : 5;
  s->fMonochrome = mono ? 1 : 0;
  s->adwMonoPalette[0] = 0;
  s->adwMonoPalette[1] = 0xFFFFFF;
  return dhpdev;
}

extern "C" BOOL APIENTRY jfResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
  PDEV *oldPdev = JfPdevOf(dhpdevOld);
  PDEV *newPdev = JfPdevOf(dhpdevNew);
  if (!oldPdev || !newPdev || oldPdev->head.iJobMode != newPdev->head.iJobMode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  JFSTATE *oldState = JfState(oldPdev);
  JFSTATE *newState = JfState(newPdev);
  const bool underWay = oldState && newState && (oldState->dwFlags & JFST_HEADER_WRITTEN);
  if (underWay && !MayContinue(newPdev, oldState->settings, newState->built)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto reset = ModuleSlot<PFN_DrvResetPDEV>(PclTableOf(newPdev->head.pMCB), SLOT_RESETPDEV);
  if (!reset || !reset(dhpdevOld, dhpdevNew)) return FALSE;
  if (!newState) return TRUE;
  if (!oldState || !underWay) {
    if (oldState) {
      // Names set on the old device context stay with the job.
      for (int i = 0; i < JFSTR_COUNT; ++i) std::swap(oldState->strings[i], newState->strings[i]);
      std::swap(oldState->cResidentFonts, newState->cResidentFonts);
      std::swap(oldState->pResidentFonts, newState->pResidentFonts);
      std::swap(oldState->fJournalNameSet, newState->fJournalNameSet);
    }
    return TRUE;
  }
  // The journal goes on in the new device context: it takes the old state (keeping its own
  // surface, engine device and surface format), and the old one the new state.
  std::swap(oldState->hsurf, newState->hsurf);
  std::swap(oldState->hdev, newState->hdev);
  std::swap(oldState->iSurfaceFormat, newState->iSurfaceFormat);
  std::swap(oldState->fMonochrome, newState->fMonochrome);
  std::swap(oldState->adwMonoPalette, newState->adwMonoPalette);
  newPdev->pJFState = oldState;
  oldPdev->pJFState = newState;
  newPdev->head.pFuncTable = &oldState->table;
  oldPdev->head.pFuncTable = &newState->table;
  JFSTATE *s = oldState;
  const CDEVMODE *rec = newPdev->head.pSettings;
  const DWORD length = static_cast<DWORD>(rec->dm.dmSize) + rec->dm.dmDriverExtra;
  if (length > newPdev->cbSettings || length > 0xFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  BYTE *copy = static_cast<BYTE *>(jfAlloc(length));
  if (!copy) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::memcpy(copy, rec, length);
  jfFree(s->pPendingDevmode);
  s->pPendingDevmode = copy;
  s->cbPendingDevmode = length;
  WriteResetCounters(newPdev, s);
  return TRUE;
}

extern "C" VOID APIENTRY jfDisablePDEV(DHPDEV dhpdev) {
  PDEV *pdev = JfPdevOf(dhpdev);
  if (!pdev) return;
  MCB *mcb = pdev->head.pMCB;
  if (JFSTATE *s = JfState(pdev)) {
    jfFreeJobStrings(s);
    jfFree(s->pResidentFonts);
    jfFree(s->pEmbedded);
    jfFree(s->pSubstQuery);
    jfFree(s->pScratch);
    jfFree(s->pBuffer);
    jfFreeObjectTables(s);
    jfFreePageNodes(pdev, mcb);
    jfFreeJobBuffers(s);
    jfFreeDeferredEscapes(s);
    if (s->hsurf) EngDeleteSurface(s->hsurf);
    jfFree(s);
    pdev->pJFState = nullptr;
  }
  // The PCL core frees the device context itself.
  pdev->head.pFuncTable = PclTableOf(mcb);
  if (auto disable = ModuleSlot<PFN_DrvDisablePDEV>(PclTableOf(mcb), SLOT_DISABLEPDEV)) disable(dhpdev);
}
