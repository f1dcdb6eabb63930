// The graphics driver's globals and the internal functions its files share: the driver's
// folder, the dispatch table, the render-side model control blocks, the device-context checks
// every hook runs, the job-finishing queries and the model callbacks of this side.
//
// Everything the graphics driver's own files name alike with the printer interface DLL's copy
// of the model library (the MCB lookup and builder, the job-finishing callback) lives in
// namespace render, so the two sides' functions never meet in one link.
#pragma once

#include <windows.h>
#include <winddi.h>

#include <cstddef>

#include "functable.h"
#include "mcb.h"
#include "pdev_head.h"

// ---- globals (dllentry.cpp) ----------------------------------------------------------------------
extern HINSTANCE ghDriverDLL;
// The driver's own folder with its trailing backslash; every module it loads comes from here.
extern WCHAR gawcDriverDirectory[MAX_PATH];
// The engine version GDI passed to DrvEnableDriver.
extern ULONG gulEngineVersion;

// ---- the exports (enable_driver.cpp) --------------------------------------------------------------
extern "C" {
__declspec(dllexport) BOOL APIENTRY DrvEnableDriver(ULONG iEngineVersion, ULONG cj,
                                                    DRVENABLEDATA *pded);
__declspec(dllexport) VOID APIENTRY DrvDisableDriver(void);
__declspec(dllexport) BOOL APIENTRY DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf,
                                                       PDWORD pcbNeeded);
}

// Standard DDI shapes of hooks the platform's header does not declare (no module of this
// package fills their slots; the objects they take are never looked into here).
struct _BLENDOBJ;
struct _PERBANDINFO;
typedef BOOL(APIENTRY *PFN_DrvAlphaBlend)(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco,
                                          XLATEOBJ *pxlo, RECTL *prclDest, RECTL *prclSrc,
                                          struct _BLENDOBJ *pBlendObj);
typedef BOOL(APIENTRY *PFN_DrvIcmCheckBitmapBits)(DHPDEV dhpdev, HANDLE hColorTransform,
                                                  SURFOBJ *pso, PBYTE paResults);
typedef HANDLE(APIENTRY *PFN_DrvIcmCreateColorTransform)(DHPDEV dhpdev, PVOID pLogColorSpace,
                                                         PVOID pvSourceProfile, ULONG cjSourceProfile,
                                                         PVOID pvDestProfile, ULONG cjDestProfile,
                                                         PVOID pvTargetProfile,
                                                         ULONG cjTargetProfile, DWORD dwReserved);
typedef BOOL(APIENTRY *PFN_DrvIcmDeleteColorTransform)(DHPDEV dhpdev, HANDLE hcmXform);
typedef BOOL(APIENTRY *PFN_DrvPlgBlt)(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMsk,
                                      CLIPOBJ *pco, XLATEOBJ *pxlo, COLORADJUSTMENT *pca,
                                      POINTL *pptlBrushOrg, POINTFIX *pptfx, RECTL *prcl,
                                      POINTL *pptl, ULONG iMode);
typedef BOOL(APIENTRY *PFN_DrvQueryDeviceSupport)(SURFOBJ *pso, XLATEOBJ *pxlo, XFORMOBJ *pxo,
                                                  ULONG iType, ULONG cjIn, PVOID pvIn,
                                                  ULONG cjOut, PVOID pvOut);
typedef BOOL(APIENTRY *PFN_DrvQueryPerBandInfo)(SURFOBJ *pso, struct _PERBANDINFO *pbi);
typedef BOOL(APIENTRY *PFN_DrvTransparentBlt)(SURFOBJ *psoDst, SURFOBJ *psoSrc, CLIPOBJ *pco,
                                              XLATEOBJ *pxlo, RECTL *prclDst, RECTL *prclSrc,
                                              ULONG iTransColor, ULONG ulReserved);

namespace render {

// A slot of a module table as its own type; nullptr for an empty slot or no table.
template <typename F>
inline F TableSlot(const PFN *table, int slot) {
  if (!table || slot < 0 || slot >= SLOT_VALUE || !table[slot]) return nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(table[slot]));
}
template <typename F>
inline F TableSlot(const MODULE_FUNCTION_TABLE *table, int slot) {
  return table ? TableSlot<F>(table->apfn, slot) : nullptr;
}

