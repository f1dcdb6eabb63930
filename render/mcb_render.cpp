// The graphics driver's model control blocks: the variant of the shared builder that binds
// the output modules (the PCL core always, the job-finishing core when the model has data for
// the device), leaves the dialog engine out and stores this side's callbacks (among them the
// generic callback of this side's user-paper store); the cache of one block per device index
// under csMCBList; the lookup by printer handle or DEVMODE. Blocks are kept for the life of
// the driver: output modules read them without a lock.
#include <windows.h>
#include <winddi.h>

#include <atomic>

#include "driver.h"
#include "modeldata.h"
#include "upm_render.h"

namespace render {

namespace {

MCB *aLPMCB[NUM_DEVICES];
CRITICAL_SECTION csMCBList;
std::atomic<LONG> g_built{0};

typedef const PFN *(*PFN_JFGETFUNCTABLE)();

const MODULES *ModuleEntry(const MODELDATA *root, int entry) {
  const MODULES *modules = ModelDataTable<MODULES>(root, MDT_MODULES);
  if (!modules || entry < 0 || entry >= ModelDataValue(root, MDT_NUM_MODULES)) return nullptr;
  return &modules[entry];
}

FARPROC Export(HMODULE module, const char *name) {
  return module ? GetProcAddress(module, name) : nullptr;
}

// The job-finishing description of a device: module 8's per-device data entry.
const void *JobFinishData(const MODULES *entry, int printerIndex) {
  if (!entry || !ModuleHasFile(*entry) || !entry->pModuleData) return nullptr;
  if (printerIndex < 0 || printerIndex >= NUM_DEVICES) return nullptr;
  return static_cast<const void *const *>(entry->pModuleData)[printerIndex];
}

bool LoadOutputModules(MCB *head) {
  const MODELDATA *root = head->pModelData;
  // The PCL core serves every job; without its table there is no block.
  const MODULES *pcl = ModuleEntry(root, MODULE_ENTRY_PCLCORE);
  if (!pcl || !ModuleHasFile(*pcl)) return false;
  HMODULE pclModule = LibLoadImage(pcl->pszFileName);
  FARPROC proc = Export(pclModule, "GetFuncTable");
  const MODULE_FUNCTION_TABLE *table =
      proc ? reinterpret_cast<PFN_GETFUNCTABLE>(reinterpret_cast<void (*)()>(proc))(pclModule)
           : nullptr;
  if (!table) {
    if (pclModule) FreeLibrary(pclModule);
    return false;
  }
  head->hOutputModules[0] = pclModule;
  head->pPCLFuncTable = table;
  head->lPCLEntry = table->lValue;

  // The job-finishing core only for a device the model describes job finishing for; a module
  // that is missing or answers no table leaves the job to the PCL core alone.
  const MODULES *jf = ModuleEntry(root, MODULE_ENTRY_JFCORE);
  const void *jfData = JobFinishData(jf, head->iPrinterIndex);
  if (jfData) {
    HMODULE jfModule = LibLoadImage(jf->pszFileName);
    FARPROC jfProc = Export(jfModule, "GetFuncTable");
    const PFN *jfTable =
        jfProc ? reinterpret_cast<PFN_JFGETFUNCTABLE>(reinterpret_cast<void (*)()>(jfProc))()
               : nullptr;
    if (jfTable) {
      head->hJFCore = jfModule;
      head->pJFFuncTable = jfTable;
      head->pJFData = jfData;
    } else if (jfModule) {
      FreeLibrary(jfModule);
    }
  }
  return true;
}

void FreeOutputModules(MCB *head) {
  if (head->hOutputModules[0]) FreeLibrary(head->hOutputModules[0]);
  if (head->hJFCore) FreeLibrary(head->hJFCore);
  head->hOutputModules[0] = nullptr;
  head->hJFCore = nullptr;
}

void StoreRenderFields(MCB *mcb) {
  mcb->hDialogs = nullptr;
  mcb->apfnUIConfig = nullptr;
  mcb->apfnDrvConfig = nullptr;
  mcb->pfnDriverCallBack = nullptr;
  mcb->pfnRegisterDataFile = nullptr;
  mcb->pfnRegisterIniFile = nullptr;
  mcb->iStartDocReview = 0;
  mcb->pfnWriteCallBack = ModelWriteCallBack;
  mcb->pfnOutputBitmap = ModelOutputBitmap;
  mcb->pfnJobFinishCallBack = ModelJobFinishCallBack;
  // User papers come from this side's own store, which only reads what the printer holds.
  mcb->pfnGenericCallBack = render::ModelGenericCallBack;
}

const MCBVARIANT kGraphicsDriver = {AddOnSide::GraphicsDriver, false, LoadOutputModules,
                                    FreeOutputModules, StoreRenderFields};

CRITICAL_SECTION &McbList() {
  // Initialised once however often the driver is enabled: a live lock is never set up again.
  static const bool ready = (InitializeCriticalSection(&csMCBList), true);
  (void)ready;
  return csMCBList;
}

}  // namespace

void InitMCBList() { McbList(); }

LONG RenderControlBlocksBuilt() { return g_built.load(); }

MCB *CreateModelControlBlock(int printerIndex) {
  MCB *mcb = CreateModelControlBlockVariant(printerIndex, kGraphicsDriver);
  if (mcb) g_built.fetch_add(1);
  return mcb;
}

MCB *GetModelDataControlBlock(const WCHAR *deviceName, const DEVMODEW *devmode, HANDLE printer) {
  (void)deviceName;
  const int index = printer ? ModelPrinterIndexOf(nullptr, nullptr, printer)
                            : ModelPrinterIndexOfDevmode(devmode);
  if (index < 0 || index >= NUM_DEVICES) return nullptr;
  CRITICAL_SECTION &cs = McbList();
  EnterCriticalSection(&cs);
  MCB *mcb = aLPMCB[index];
  if (!mcb) mcb = aLPMCB[index] = CreateModelControlBlock(index);
  LeaveCriticalSection(&cs);
  return mcb;
}

BYTE *SettingField(const MCB *mcb, void *record, DWORD recordSize, DWORD itemId, DWORD width) {
  if (!mcb || !record) return nullptr;
  const SETTINGREF ref = ModelGetOffsetUICB(itemId);
  return ResolveSettingRef(record, recordSize, ref, mcb->iOffsetPS, mcb->iOffsetSS, width);
}

BOOL *ModelGetEMFEnabled(MCB *mcb, void *record, DWORD recordSize) {
  return reinterpret_cast<BOOL *>(SettingField(mcb, record, recordSize, ITEM_fEMFEnabled,
                                               sizeof(BOOL)));
}

const MODULE_FUNCTION_TABLE *PclTable(const MCB *mcb) {
  return mcb ? static_cast<const MODULE_FUNCTION_TABLE *>(mcb->pPCLFuncTable) : nullptr;
}

const PFN *JobFinishTable(const MCB *mcb) {
  return mcb ? static_cast<const PFN *>(mcb->pJFFuncTable) : nullptr;
}

}  // namespace render
