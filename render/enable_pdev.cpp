// Enabling and resetting a device context: the printer's MCB, the overlay rule that switches
// EMF spooling off, the choice of the output module and job mode for the job (the PCL core for
// a printer without job finishing and for a journal copy on its second pass, else the
// job-finishing core), and what a reset carries over of the overlay state.
#include <windows.h>
#include <winddi.h>

#include <cstring>

#include "driver.h"
#include "forward.h"
#include "hooks.h"
#include "modeldata.h"
#include "printerdata.h"

namespace render {

namespace {

constexpr DWORD DM_JOURNAL_FIELDS = 0x200000 | 0x400000;
const BYTE kMarkerFlags[4] = {'M', 'V', 'K', ' '};
const BYTE kMarkerFrequency[4] = {'D', 'S', 'P', 'L'};

DWORD DevmodeLength(const DEVMODEW *dm) {
  return static_cast<DWORD>(dm->dmSize) + dm->dmDriverExtra;
}

template <typename T>
T ReadField(const BYTE *field) {
  T v{};
  if (field) std::memcpy(&v, field, sizeof(v));
  return v;
}

template <typename T>
void WriteField(BYTE *field, T v) {
  if (field) std::memcpy(field, &v, sizeof(v));
}

// Whether an overlay this job creates or uses needs EMF spooling off.
bool OverlayNeedsDirectJob(MCB *mcb, DEVMODEW *devmode, HANDLE printer) {
  DWORD size = 0;
  if (BYTE *name = GetDataFromRegistry(printer, u"MacroCreateName", &size)) {
    // The named overlay file exists already: nothing is created by this job.
    bool exists = false;
    if (size >= sizeof(WCHAR)) {
      WCHAR *text = reinterpret_cast<WCHAR *>(name);
      text[size / sizeof(WCHAR) - 1] = 0;  // the value is terminated within its size
      if (HANDLE probe = EngLoadModule(text)) {
        EngFreeModule(probe);
        exists = true;
      }
    }
    GlobalFree(static_cast<HGLOBAL>(static_cast<void *>(name)));
    return !exists;
  }
  BYTE *bytes = reinterpret_cast<BYTE *>(devmode);
  const DWORD length = DevmodeLength(devmode);
  const LONG mode = ReadField<LONG>(SettingField(mcb, bytes, length, ITEM_iMacroMode, 4));
  const LONG id = ReadField<LONG>(SettingField(mcb, bytes, length, ITEM_iMacroID, 4));
  return mode == 1 || id != 0;
}

}  // namespace

bool HasJournalMarker(const DEVMODEW *devmode) {
  if (!devmode || DevmodeLength(devmode) < sizeof(DEVMODEW)) return false;
  if ((devmode->dmFields & DM_JOURNAL_FIELDS) == 0) return false;
  return std::memcmp(&devmode->dmDisplayFlags, kMarkerFlags, 4) == 0 &&
         std::memcmp(&devmode->dmDisplayFrequency, kMarkerFrequency, 4) == 0;
}

MODULECHOICE ChooseOutputModule(const MCB *mcb, const DEVMODEW *devmode) {
  const PFN *pcl = PclTable(mcb) ? PclTable(mcb)->apfn : nullptr;
  const PFN *jf = JobFinishTable(mcb);
  if (!jf || !jf[SLOT_ENABLEPDEV]) return {pcl, PDEV_JOB_ORDINARY, true};
  if (HasJournalMarker(devmode)) return {pcl, PDEV_JOB_JOURNALCOPY, true};
  return {jf, PDEV_JOB_RECORDING, false};
}

DEVMODEW *MacroEnablePDEV(MCB *mcb, DEVMODEW *devmode, HANDLE printer, HGLOBAL *copy) {
  *copy = nullptr;
  if (!mcb || !devmode || !ModelDataPointer(mcb->pModelData, MDT_MACRO_INFO)) return devmode;
  if (devmode->dmSize != CDM_PUBLIC_SIZE || DevmodeLength(devmode) != mcb->iOffsetPS)
    return devmode;
  if (!OverlayNeedsDirectJob(mcb, devmode, printer)) return devmode;
  // The caller's DEVMODE stays as it was given: the module gets a copy with the change.
  const DWORD length = DevmodeLength(devmode);
  HGLOBAL block = GlobalAlloc(GPTR, length);
  if (!block) return devmode;
  BYTE *bytes = static_cast<BYTE *>(static_cast<void *>(block));
  std::memcpy(bytes, devmode, length);
  if (BOOL *emf = ModelGetEMFEnabled(mcb, bytes, length)) WriteField<BOOL>(reinterpret_cast<BYTE *>(emf), FALSE);
  *copy = block;
  return reinterpret_cast<DEVMODEW *>(bytes);
}

BOOL MacroResetPDEV(PDEVHEAD *oldPdev, PDEVHEAD *newPdev) {
  newPdev->fMacroReviewed = oldPdev->fMacroReviewed;
  if (!oldPdev->fMacroReviewed) return TRUE;
  MCB *oldMcb = oldPdev->pMCB;
  MCB *newMcb = newPdev->pMCB;
  if (!oldMcb || !newMcb || !oldPdev->pSettings || !newPdev->pSettings) return TRUE;
  const DWORD oldSize = oldMcb->iFullSize, newSize = newMcb->iFullSize;
  const DWORD items[] = {ITEM_iMacroMode, ITEM_iMacroID, ITEM_fMacroQuery, ITEM_iMacroDest};
  for (DWORD item : items) {
    const BYTE *from = SettingField(oldMcb, oldPdev->pSettings, oldSize, item, 4);
    BYTE *to = SettingField(newMcb, newPdev->pSettings, newSize, item, 4);
    if (from && to) std::memcpy(to, from, 4);
  }
  constexpr DWORD kMacroUnits = sizeof(CDEVMODE::szMacro) / sizeof(WCHAR);
  const BYTE *from = SettingField(oldMcb, oldPdev->pSettings, oldSize, ITEM_szMacro,
                                  sizeof(CDEVMODE::szMacro));
  BYTE *to = SettingField(newMcb, newPdev->pSettings, newSize, ITEM_szMacro,
                          sizeof(CDEVMODE::szMacro));
  if (from && to) {
    WCHAR source[kMacroUnits], destination[kMacroUnits];
    std::memcpy(source, from, sizeof(source));
    source[kMacroUnits - 1] = 0;
    CopyStringW(destination, source, kMacroUnits);
    std::memcpy(to, destination, sizeof(destination));
  }
  return TRUE;
}

DHPDEV APIENTRY DrvEnablePDEV(DEVMODEW *pdm, LPWSTR pwszLogAddress, ULONG cPat,
                              HSURF *phsurfPatterns, ULONG cjCaps, ULONG *pdevcaps,
                              ULONG cjDevInfo, DEVINFO *pdi, HDEV hdev, LPWSTR pwszDeviceName,
                              HANDLE hDriver) {
  MCB *mcb = render::GetModelDataControlBlock(pwszDeviceName, pdm, hDriver);
  if (!mcb) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HGLOBAL copy = nullptr;
  DEVMODEW *devmode = MacroEnablePDEV(mcb, pdm, hDriver, &copy);
  const MODULECHOICE choice = ChooseOutputModule(mcb, devmode);
  auto enable = TableSlot<PFN_PDLENABLEPDEV>(choice.table, SLOT_ENABLEPDEV);
  DHPDEV dhpdev = enable ? enable(mcb, devmode, pwszLogAddress, cPat, phsurfPatterns, cjCaps,
                                  pdevcaps, cjDevInfo, pdi, hdev, pwszDeviceName, hDriver)
                         : nullptr;
  if (copy) GlobalFree(copy);
  if (!dhpdev) {
    if (!enable) SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  PDEVHEAD *p = PdevHead(dhpdev);
  if (choice.pclCore) {
    p->pFuncTable = PclTable(mcb);
    p->psoCurrent = nullptr;
    p->iJobMode = choice.jobMode;
    WriteField<LONG>(SettingField(mcb, p->pSettings, mcb->iFullSize, ITEM_iJobFinishType, 4),
                     choice.jobMode);
  } else if (!p->pFuncTable) {
    // A job the job-finishing core does not record is the PCL core's: every device context
    // leaves enabling with a table to forward through.
    p->pFuncTable = PclTable(mcb);
  }
  p->fMacroReviewed = 0;
  return dhpdev;
}

BOOL APIENTRY DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
  PDEVHEAD *p = Checked(PdevHead(dhpdevNew), Cancel::Check);
  if (!p) return FALSE;
  PDEVHEAD *old = PdevHead(dhpdevOld);
  if (!bValidatePDEV(old)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MCB *mcb = p->pMCB;
  const PFN *jf = JobFinishTable(mcb);
  PFN_DrvResetPDEV reset = TableSlot<PFN_DrvResetPDEV>(jf, SLOT_RESETPDEV);
  if (!reset) reset = TableSlot<PFN_DrvResetPDEV>(PclTable(mcb), SLOT_RESETPDEV);
  if (!reset) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if (!reset(dhpdevOld, dhpdevNew)) return FALSE;
  return MacroResetPDEV(old, p);
}

}  // namespace render
