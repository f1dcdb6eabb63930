// The graphics driver's user-paper store: the user-defined papers of each printer, read (never
// written) from the printer data "UserDefinedPaperMetrics" or from the user-paper file that
// value names, and the generic callback of this side, which answers the page layout's request
// for a user paper's metrics from this store.
//
// The printer interface DLL keeps its own store (userpaper.h): it creates and edits the
// papers; this side only loads a copy of what was stored, so nothing here writes the printer
// data or the file, and a printer without user papers simply has none.
#pragma once

#include <windows.h>

#include <cstddef>

#include "mcb.h"
#include "modeldata.h"
#include "userpaper.h"

namespace render {

// One printer index's papers as this side loaded them, in the order the record is laid out.
struct UPMRECORD {
  HANDLE hPrinter;       // the last one a settings record carried
  LONG numModelPapers;   // papers of the model's own table
  LONG numUserPapers;
  LONG capacity;         // equal to numUserPapers: the papers are copied at their stored size
  UPM_PAPER *papers;     // a block of its own, numUserPapers records
  LONG paperUnits;       // MODELDATA id 38
  LONG basePaper;        // the first user paper's number; 0 until loaded
  LONG storageKind;      // UPM_STORAGE_PRINTERDATA or UPM_STORAGE_FILE
  SETTINGREF fileNameRef;  // the model's file-name setting, kept, not used for the name
};
static_assert(offsetof(UPMRECORD, numModelPapers) > offsetof(UPMRECORD, hPrinter) &&
                  offsetof(UPMRECORD, papers) > offsetof(UPMRECORD, capacity) &&
                  offsetof(UPMRECORD, fileNameRef) > offsetof(UPMRECORD, storageKind),
              "UPMRECORD keeps its field order");

class UPMhandler {
 public:
  UPMhandler() = delete;

  // 1 when the device's user papers are loaded (loading them the first time), 0 otherwise.
  static LONG Lock(MCB *mcb, CDEVMODE *record);
  // Reads the device's papers again (the printer data, or the file it names); 1 when loaded.
  static LONG Restore(MCB *mcb, CDEVMODE *record);
  // Releases every device's papers and record, then the table.
  static void Free();

  // Queries answered from the loaded papers (each loads them first).
  static LONG GetPaperCount(MCB *mcb, CDEVMODE *record);
  static LONG GetBasePaperType(MCB *mcb, CDEVMODE *record);  // 0 when not loaded
  static BOOL GetPaperMetrics(MCB *mcb, CDEVMODE *record, LONG index, UPM_PAPER *out);
  // The portrait or landscape metrics (by the record's orientation) of user paper `index`.
  static BOOL GetMetric(MCB *mcb, CDEVMODE *record, PAPERMETRICS *destination, LONG index);

  // The record of a device index as loaded (tests); nullptr when there is none.
  static const UPMRECORD *Record(int printerIndex);
};

// The MCB's generic callback on this side: request 2 (the metrics of the user paper numbered
// by the record's dmPaperSize) and request 6 (a user paper as a DMPAPER) from this side's
// store; 1 answered, 0 not.
LONG ModelGenericCallBack(MCB *mcb, LONG requestType, LONG request, void *data);

}  // namespace render
