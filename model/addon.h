// The add-on module interface: what the driver expects of an optional add-on module (the
// watermark pair VARKO5WK.DLL / VARKO5WU.DLL, module id 6969, neither shipped), the per-slot
// entry the model control block keeps for each add-on (ADDONENTRY), and the loader that binds
// a module's table and lays its settings blocks out in the settings record. Every caller works
// unchanged when no add-on is present: a missing module, export or table leaves its slot empty.
#pragma once

#include <windows.h>

#include "modeldata.h"

struct MCB;

// Module id of the watermark add-on; model code finds its document block by this id.
constexpr LONG ADDON_ID_WATERMARK = 6969;
// The export every add-on module provides; called with no arguments, it answers the table.
#define ADDON_EXPORT_NAME "GetFuncTable"

// Callbacks of an add-on. The dialog record and device context of the driver are passed as
// opaque pointers: an add-on reaches them only through the interfaces it is handed.
typedef LONG (*PFN_ADDON_ADDPAGE)(MCB *mcb, void *uiData, BYTE *record);
typedef LONG (*PFN_ADDON_APPLY)(MCB *mcb, void *uiData, BYTE *record, BOOL final);
typedef LONG (*PFN_ADDON_SCRIPT)(MCB *mcb, void *pdev, BYTE *record, LONG a, LONG moduleId,
                                 LONG b, LONG pageNumber, BYTE *documentBlock,
                                 BYTE *printerStickyBlock);
typedef LONG (*PFN_ADDON_DOCEVENT)(MCB *mcb, HANDLE printer, HDC dc, int event, DWORD inSize,
                                   void *in, DWORD outSize, void *out);

// The add-on's table, as its "GetFuncTable" export answers it. The driver reads only the named
// fields; the words it does not read keep their places so the order of the fields it does read
// stays that of the interface. Sizes and the module id are 32-bit; every pointer is a full
// pointer of the platform.
struct ADDONTABLE {
  DWORD dwReserved0;
  DWORD dwReserved1;
  DWORD dwReserved2;
  LONG iModuleId;                   // how callers find the add-on (6969)
  DWORD cbDocument;                 // sizes of its document, printer-sticky, run-time blocks
  DWORD cbPrinterSticky;
  DWORD cbRunTime;
  const BYTE *pDocumentDefaults;    // default contents of those blocks, or none
  const BYTE *pPrinterStickyDefaults;
  const BYTE *pRunTimeDefaults;
  void *pReserved3;
  void *pReserved4;
  void *pReserved5;
  void *pReserved6;
  PFN_ADDON_ADDPAGE pfnAddPage;     // after the model's own add-page callback
  PFN_ADDON_APPLY pfnApply;         // at the end of the property sheet
  PFN_ADDON_SCRIPT pfnScript;       // command-script operation 4
  void *pReserved7;
  void *pReserved8;
  PFN_ADDON_DOCEVENT pfnDocEvent;   // DrvDocumentEvent
};
typedef const ADDONTABLE *(*PFN_ADDON_GETFUNCTABLE)();

// One add-on slot of a model control block, in slot order behind the control block's header.
struct ADDONENTRY {
  DWORD dwTag;                      // ADDONENTRY_TAG
  DWORD dwSize;                     // sizeof(ADDONENTRY)
  HMODULE hModule;                  // none when the file is absent
  DWORD dwZero;
  const ADDONTABLE *pTable;         // none when absent: no space, no defaults, no calls
  DWORD dwDocumentOffset;           // offsets of its blocks from the start of the record
  DWORD dwPrinterStickyOffset;
  DWORD dwRunTimeOffset;
  LONG iDescriptionId;              // of its module-table entry
  const DEPENDENCY *pDependency;    // of its module-table entry
};
constexpr DWORD ADDONENTRY_TAG = 104;

// The table a loaded add-on module answers through its export; nullptr when the module is
// missing, lacks the export, or answers none.
const ADDONTABLE *LoadAddOnTable(HMODULE module);

// Module-table entry of add-on slot `slot` for one side of the driver: the single
// user-interface add-on (entry 7) when it is named and `slot` is 0; otherwise the pair starting
// at the entry numbered like entry 0's module id, +2 per further slot (the first of the pair for
// the graphics driver, the second for the printer interface DLL). -1 when there is no such
// entry.
enum class AddOnSide { GraphicsDriver, PrinterInterface };
int AddOnModuleEntry(const MODELDATA *root, int slot, AddOnSide side);

// Places the blocks of every slot whose table is present: all document blocks at the end of
// the document part, then all printer-sticky blocks at the end of the printer-sticky part, then
// all run-time blocks at the end of the record, each pass in slot order; every block moves the
// parts behind it. The three part offsets are updated in place. False (nothing changed) when
// the grown record would exceed what a SETTINGREF can address or 32 bits.
bool LayoutAddOnBlocks(ADDONENTRY *entries, int count, DWORD *offsetPS, DWORD *offsetSS,
                       DWORD *fullSize);

// Copies each present add-on's default blocks (only those with a size and a default pointer)
// into a record of `recordSize` bytes at the offsets of its entry; blocks that would not fit
// are skipped.
void CopyAddOnDefaults(const ADDONENTRY *entries, int count, BYTE *record, DWORD recordSize);

// The first slot whose table carries `moduleId`; nullptr when none does.
const ADDONENTRY *FindAddOnById(const ADDONENTRY *entries, int count, LONG moduleId);