// ---- module entry (dllentry.cpp) ----------------------------------------------------------------
// What process attach does: keeps the instance, takes the folder from the module's file name
// and hands both to the model library, whose loader then uses the same folder.
void AttachDriverModule(HINSTANCE instance);
// EngLoadModule of gawcDriverDirectory + name; none for a missing or empty name, a name that
// names a folder, or a joined path that would not fit in 259 characters.
HANDLE LibLoadModule(const WCHAR *fileName);
// Copies at most capacity - 1 units, stops after the terminator and zero-fills the rest of
// the destination up to capacity units; nothing for capacity 0.
void CopyStringW(WCHAR *destination, const WCHAR *source, size_t capacity);
// The evaluator the graphics driver's copy of the model library runs: the PCL core's slot 29
// through the MCB, or the library's own evaluator when the MCB carries no PCL core table.
LONG EvaluateDependencies(MCB *mcb, const DEPENDENCY *program, CDEVMODE *first,
                          CDEVMODE *second, LONG argument);

// ---- dispatch table (enable_driver.cpp) ----------------------------------------------------------
struct FNENTRY {
  int iSlot;     // slot of MODULE_FUNCTION_TABLE the hook forwards to
  ULONG iFunc;   // standard INDEX_Drv number
  PFN pfn;       // the graphics driver's hook
};
constexpr int NUM_FN_ENTRIES = 42;
extern const FNENTRY entire_fn_table[NUM_FN_ENTRIES];
// Appends {index, hook} for every entry whose slot the table fills, in table order; returns
// the count (at most NUM_FN_ENTRIES). `out` holds NUM_FN_ENTRIES entries.
ULONG CreateDispatchTable(const MODULE_FUNCTION_TABLE *table, DRVFN *out);

// ---- render-side model control blocks (mcb_render.cpp) ------------------------------------------
// The MCB of the printer: by the printer handle's driver name, else by a DEVMODE of this
// driver (at least 556 bytes, index 0 to 18, that entry's device name). The device-name
// argument takes no part. nullptr when the printer is not identified or no block can be built.
MCB *GetModelDataControlBlock(const WCHAR *deviceName, const DEVMODEW *devmode, HANDLE printer);
// Builds the block of a device index (the caller holds csMCBList); nullptr without a usable
// PCL core.
MCB *CreateModelControlBlock(int printerIndex);
// Makes csMCBList usable; runs its initialisation once however often it is called.
void InitMCBList();
// Address of the fEMFEnabled field of a record of the MCB's layout, `recordSize` bytes long.
BOOL *ModelGetEMFEnabled(MCB *mcb, void *record, DWORD recordSize);
// The output modules' tables an MCB carries (nullptr when absent).
const MODULE_FUNCTION_TABLE *PclTable(const MCB *mcb);
const PFN *JobFinishTable(const MCB *mcb);
// Address of a settings item in a record of the MCB's layout of `recordSize` bytes, when
// `width` bytes of it lie inside; nullptr otherwise.
BYTE *SettingField(const MCB *mcb, void *record, DWORD recordSize, DWORD itemId, DWORD width);
// How many blocks this process built (tests).
LONG RenderControlBlocksBuilt();

// ---- device-context checks (dispatch.cpp) --------------------------------------------------------
// Non-null, head readable, signature in the first dword.
BOOL bValidatePDEV(const void *pdev);
// FALSE with ERROR_CANCELLED once the job is cancelled; TRUE means "go on".
BOOL bCancelledJob(const PDEVHEAD *pdev);
MCB *FindMCB(PDEVHEAD *pdev);
extern PDEVHEAD *volatile pLastPDevice;

// ---- enabling (enable_pdev.cpp) ------------------------------------------------------------------
// The DEVMODE of a journal copy on its second pass.
bool HasJournalMarker(const DEVMODEW *devmode);
struct MODULECHOICE {
  const PFN *table;  // slot 0 of this table enables the device context
  LONG jobMode;      // PDEV_JOB_*
  bool pclCore;      // the PCL core was chosen: the driver sets the PDEV's head itself
};
MODULECHOICE ChooseOutputModule(const MCB *mcb, const DEVMODEW *devmode);
// Whether the job's EMF spooling must be switched off for an overlay, and the DEVMODE to hand
// the module: the caller's own, or `*copy` (a GlobalAlloc block the caller frees) with
// fEMFEnabled cleared.
DEVMODEW *MacroEnablePDEV(MCB *mcb, DEVMODEW *devmode, HANDLE printer, HGLOBAL *copy);
BOOL MacroResetPDEV(PDEVHEAD *oldPdev, PDEVHEAD *newPdev);

