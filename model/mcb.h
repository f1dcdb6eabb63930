// The model control block (MCB): the one in-memory hub through which model-independent code
// reaches a printer model. One block per printer index and per DLL that carries the model
// library: the header below, then one ADDONENTRY per add-on slot, then the default settings
// record. The graphics driver's variant, the PCL core and the job-finishing core read the same
// layout, so this header is the contract between them; the header keeps the field order of the
// model's description and lets its size follow the platform (dwHeaderSize holds sizeof(MCB)).
//
// Also here: the cache of blocks under csMCBList, identification of the printer by printer
// handle, printer name or DEVMODE, and LibLoadImage, which loads the package's modules only
// from the folder of the DLL that carries this code.
#pragma once

#include <windows.h>

#include "addon.h"
#include "cdevmode.h"
#include "itemids.h"
#include "modeldata.h"

struct MCB;

constexpr DWORD MCB_TAG = 105;

// ---- model callbacks kept in the header --------------------------------------------------------
// Evaluator of dependency programs (driver-configuration slot 1, the override of field 48 and
// the PCL core's module slot 29 all have this shape).
typedef LONG (*PFN_EVALUATEDEPENDENCIES)(MCB *mcb, const DEPENDENCY *program, CDEVMODE *first,
                                         CDEVMODE *second, LONG argument);
// Model query callback: answers a request ((kind << 16) + SETTINGREF) about a setting's items.
typedef LONG_PTR (*PFN_MODELQUERY)(MCB *mcb, CDEVMODE *record, DWORD request);
// DEVMODE and settings mapping of the model.
typedef BOOL (*PFN_MODELMERGEENVIRONMENT)(MCB *mcb, CDEVMODE *record, const DEVMODEW *incoming);
typedef BOOL (*PFN_MODELRECORDCALLBACK)(MCB *mcb, CDEVMODE *record);
typedef LONG (*PFN_MODELSYNC)(MCB *mcb, CDEVMODE *record);
typedef LONG (*PFN_MODELDEFAULTSETTINGS)(MCB *mcb, CDEVMODE *record);
// Control events of the user interface (driver callback) and the property-page hooks.
typedef LONG_PTR (*PFN_MODELDRIVERCALLBACK)(void *message);
typedef LONG (*PFN_MODELADDPROPERTYPAGE)(MCB *mcb, void *uiData, CDEVMODE *record);
typedef LONG (*PFN_MODELAPPLYPROPERTYPAGE)(MCB *mcb, void *uiData, CDEVMODE *record);
// Render side only: the command scripts' write callback and the output-bitmap callback.
// The write callback gets the MCB, the device context, the settings record the script runs
// against, the node's two values and the page count.
typedef LONG (*PFN_MODELWRITECALLBACK)(MCB *mcb, void *pdev, CDEVMODE *record, LONG a, LONG b, LONG pages);
typedef LONG (*PFN_MODELOUTPUTBITMAP)(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG,
                                      LONG, LONG);
// Job-finishing callback: (MCB, device context or PDEV, settings, size, request, record). The
// fourth argument is the size in bytes of the record the caller built for the request: the
// callback reads and writes no byte past it, and answers 0 when the record is too small.
typedef LONG (*PFN_MODELJOBFINISHCALLBACK)(MCB *mcb, void *context, CDEVMODE *record,
                                           LONG reserved, LONG request, void *data);
// Generic callback of the model (user-paper metrics and the like).
typedef LONG (*PFN_MODELGENERICCALLBACK)(MCB *mcb, LONG requestType, LONG request, void *data);
// Printer-data readers and writers.
typedef BOOL (*PFN_SAVEPRINTERDATA)(HANDLE printer, const void *data, DWORD size);
typedef BOOL (*PFN_GETPRINTERDATA)(HANDLE printer, DWORD *size, void *buffer);
typedef BOOL (*PFN_REGISTERPRINTERDATAFILE)(HANDLE printer, const WCHAR *path, DWORD reserved);
typedef BOOL (*PFN_REGISTERPRINTERINIFILE)(const MCB *mcb, const CDEVMODE *record,
                                           const WCHAR *fileName);

