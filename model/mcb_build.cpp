// Building the printer interface DLL's model control block for one printer index: header,
// module handles (dialog engine, language and font-resource modules, add-ons), the layout of
// the add-on blocks in the settings record, the default record and the model callbacks. Other
// DLLs carrying the library build their variant through the same steps (MCBVARIANT).
//
// The dialog engine is optional here: without it (or without its "GetUIFuncTable") the block
// is built without a user-interface table, so DEVMODE and capability calls keep working and
// only the property sheets fail later.
#include <windows.h>

#include <atomic>
#include <cstring>

#include "default_dm.h"
#include "devmode_map.h"
#include "mcb.h"
#include "papers.h"
#include "printerdata.h"
#include "uiconfig.h"

const WCHAR wszModuleName[] = u"VARKO5K.DLL";

namespace {

std::atomic<LONG> g_built{0};
std::atomic<void *const *> g_driverConfig{nullptr};

// The model's callbacks of this DLL, in the order of the header. Callbacks that belong to
// modules built later (control events, job finishing) stay empty; callers test before calling.
struct MODELCALLBACKS {
  PFN_GETMODELDATATABLE getModelDataTable;
  PFN_MODELMERGEENVIRONMENT mergeEnvironment;
  PFN_MODELRECORDCALLBACK dmToUicb;
  PFN_MODELRECORDCALLBACK uicbToDm;
  PFN_MODELGETOFFSETUICB getOffsetUicb;
  PFN_MODELDRIVERCALLBACK driverCallBack;
  PFN_MODELADDPROPERTYPAGE addPropertyPage;
  PFN_MODELAPPLYPROPERTYPAGE applyPropertyPage;
  PFN_MODELSYNC syncOrientation, syncPaperSize, syncPaperSource, syncCopies, syncDuplex;
  PFN_MODELJOBFINISHCALLBACK jobFinishCallBack;
  PFN_MODELGENERICCALLBACK genericCallBack;
  PFN_SAVEPRINTERDATA savePrinterData;
  PFN_GETPRINTERDATA getPrinterData;
  PFN_REGISTERPRINTERDATAFILE registerDataFile;
  PFN_REGISTERPRINTERINIFILE registerIniFile;
};

const MODELCALLBACKS kCallbacks = {
    GetModelDataTable,
    ModelMergeEnvironment,
    ModelDMtoUICB,
    ModelUICBtoDM,
    ModelGetOffsetUICB,
    nullptr,  // MiniLibDriverCallBack: the model's control events
    ModelAddPropertyPage,
    ModelApplyPropertyPage,
    ModelSyncOrientation, ModelSyncPaperSize, ModelSyncPaperSource, ModelSyncCopies, ModelSyncDuplex,
    nullptr,  // ModelJobFinishCallBack
    ModelGenericCallBack,
    SavePrinterDataToRegistry,
    GetPrinterDataFromRegistry,
    RegisterPrinterDataFile,
    RegisterPrinterIniFile,
};

const MODULES *ModuleEntry(const MODELDATA *root, int entry) {
  const MODULES *modules = ModelDataTable<MODULES>(root, MDT_MODULES);
  if (!modules || entry < 0 || entry >= ModelDataValue(root, MDT_NUM_MODULES)) return nullptr;
  return &modules[entry];
}

HMODULE LoadModuleEntry(const MODELDATA *root, int entry) {
  const MODULES *m = ModuleEntry(root, entry);
  if (!m || !ModuleHasFile(*m)) return nullptr;
  return LibLoadImage(m->pszFileName);
}

void FreeIf(HMODULE m) {
  if (m) FreeLibrary(m);
}

}  // namespace

void ModelSetDriverConfigTable(void *const *table) { g_driverConfig.store(table); }

LONG PatchVARKO5CDispatchTable(MCB *mcb) {
  if (!mcb || !mcb->apfnUIConfig || !mcb->apfnDrvConfig) return 0;
  void **engine = mcb->apfnUIConfig;
  for (int i = 0; i < UIFUNCTABLE_DRIVER_ENTRIES; ++i) {
    void *const mine = mcb->apfnDrvConfig[i];
    if (__atomic_load_n(&engine[i], __ATOMIC_ACQUIRE) != mine)
      __atomic_store_n(&engine[i], mine, __ATOMIC_RELEASE);
  }
  return 1;
}
namespace {
std::atomic<PFN_MODELJOBFINISHCALLBACK> g_jobFinishCallBack{nullptr};
}  // namespace

