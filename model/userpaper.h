// The user paper store (UPMhandler): the user-defined papers of each printer, read once per
// printer index from the printer data "UserDefinedPaperMetrics" or from a file
// "<system directory>\<name>.upm", and the queries the paper mapping and the device
// capabilities ask of it (count, names, metrics, paper numbers, built-in equivalents).
//
// The store's state is process-wide; one lock guards it, and every query holds it from the
// look-up to the answer, so concurrent spooler threads never see a half-loaded store.
#pragma once

#include <windows.h>

#include "mcb.h"

// One stored user paper, records back to back in the printer data or the file.
struct UPM_PAPER {
  WCHAR szName[64];          // zero-terminated
  PAPERMETRICS portrait;     // paper units
  PAPERMETRICS landscape;
  DWORD dwPaperNumber;       // base number + index, filled in on every read
  DWORD dwEquivalent;        // index into the model's paper list
  BYTE bEnvelope;
  BYTE bUnits;               // 1 millimetres, 2 inches
  WORD wZero;
};
static_assert(sizeof(UPM_PAPER) == 188, "UPM_PAPER is 188 bytes");
static_assert(offsetof(UPM_PAPER, portrait) == 128 && offsetof(UPM_PAPER, landscape) == 152 &&
                  offsetof(UPM_PAPER, dwPaperNumber) == 176 &&
                  offsetof(UPM_PAPER, dwEquivalent) == 180 && offsetof(UPM_PAPER, bEnvelope) == 184 &&
                  offsetof(UPM_PAPER, bUnits) == 185,
              "UPM_PAPER field offsets");

constexpr LONG UPM_BASE_NOT_LOADED = 257;
constexpr LONG UPM_DEFAULT_CAPACITY = 16;
constexpr LONG UPM_STORAGE_PRINTERDATA = 0;
constexpr LONG UPM_STORAGE_FILE = 1;

// How a printer's store is configured (by the model's storage controls, ids 7096 to 7099).
struct UPMCONFIG {
  LONG capacity;
  LONG storageKind;
  LONG third;               // kept, not interpreted
  SETTINGREF fileNameRef;   // the setting naming the store file; 0 none
};

class UPMhandler {
 public:
  UPMhandler() = delete;

  static LONG GetPaperCount(MCB *mcb, CDEVMODE *record);
  static BOOL GetPaperName(MCB *mcb, CDEVMODE *record, LONG index, WCHAR *buffer, LONG size);
  static BOOL GetPaperMetrics(MCB *mcb, CDEVMODE *record, LONG index, UPM_PAPER *out);
  static BOOL GetMetric(MCB *mcb, CDEVMODE *record, PAPERMETRICS *destination, LONG index);
  static LONG GetEquivalentPaperType(MCB *mcb, CDEVMODE *record, LONG paperNumber);
  static LONG GetBasePaperType(MCB *mcb, CDEVMODE *record);
  static void FreeStorage();

  // The configuration the model's user-interface tables give a printer: their storage
  // controls when present, else capacity 16 in the printer data. The model's own tables have
  // none; tests set another one before the printer's first use.
  static UPMCONFIG ReadConfiguration(const MCB *mcb, const CDEVMODE *record);
  static void SetConfigurationOverride(const UPMCONFIG *config);

  // Path of a store file: system directory, a backslash, `name` with "/" and "\" turned
  // into "_", and ".upm". `out` holds MAX_PATH units; FALSE when it would not fit.
  static BOOL BuildDataBaseFileName(const WCHAR *name, WCHAR *out);
};

// The store's queries by their model-library names.
LONG UPMGetPaperCount(MCB *mcb, CDEVMODE *record);
BOOL UPMGetPaperName(MCB *mcb, CDEVMODE *record, LONG index, WCHAR *buffer, LONG size);
BOOL UPMGetPaperMetrics(MCB *mcb, CDEVMODE *record, LONG index, UPM_PAPER *out);
BOOL UPMGetMetric(MCB *mcb, CDEVMODE *record, PAPERMETRICS *destination, LONG index);
LONG UPMGetEquivalentPaperType(MCB *mcb, CDEVMODE *record, LONG paperNumber);
LONG UPMGetBasePaperType(MCB *mcb, CDEVMODE *record);
void UPMFreeStorage();
// A field's address: through the MCB's offsets, or those of the last call that had an MCB.
BYTE *GetDevmodeEntry(MCB *mcb, CDEVMODE *record, SETTINGREF ref);
