// The job-finishing core's recording state (JFSTATE) hung on a PCL core device context, and
// the functions its files share: the journal writer, the document and page hooks, the
// settings builder and its rules, the action lists, the object tables, the escapes and the
// module frame. A device context that records carries the state twice: as its forwarding
// table (the merged table is the state's first member) and in its job-finishing slot.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "jfdata.h"
#include "journal.h"
#include "pdev.h"
#include "private_escapes.h"

// ---- system escapes the core records or forwards -------------------------------------------
enum : ULONG {
  JF_QUERYESCSUPPORT = 8,
  JF_PASSTHROUGH = 19,
  JF_GETTECHNOLOGY = 20,
  JF_EPSPRINTING = 33,
  JF_POSTSCRIPT_DATA = 37,
  JF_POSTSCRIPT_IGNORE = 38,
  JF_DOWNLOADFACE = 514,
  JF_BEGIN_PATH = 4096,
  JF_CLIP_TO_PATH = 4097,
  JF_END_PATH = 4098,
  JF_DOWNLOADHEADER = 4111,
  JF_POSTSCRIPT_PASSTHROUGH = 4115,
  JF_SPCLPASSTHROUGH2 = 4568,
};

// ---- the state ----------------------------------------------------------------------------------
constexpr DWORD JF_BUFFER_SIZE = 16384;
constexpr int JF_HASH_BUCKETS = 89;
constexpr int JF_OBJECT_KINDS = 4;  // kinds 3 to 6
constexpr DWORD JF_ERROR_NO_JOURNAL = 63;  // ERROR_PRINT_CANCELLED: the job has no journal file
constexpr LONG JF_ERROR_NO_MEMORY = -5;
// Ids are journal offsets whose top bit means a solid colour, and page numbers are 16-bit:
// the journal stops (sticky error) before either would overflow.
constexpr DWORD JF_MAX_OFFSET = 0x80000000u;
constexpr DWORD JF_MAX_PAGES = 0xFFFF;
// A job string's length is a 16-bit field of the document header.
constexpr DWORD JF_MAX_JOB_STRING = 0xFFFF;

// dwFlags of the state.
constexpr DWORD JFST_HEADER_WRITTEN = 1;
constexpr DWORD JFST_CANCELLED = 2;

// Page node: the 32 bytes of the page's directory entry, and the page group's DEVMODE.
struct JFPAGENODE {
  JFPAGENODE *pNext;
  BYTE abEntry[JNLPAGEENTRY_SIZE];
  BYTE *pDevmode;
  DWORD cbDevmode;
};

// An escape recorded before the document header: its 6-byte header and data.
struct JFDEFERRED {
  JFDEFERRED *pNext;
  BYTE abHeader[JNLESCAPE_HEADER_SIZE];
  DWORD cbData;
  BYTE *pData;
};

struct JFHASHENTRY {
  DWORD dwKey;
  void *pData;
  LONG_PTR lValue;
  JFHASHENTRY *pNext;
};
typedef BOOL (*PFN_JFCOMPARE)(const void *a, const void *b);
struct JFHASHTABLE {
  DWORD cBuckets;
  PFN_JFCOMPARE pfnCompare;
  JFHASHENTRY *apBuckets[JF_HASH_BUCKETS];
};
enum : int { JFOBJ_FONT = 3, JFOBJ_FONTRECORD = 4, JFOBJ_ESCAPE = 5, JFOBJ_CLIP = 6 };

// One job string: an owned copy and its length in bytes, no terminator.
struct JFSTRING {
  BYTE *pData;
  DWORD cb;
};
enum : int { JFSTR_JOURNAL = 0, JFSTR_OUTPUT = 1, JFSTR_DOCUMENT = 2, JFSTR_PRINTER = 3, JFSTR_COUNT = 4 };