void ModelSetJobFinishCallBack(PFN_MODELJOBFINISHCALLBACK callback) { g_jobFinishCallBack.store(callback); }

LONG ModelControlBlocksBuilt() { return g_built.load(); }

LONG ModelAddPropertyPage(MCB *, void *, CDEVMODE *) { return 1; }
LONG ModelApplyPropertyPage(MCB *, void *, CDEVMODE *) { return 0; }

MCB *CreateModelControlBlock(int printerIndex) {
  const MCBVARIANT printerInterface = {AddOnSide::PrinterInterface, true, nullptr, nullptr,
                                       nullptr};
  return CreateModelControlBlockVariant(printerIndex, printerInterface);
}

MCB *CreateModelControlBlockVariant(int printerIndex, const MCBVARIANT &variant) {
  if (printerIndex < 0 || printerIndex >= NUM_DEVICES) return nullptr;
  const DEVICEENTRY *device = &DeviceNameTable[printerIndex];
  const MODELDATA *root = device->pModelData;
  if (!root) return nullptr;

  // 1. a temporary header with its add-on entries
  const int numAddOns = GetNumAddOns(root);
  if (numAddOns < 0 || numAddOns > 64) return nullptr;
  const size_t headSize = sizeof(MCB) + static_cast<size_t>(numAddOns) * sizeof(ADDONENTRY);
  HGLOBAL tempBlock = GlobalAlloc(GPTR, headSize);
  if (!tempBlock) return nullptr;
  MCB *head = static_cast<MCB *>(static_cast<void *>(tempBlock));
  ADDONENTRY *entries = McbAddOns(head);

  // 2. what the model says
  head->dwTag = MCB_TAG;
  head->dwHeaderSize = sizeof(MCB);
  head->iPrinterIndex = printerIndex;
  head->iPrinterClass = ModelDataValue(root, MDT_PRINTER_CLASS);
  head->pModelData = root;
  head->pDevice = device;
  DWORD offsetPS = static_cast<DWORD>(ModelDataValue(root, MDT_OFFSET_PS));
  DWORD offsetSS = static_cast<DWORD>(ModelDataValue(root, MDT_OFFSET_SS));
  DWORD fullSize = static_cast<DWORD>(ModelDataValue(root, MDT_FULL_SIZE));
  head->iNumAddOns = numAddOns;
  head->pszDriverFile = wszModuleName;
  head->iStartDocReview = ModelDataValue(root, MDT_STARTDOC_REVIEW);

  // 3. the dialog engine and its table (its entries are replaced by this DLL's own functions
  // when the driver-configuration layer binds it)
  if (variant.bindDialogs) head->hDialogs = LoadModuleEntry(root, MODULE_ENTRY_DIALOGS);
  if (head->hDialogs) {
    FARPROC proc = GetProcAddress(head->hDialogs, "GetUIFuncTable");
    if (proc) head->apfnUIConfig = reinterpret_cast<void **>(reinterpret_cast<PFN_GetUIFuncTable>(reinterpret_cast<void (*)()>(proc))());
  }

  // 4. the Windows version word
  head->iWinVersion = ModelWindowsVersionWord();

  // 5. language and font-resource modules, this DLL, the driver-configuration table
  head->hLanguage = LoadModuleEntry(root, MODULE_ENTRY_LANGUAGE);
  head->hFontRes = LoadModuleEntry(root, MODULE_ENTRY_FONTRES);
  head->hSelf = ModelDriverModule();
  head->apfnDrvConfig = g_driverConfig.load();
  PatchVARKO5CDispatchTable(head);
  if (variant.loadModules && !variant.loadModules(head)) {
    FreeIf(head->hDialogs);
    FreeIf(head->hLanguage);
    FreeIf(head->hFontRes);
    GlobalFree(tempBlock);
    return nullptr;
  }

  // 6. add-on slots: this DLL loads its own side's member of each pair
  for (int slot = 0; slot < numAddOns; ++slot) {
    ADDONENTRY &e = entries[slot];
    const int entry = AddOnModuleEntry(root, slot, variant.side);
    if (variant.side == AddOnSide::GraphicsDriver && entry == MODULE_ENTRY_UI_ADDON) continue;
    e.dwTag = ADDONENTRY_TAG;
    e.dwSize = sizeof(ADDONENTRY);
    const MODULES *m = ModuleEntry(root, entry);
    if (!m) continue;
    e.iDescriptionId = m->iDescriptionId;
    e.pDependency = m->pDependency;
    e.hModule = LoadModuleEntry(root, entry);
    e.pTable = LoadAddOnTable(e.hModule);
  }
  if (!LayoutAddOnBlocks(entries, numAddOns, &offsetPS, &offsetSS, &fullSize)) {
    // Blocks that would push the record past what a reference can address get no space.
    for (int slot = 0; slot < numAddOns; ++slot) entries[slot].pTable = nullptr;
    offsetPS = static_cast<DWORD>(ModelDataValue(root, MDT_OFFSET_PS));
    offsetSS = static_cast<DWORD>(ModelDataValue(root, MDT_OFFSET_SS));
    fullSize = static_cast<DWORD>(ModelDataValue(root, MDT_FULL_SIZE));
  }
  head->iOffsetPS = offsetPS;
  head->iOffsetSS = offsetSS;
  head->iFullSize = fullSize;

  // 7. the final block: header, entries, default record
  HGLOBAL block = GlobalAlloc(GPTR, headSize + fullSize);
  bool ok = block != nullptr;
  MCB *mcb = nullptr;
  if (ok) {
    mcb = static_cast<MCB *>(static_cast<void *>(block));
    std::memcpy(static_cast<void *>(mcb), head, headSize);
    mcb->pDefaultDM = reinterpret_cast<CDEVMODE *>(reinterpret_cast<BYTE *>(mcb) + headSize);
    DEFAULTDM_LAYOUT layout = {root,     device,           printerIndex, offsetPS,  offsetSS,
                               fullSize, mcb->iWinVersion, McbAddOns(mcb), numAddOns};
    ok = CreateDefaultDM(reinterpret_cast<BYTE *>(mcb->pDefaultDM), fullSize, layout);
  }
  if (!ok) {
    // Nothing half-built is kept: the modules go with the block.
    FreeIf(head->hDialogs);
    FreeIf(head->hLanguage);
    FreeIf(head->hFontRes);
    for (int slot = 0; slot < numAddOns; ++slot) FreeIf(entries[slot].hModule);
    if (variant.freeModules) variant.freeModules(head);
    if (block) GlobalFree(block);
    GlobalFree(tempBlock);
    return nullptr;
  }

  // 8. callbacks, then the default record's DEVMODE fields mapped into its settings
  mcb->pfnGetModelDataTable = kCallbacks.getModelDataTable;
  mcb->pfnMergeEnvironment = kCallbacks.mergeEnvironment;
  mcb->pfnDMtoUICB = kCallbacks.dmToUicb;
  mcb->pfnUICBtoDM = kCallbacks.uicbToDm;
  mcb->pfnGetOffsetUICB = kCallbacks.getOffsetUicb;
  mcb->pfnDriverCallBack = kCallbacks.driverCallBack;
  mcb->pfnAddPropertyPage = kCallbacks.addPropertyPage;
  mcb->pfnApplyPropertyPage = kCallbacks.applyPropertyPage;
  mcb->pfnSyncOrientation = kCallbacks.syncOrientation;
  mcb->pfnSyncPaperSize = kCallbacks.syncPaperSize;
  mcb->pfnSyncPaperSource = kCallbacks.syncPaperSource;
  mcb->pfnSyncCopies = kCallbacks.syncCopies;
  mcb->pfnSyncDuplex = kCallbacks.syncDuplex;
  mcb->pfnJobFinishCallBack =
      g_jobFinishCallBack.load() ? g_jobFinishCallBack.load() : kCallbacks.jobFinishCallBack;
  mcb->pfnGenericCallBack = kCallbacks.genericCallBack;
  mcb->pfnSavePrinterData = kCallbacks.savePrinterData;
  mcb->pfnGetPrinterData = kCallbacks.getPrinterData;
  mcb->pfnRegisterDataFile = kCallbacks.registerDataFile;
  mcb->pfnRegisterIniFile = kCallbacks.registerIniFile;
  if (variant.finish) variant.finish(mcb);
  if (mcb->pfnDMtoUICB) mcb->pfnDMtoUICB(mcb, mcb->pDefaultDM);
  GlobalFree(tempBlock);
  g_built.fetch_add(1);
  return mcb;
}