// ---- escapes (escapes.cpp) -----------------------------------------------------------------------
constexpr ULONG ESC_CANCELJOB = 15003;
constexpr ULONG ESC_MACROSTARTDOC = 15030;
constexpr ULONG ESC_JOBFINISHQUERY = 15206;
constexpr ULONG ESC_PAGEMARK = 15212;
ULONG EscJobFinishCallback(PDEVHEAD *pdev, ULONG iEsc, ULONG cjIn, const void *pvIn, ULONG cjOut,
                           void *pvOut);

// ---- model callbacks of this side (callbacks.cpp) ------------------------------------------------
// Requests of the job-finishing callback.
constexpr LONG JFQ_PRINTORDER = 3;
constexpr LONG JFQ_BOOKLET = 7;
constexpr LONG JFQ_PHYSORDER = 8;
constexpr LONG JFQ_ROTATION = 10;
constexpr LONG JFQ_MAXSUBSTCHARS = 11;
constexpr LONG JFQ_SUBSTCHARS = 12;
constexpr LONG JFQ_FONTCODEDATA = 13;

// A printer-font record of the substitution tables: face name, weight and italic (-1: any),
// character set, and the two bytes that go with the font (pitch and family, precision).
struct SUBSTFONT {
  WCHAR szFace[32];
  LONG lWeight;
  LONG lItalic;
  LONG lCharSet;
  BYTE bPitchAndFamily;
  BYTE bPrecision;
};
// Codes of one font substituted by codes of another font.
struct SUBSTRECORD {
  const WCHAR *pCodes;
  ULONG cCodes;
  const SUBSTFONT *pSubstFont;
  const WCHAR *pSubstCodes;  // cCodes of them
  LONG lReserved;
};
// A font with its substitution records.
struct SUBSTENTRY {
  const SUBSTFONT *pFont;
  ULONG cRecords;
  const SUBSTRECORD *pRecords;
};
// The substitution entries of one device.
struct SUBSTDEVICE {
  const SUBSTENTRY *pEntries;
  ULONG cEntries;
};
extern const SUBSTDEVICE ModelDrvFontSubstData[NUM_DEVICES];
extern const SUBSTENTRY FontSubstData0[];
extern const ULONG cFontSubstData0;

// Answers one request into `data` (at most `size` bytes, never reading or writing past it);
// 1 answered, 0 not. `record` is the job's settings record of the MCB's full size.
LONG JobFinishQuery(MCB *mcb, void *pdev, CDEVMODE *record, LONG request, void *data,
                    size_t size);
// The same over an explicit substitution table (the device's own in JobFinishQuery).
LONG JobFinishQueryWith(const SUBSTDEVICE &subst, MCB *mcb, CDEVMODE *record, LONG request,
                        void *data, size_t size);
// The MCB's job-finishing callback (the job-finishing core calls it with its own records): its
// reserved argument carries the size of the record in bytes (mcb.h), and nothing is read or
// written past it.
LONG ModelJobFinishCallBack(MCB *mcb, void *pdev, CDEVMODE *record, LONG reserved, LONG request,
                            void *data);
// TRUE for the escapes DrvFontManagement's QUERYESCSUPPORT reports: 8, 515, 516 and 517.
BOOL DrvFontManagementQuerySupport(const ULONG *escape);
// The command scripts' write callback of this side: nothing is written through the model.
LONG ModelWriteCallBack(MCB *, void *, CDEVMODE *, LONG, LONG, LONG);
// The output-bitmap callback: the model handles no image, so the PCL core renders it.
LONG ModelOutputBitmap(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG);
// Index of the device's substitution entry for the font of a FONTSUBSTQUERY record (face
// name, weight, italic, character set at 0, 64, 68, 72); -1 when none matches.
int MatchSubstLogFont(const SUBSTDEVICE &subst, const BYTE *query);

}  // namespace render