struct JFSTATE {
  MODULE_FUNCTION_TABLE table;      // the merged hook table: first, it is the PDEV's table
  DWORD dwFlags;                    // JFST_*
  DWORD dwError;                    // sticky journal error
  JFHASHTABLE *apTables[JF_OBJECT_KINDS];
  DWORD cResidentFonts;             // escape 15010
  BYTE *pResidentFonts;
  LONG fEmbedAllFaces;
  DWORD cEmbedded, cEmbeddedCapacity;
  void *pEmbedded;
  void *pPaletteCache;
  LONG cPagesClosed;
  void *pSubstQuery;
  DWORD cbSubstQuery;
  LONG fSubstEnabled;
  LONG fPageOpen;
  DWORD dwOffset;                   // journal bytes so far: the id of the next record
  DWORD cPages;                     // pages in the journal
  BYTE *pPendingDevmode;            // the next page group's DEVMODE
  DWORD cbPendingDevmode;
  JFPAGENODE *pFirstPage, *pLastPage;
  DWORD cBitmapCapacity, cBitmaps;
  DWORD *pdwBitmapLengths;
  DWORD cbBuffer;                   // write buffer fill
  BYTE *pBuffer;                    // JF_BUFFER_SIZE bytes, allocated at the first write
  JFSETTINGS settings;              // the job's block, completed at the end of the job
  JFSTRING strings[JFSTR_COUNT];    // journal, output, document and printer names
  LONG fEscapeRefused;              // the model refused to answer escape permission
  LONG iPhysicalPage, iJobPage, iInstructionPage;
  LONG iSurfaceFormat;              // 1: 1 bit per pixel, 5: 24 bits per pixel
  LONG fMonochrome;
  DWORD adwMonoPalette[2];
  DWORD cbEscapes;                  // escape block size
  JFDEFERRED *pDeferred, *pLastDeferred;
  BYTE abGrowBuffer[4096];
  DWORD cbScratch;
  BYTE *pScratch;
  HSURF hsurf;
  HDEV hdev;
  // Kept by this implementation:
  JFSETTINGS built;                 // the block as built at enabling; every document starts from it
  LONG lValue;                      // the value program's result at enabling
  LONG cPagesAtInstruction;         // pages closed when escape 15230 arrived (-1: none)
  LONG fJournalNameSet;             // escape 15221 accepted for this job
};

inline JFSTATE *JfState(PDEV *pdev) { return pdev ? static_cast<JFSTATE *>(pdev->pJFState) : nullptr; }
PDEV *JfPdevOf(DHPDEV dhpdev);        // a valid device context, or nullptr
PDEV *JfPdevOf(SURFOBJ *pso);
const MODULE_FUNCTION_TABLE *PclTableOf(const MCB *mcb);

// ---- the module heap ----------------------------------------------------------------------------
void *jfAlloc(size_t n);              // zero-filled; nullptr on failure
void jfFree(void *p);
void *jfHeapRealloc(void *block, size_t n);
void *jfHeapResize(void *block, size_t n);
void jfHeapSetUp();

// ---- settings and model access (settings.cpp) ---------------------------------------------------
// The model's job-finishing description of the MCB, or nullptr when absent or malformed.
const JFDATA *jfGetData(const MCB *mcb);
// A setting named by a reference, as a 32-bit value; false when there is none.
bool jfReadSetting(const MCB *mcb, const CDEVMODE *rec, SETTINGREF ref, LONG *value);
bool jfReadItem(const MCB *mcb, const CDEVMODE *rec, DWORD itemId, LONG *value);
// A dependency program through the PCL core's evaluator; a missing program is false.
bool jfDependency(const MCB *mcb, const DEPENDENCY *program, CDEVMODE *rec);
// The job-finishing callback of the MCB with the buffer's size as its reserved argument; 0
// when the MCB has none.
LONG jfAskModel(MCB *mcb, void *context, CDEVMODE *rec, LONG request, void *buffer, DWORD size);

// The request record the settings code passes to the model.
struct JFREQUEST {
  DWORD dwSize;  // 12
  WORD wRequest;
  WORD wZero;
  DWORD dwValue;
};
static_assert(sizeof(JFREQUEST) == 12, "request record");

LONG jfBuildSettings(MCB *mcb, CDEVMODE *rec, JFSETTINGS *out, LONG *value, void *pdev = nullptr);
BOOL jfValidateBorders(JFSETTINGS *s);
WORD jfGetPageChange(const MCB *mcb, const CDEVMODE *rec, const JFSETTINGS *s);
LONG jfMapBookletPaper(const MCB *mcb, const DEVMODEW *dm, BOOL mayTurn, WORD paperIn, WORD *paperOut,
                       WORD orientationIn, WORD *orientationOut);
WORD jfGetLayoutPaper(PDEV *pdev, const MCB *mcb);
void jfDefaultRotationRule(ROTATIONRULE *rule);
void jfMakeRotationRule(const JFROTATIONRECORD *record, ROTATIONRULE *rule, BOOL complete);
LONG jfAskRepeatCount(MCB *mcb, PDEV *pdev, WORD *count);
bool jfNeedsJournal(const JFSETTINGS &s);
bool jfSettingsCompatible(const JFSETTINGS &a, const JFSETTINGS &b);
// The run-time counters through the MCB's item-id callback.
void jfSetUICBValue(PDEV *pdev, DWORD itemId, LONG value);

// ---- action lists (actions.cpp) -----------------------------------------------------------------
constexpr int JF_ACTION_STACK = 50;
const ACTIONLIST *jfGetActionList(const MCB *mcb, int which);
void jfRunActionList(PDEV *pdev, const ACTIONLIST *list, CDEVMODE *rec);

