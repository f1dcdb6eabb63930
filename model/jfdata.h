// The model's job-finishing description (JFDATA): the settings, tables and programs from which
// the job-finishing core builds a job's finishing block and decides whether the job is
// recorded. Static model data read in place by the job-finishing core through the graphics
// driver's MCB, so this header is the contract between the model tables and that module. The
// 39 fields keep the description's order; pointers are pointer-sized, every value table
// carries its entry count, and the record carries its version and its own size, which the
// core checks before reading anything else.
#pragma once

#include <windows.h>

#include "modeldata.h"
#include "settingref.h"

constexpr DWORD JFDATA_VERSION = 3;
constexpr DWORD JFDATA_FLAG_PRINTER_DUPLEXES = 0x1;  // no manual duplex
constexpr DWORD JFDATA_FLAG_PRINTER_COLLATES = 0x2;  // no software collation

// A value table indexed by a setting's value.
struct JFVALUETABLE {
  DWORD cEntries;
  const LONG *plValues;
};

// Border record: eight words copied into the settings block at 4 (border word, back-side
// rule, line colour as two words, line style (the width code), line width, two lengths), and
// the optional border area of four words.
struct JFBORDERRECORD {
  WORD awWords[8];
  const WORD *pwArea;
};
struct JFBORDERTABLE {
  DWORD cEntries;
  const JFBORDERRECORD *pRecords;
};

// Booklet paper rule entry; the list also ends at a paper number of 0xFFFF.
struct JFBOOKLETENTRY {
  WORD wPaper, wOrientation, wNewPaper, wNewOrientation;
};
constexpr WORD JFBOOKLET_END = 0xFFFF;
struct JFBOOKLETTABLE {
  DWORD cEntries;
  const JFBOOKLETENTRY *pEntries;
};

// N-up grid entry {pages per side, columns}; the list also ends at {-1, 0}.
struct JFGRIDENTRY {
  LONG lPagesPerSide;
  LONG lColumns;
};
struct JFGRIDTABLE {
  DWORD cEntries;
  const JFGRIDENTRY *pEntries;
};

// Rotation record, 32 bytes, the same shape as the model's answer to request 10.
struct JFROTATIONRECORD {
  DWORD dwKind;
  WORD w4, w6;
  DWORD dw8, dw12, dw16;
  WORD w20, w22, w24, w26;
  DWORD dw28;
};
static_assert(sizeof(JFROTATIONRECORD) == 32, "rotation records are 32 bytes");
struct JFROTATIONTABLE {
  DWORD cEntries;
  const JFROTATIONRECORD *pRecords;
};

struct JFDATA {
  DWORD dwVersion;                           // JFDATA_VERSION
  DWORD dwSize;                              // sizeof(JFDATA)
  DWORD dwFlags;                             // JFDATA_FLAG_*
  const ACTIONLIST *pPageStart;              // run when a page opens
  const ACTIONLIST *pPageEnd;                // run when a page closes
  const DEPENDENCY *pDepForce;               // record the job even when nothing asks for it
  const DEPENDENCY *pDepReverseDuplex;       // manual duplex in reverse order
  SETTINGREF refNupOrder;                    // looked up in pLayoutMap
  SETTINGREF refLayout;                      // looked up in pScaleTypeMap
  SETTINGREF refBorder;                      // looked up in pBorderTypeMap
  SETTINGREF refBooklet;                     // looked up in pBindMap
  DWORD dwReserved;
  SETTINGREF refPrintOrder;                  // looked up in pPrintOrderMap
  SETTINGREF refTargetPaper;                 // index into the model's paper list
  SETTINGREF refPlacement;                   // looked up in pPositionMap
  SETTINGREF refPercent;
  SETTINGREF refSizeUnits;
  SETTINGREF refPageChange;                  // looked up in pPageChangeMap
  SETTINGREF refOverlap;
  const JFVALUETABLE *pLayoutMap;
  const JFVALUETABLE *pScaleTypeMap;
  const JFBORDERTABLE *pBorderTypeMap;
  const JFVALUETABLE *pBindMap;
  const JFBOOKLETTABLE *pBookletMap;
  const JFGRIDTABLE *pMultipleImages;        // indexed by iMultiImage - 1
  const JFVALUETABLE *pPrintOrderMap;
  const JFVALUETABLE *pPositionMap;
  const JFVALUETABLE *pPageChangeMap;
  const DEPENDENCY *pValueProgram;           // a number handed to text recording
  const DEPENDENCY *pDepScaleBorders;
  const DEPENDENCY *pDepRightToLeft;
  const DEPENDENCY *pDepPrinterDuplexes;
  const DEPENDENCY *pDepPrinterCollates;
  SETTINGREF refRotation;                    // looked up in pRotationMap
  const JFROTATIONTABLE *pRotationMap;
  const DEPENDENCY *pDepHidePlayer;
  const DEPENDENCY *pDepDropBlank;
  SETTINGREF refRepeatMode;                  // looked up in pRepeatMap
  const JFVALUETABLE *pRepeatMap;
};

// The description this model gives every device.
extern const JFDATA JfData0;