// ---- the header ----------------------------------------------------------------------------------
struct MCB {
  DWORD dwTag;                                  // 1: MCB_TAG
  DWORD dwHeaderSize;                           // 2: sizeof(MCB)
  LONG iWinVersion;                             // 3: WINVER_WORD_* (run-time word 1 of defaults)
  HMODULE hDialogs;                             // 4: dialog engine (module entry 3)
  HMODULE hOutputModules[3];                    // 5-7: graphics driver's variant only
  HMODULE hJFCore;                              // 8: graphics driver's variant only
  HMODULE hLanguage;                            // 9: language module (entry 1)
  HMODULE hFontRes;                             // 10: font-resource module (entry 2)
  HMODULE hSelf;                                // 11: the DLL carrying this code
  LONG iNumAddOns;                              // 12
  LONG iPrinterIndex;                           // 13
  LONG iPrinterClass;                           // 14: MODELDATA id 60
  DWORD iOffsetSS;                              // 15: run-time part
  DWORD iFullSize;                              // 16: whole settings record
  DWORD iOffsetPS;                              // 17: printer-sticky part (= DEVMODE size)
  const MODELDATA *pModelData;                  // 18
  const DEVICEENTRY *pDevice;                   // 19
  const WCHAR *pszDriverFile;                   // 20: "VARKO5K.DLL"
  CDEVMODE *pDefaultDM;                         // 21: behind the add-on entries
  void **apfnUIConfig;                          // 22: dialog engine's table, none without it
  const void *pPCLFuncTable;                    // 23: graphics driver's variant only
  LONG_PTR lPCLEntry;                           // 24: graphics driver's variant only
  LONG_PTR lReserved25;                         // 25
  PFN_GETMODELDATATABLE pfnGetModelDataTable;   // 26
  const void *pJFFuncTable;                     // 27: graphics driver's variant only
  void *const *apfnDrvConfig;                   // 28: driver-configuration table (MDLCONFIG)
  PFN_MODELDEFAULTSETTINGS pfnDefaultSettings;  // 29: none in this model
  PFN_MODELMERGEENVIRONMENT pfnMergeEnvironment;// 30: ModelMergeEnvironment
  PFN_MODELRECORDCALLBACK pfnDMtoUICB;          // 31: ModelDMtoUICB
  PFN_MODELRECORDCALLBACK pfnUICBtoDM;          // 32: ModelUICBtoDM
  PFN_MODELGETOFFSETUICB pfnGetOffsetUICB;      // 33: ModelGetOffsetUICB
  PFN_MODELDRIVERCALLBACK pfnDriverCallBack;    // 34: MiniLibDriverCallBack
  PFN_MODELDRIVERCALLBACK pfnFallbackCallBack;  // 35: none
  LONG_PTR lReserved36[2];                      // 36-37
  PFN_MODELADDPROPERTYPAGE pfnAddPropertyPage;  // 38: ModelAddPropertyPage
  PFN_MODELAPPLYPROPERTYPAGE pfnApplyPropertyPage;  // 39: ModelApplyPropertyPage
  PFN_MODELSYNC pfnSyncOrientation;             // 40
  PFN_MODELSYNC pfnSyncPaperSize;               // 41
  PFN_MODELSYNC pfnSyncPaperSource;             // 42
  PFN_MODELSYNC pfnSyncCopies;                  // 43
  PFN_MODELSYNC pfnSyncDuplex;                  // 44
  PFN_MODELWRITECALLBACK pfnWriteCallBack;      // 45: graphics driver's variant only
  PFN_MODELOUTPUTBITMAP pfnOutputBitmap;        // 46: graphics driver's variant only
  PFN_MODELQUERY pfnQuery;                      // 47: none in this model
  PFN_EVALUATEDEPENDENCIES pfnEvaluator;        // 48: override, none here
  LONG iStartDocReview;                         // 49: MODELDATA id 63
  const void *pJFData;                          // 50: graphics driver's variant only
  PFN_MODELJOBFINISHCALLBACK pfnJobFinishCallBack;  // 51
  PFN_MODELGENERICCALLBACK pfnGenericCallBack;  // 52: ModelGenericCallBack
  PFN_SAVEPRINTERDATA pfnSavePrinterData;       // 53: SavePrinterDataToRegistry
  PFN_GETPRINTERDATA pfnGetPrinterData;         // 54: GetPrinterDataFromRegistry
  PFN_REGISTERPRINTERDATAFILE pfnRegisterDataFile;  // 55: RegisterPrinterDataFile
  PFN_REGISTERPRINTERINIFILE pfnRegisterIniFile;    // 56: RegisterPrinterIniFile
};