// ---- object tables (objects.cpp) ----------------------------------------------------------------
JFHASHTABLE *jfCreateHashTable(DWORD buckets, PFN_JFCOMPARE compare);
void jfFreeHashTable(JFHASHTABLE *table);
void jfFreeObjectTables(JFSTATE *state);
JFHASHENTRY *jfFindObject(JFSTATE *state, DWORD key, const void *description, int kind);
LONG_PTR jfFindObjectId(JFSTATE *state, DWORD key, const void *description, int kind);
BOOL jfAddObject(JFSTATE *state, DWORD key, LONG_PTR value, void *data, int kind);
BOOL jfSameClip(const void *a, const void *b);

// ---- the writer (writer.cpp) --------------------------------------------------------------------
DWORD jfWriteJournal(PDEV *pdev, const void *data, DWORD n);
DWORD jfBufferWrite(PDEV *pdev, JFSTATE *state, const void *data, DWORD n);
DWORD jfFlushJournal(PDEV *pdev);
LONG jfWriteOpcode(PDEV *pdev, BYTE type);
LONG jfOpenPageNode(PDEV *pdev);
LONG jfClosePageNode(PDEV *pdev, MCB *mcb);
void jfFreePageNodes(PDEV *pdev, MCB *mcb);
DWORD jfWriteDocHead(PDEV *pdev, MCB *mcb, BOOL forced);
BOOL jfEnsureDocHead(PDEV *pdev, BOOL forced);
DWORD jfWriteJobTrailer(PDEV *pdev, MCB *mcb);
void jfResetJobCounters(PDEV *pdev);
// Sets the sticky error when none is set yet; returns the sticky error.
DWORD jfSetError(JFSTATE *state, DWORD error);
void jfFreeJobBuffers(JFSTATE *state);
// Records the coded length of bitmap `number`, growing the bitmap-length table; a table that
// cannot grow is the sticky error.
DWORD jfSetBitmapLength(PDEV *pdev, DWORD number, DWORD length);

// ---- escapes (escapes.cpp) ----------------------------------------------------------------------
DWORD jfWriteEscapeRecord(PDEV *pdev, WORD escape, const void *data, DWORD n);
BOOL jfDeferEscape(JFSTATE *state, const BYTE header[JNLESCAPE_HEADER_SIZE], const void *data);
DWORD jfWriteDeferredEscapes(PDEV *pdev, JFSTATE *state);
void jfFreeDeferredEscapes(JFSTATE *state);
LONG jfSetJobString(PDEV *pdev, ULONG escape, ULONG n, const void *data);
LONG jfGetJobString(PDEV *pdev, ULONG escape, ULONG size, void *buffer);
void jfFreeJobStrings(JFSTATE *state);
ULONG jfQueryEscSupport(SURFOBJ *pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);
BOOL jfEscapeAllowed(PDEV *pdev, SURFOBJ *pso, MCB *mcb, ULONG escape);

// ---- the hooks ----------------------------------------------------------------------------------
extern "C" {
DHPDEV jfEnablePDEV(MCB *mcb, DEVMODEW *pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF *phsurfPatterns,
                    ULONG cjCaps, ULONG *pdevcaps, ULONG cjDevInfo, DEVINFO *pdi, HDEV hdev,
                    LPWSTR pwszDeviceName, HANDLE hDriver);
BOOL APIENTRY jfResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
VOID APIENTRY jfCompletePDEV(DHPDEV dhpdev, HDEV hdev);
VOID APIENTRY jfDisablePDEV(DHPDEV dhpdev);
HSURF APIENTRY jfEnableSurface(DHPDEV dhpdev);
VOID APIENTRY jfDisableSurface(DHPDEV dhpdev);
BOOL APIENTRY jfStartDoc(SURFOBJ *pso, LPWSTR pwszDocName, DWORD dwJobId);
BOOL APIENTRY jfStartPage(SURFOBJ *pso);
BOOL APIENTRY jfSendPage(SURFOBJ *pso);
BOOL APIENTRY jfEndDoc(SURFOBJ *pso, FLONG fl);
BOOL APIENTRY jfStartBanding(SURFOBJ *pso, POINTL *pptl);
ULONG APIENTRY jfEscape(SURFOBJ *pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);
ULONG APIENTRY jfFontManagement(SURFOBJ *pso, FONTOBJ *pfo, ULONG iMode, ULONG cjIn, PVOID pvIn, ULONG cjOut,
                                PVOID pvOut);
// The write hook of a recording device context: discards everything (the PCL core's output).
LONG jfWriteDev(void *pdev, LONG language, const void *data, DWORD size);
}

// The compact table GetFuncTable answers (36 entries) and the merged table built from it.
constexpr int JF_COMPACT_SLOTS = 36;
extern const int kCompactToModuleSlot[JF_COMPACT_SLOTS];
const PFN *jfCompactTable();
void jfBuildMergedTable(MODULE_FUNCTION_TABLE *merged, const MODULE_FUNCTION_TABLE *pcl);
// The capability rewrite while recording, within the caller's sizes.
void jfRewriteCaps(ULONG cjCaps, ULONG *pdevcaps, ULONG cjDevInfo, DEVINFO *pdi);