// The add-on entries behind the header (iNumAddOns of them).
inline ADDONENTRY *McbAddOns(MCB *mcb) {
  return reinterpret_cast<ADDONENTRY *>(reinterpret_cast<BYTE *>(mcb) + sizeof(MCB));
}
inline const ADDONENTRY *McbAddOns(const MCB *mcb) {
  return reinterpret_cast<const ADDONENTRY *>(reinterpret_cast<const BYTE *>(mcb) + sizeof(MCB));
}
static_assert(sizeof(MCB) % alignof(ADDONENTRY) == 0, "entries follow the header aligned");

// The graphics driver's file name every MCB names (the overlay manager's CreateDCW driver).
extern const WCHAR wszModuleName[];

// ---- identification and the cache ----------------------------------------------------------------
// The MCB of a printer, built on first use. The first non-empty key decides: a printer handle
// (its driver name from the level-2 information), a printer name (opened for reading), a
// DEVMODE (at least CDM_HEADER_END bytes, index 0 to 18 and the device name of that entry).
// nullptr when the printer cannot be identified or the block cannot be built.
MCB *GetModelDataControlBlock(const WCHAR *printerName, const DEVMODEW *devmode, HANDLE printer);
// The printer index of those keys (the same rules); -1 when none identifies a device.
int ModelPrinterIndexOf(const WCHAR *printerName, const DEVMODEW *devmode, HANDLE printer);
// The printer index a DEVMODE names, -1 when it is not one of this driver's or too short.
int ModelPrinterIndexOfDevmode(const DEVMODEW *devmode);
// Builds and caches the MCB of a printer index; the caller holds csMCBList.
MCB *CreateModelControlBlock(int printerIndex);
// Releases every cached MCB (modules freed, blocks freed, slots cleared): DLL detach.
void ModelFreeControlBlocks();

// How another DLL's variant of the block differs from the printer interface DLL's: which
// member of each add-on pair it loads (on the graphics driver's side the single user-interface
// add-on of entry 7 is never loaded and its slot stays zero), whether the dialog engine is
// bound, and the variant's own modules and fields. CreateModelControlBlock builds the printer
// interface DLL's variant; CreateModelControlBlockVariant any other, with the same layout,
// default record and shared callbacks.
struct MCBVARIANT {
  AddOnSide side;
  bool bindDialogs;
  // Loads the variant's own modules into the header being built; false refuses the block.
  bool (*loadModules)(MCB *head);
  // Releases what loadModules loaded when the block cannot be finished.
  void (*freeModules)(MCB *head);
  // Stores the variant's own fields and callbacks in the finished block, before its default
  // record is converted.
  void (*finish)(MCB *mcb);
};
MCB *CreateModelControlBlockVariant(int printerIndex, const MCBVARIANT &variant);
// The model hook at DLL load: nothing to do.
BOOL ModelInitializeCallBack();

// The module handle of the DLL that carries this code. The DLL's entry point sets it at
// attach; until then (a program linking the library) the program's own module stands for it.
void ModelSetDriverModule(HMODULE module);
HMODULE ModelDriverModule();

// The driver-configuration table (MDLCONFIG) this DLL hands to the dialog engine and add-ons;
// every MCB built after the call carries it in field 28. None until the DLL registers it.
void ModelSetDriverConfigTable(void *const *table);

// The job-finishing callback of the DLL that carries this code (field 51); every MCB built
// after the call carries it. None until the DLL registers one.
void ModelSetJobFinishCallBack(PFN_MODELJOBFINISHCALLBACK callback);

// Loads `fileName` from the folder of the DLL that carries this code; none for a missing or
// empty name, or when the joined path would reach MAX_PATH - 1 characters.
HMODULE LibLoadImage(const WCHAR *fileName);

// The property-page hooks of the model: nothing to add, nothing to apply.
LONG ModelAddPropertyPage(MCB *mcb, void *uiData, CDEVMODE *record);
LONG ModelApplyPropertyPage(MCB *mcb, void *uiData, CDEVMODE *record);

// Counters for tests: how many blocks this process has built.
LONG ModelControlBlocksBuilt();
