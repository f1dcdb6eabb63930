// The named printer-side tables of this model, for code and tests that refer to one table by
// its name rather than through a root's table id. All roots share them except the initial
// printer-sticky parts (roots 0-1 / 2-5) and the print-rate records (by root).
#pragma once

#include "modeldata.h"

// Initial settings: the document part (first 2852 bytes) and the two printer-sticky variants.
extern const CDEVMODE DocStickyInitial0;
extern const CDEVMODE_PS PrtStickyInitial0;   // roots 0 and 1
extern const CDEVMODE_PS PrtStickyInitial1;   // roots 2 to 5

// The field dictionaries (MODELDATA ids 36 and 16), built from the record's declaration when the
// library is loaded, each with its terminator.
extern MEANING Meanings[];
extern WININIENTRY WinIniTable[];

// Module table and the data of its job-finishing entry (one pointer per printer index).
extern const MODULES Modules[NUM_MODULE_ENTRIES];
extern const void *const aJFCoreData[NUM_DEVICES];
extern const DEPENDENCY DepWatermark[];

// Papers, sources, resolutions.
constexpr int NUM_PAPERS = 20;
constexpr int NUM_BINS = 8;
constexpr int NUM_RESOLUTIONS = 2;
constexpr int PAPER_INDEX_CUSTOM = 19;
extern const DMPAPER PAPER[NUM_PAPERS];
extern const BINENTRY BINS[NUM_BINS];
extern const RESENTRY RESOLUTIONS[NUM_RESOLUTIONS];
extern const RESTABLE ResTable[NUM_RESOLUTIONS];
extern const LONG BinPaperMap[];
extern const LONG BinCopiesMap[];
extern const CAPABILITY MaxCopiesDeps[];

// Availability and validity programs of papers, bins and resolutions.
extern const DEPENDENCY *const DepPaperAvailable[NUM_PAPERS];  // by paper index; none for custom
extern const DEPENDENCY DepUseChinesePaper[];
extern const DEPENDENCY DepBypassTray[];
extern const DEPENDENCY DepNever[];
extern const DEPENDENCY DepTray2[];
extern const DEPENDENCY Dep3TrayDesk[];
extern const DEPENDENCY DepLCT[];
extern const DEPENDENCY DepAlways[];

// Value maps.
extern const VALUEMAP ResolutionMap[], TrueTypeMap[], OrientationMap[], DuplexMap[],
    CollateMap[], ColourMap[], MediaTypeMap[], DitherTypeMap[], ICMMethodMap[], ICMIntentMap[];

// Capability records.
extern const CAPABILITY Duplex;
extern const CAPABILITY Collate;
extern const DEPENDENCY DepDuplexUnit[];
extern const CHAR *const DataTypes[2];
constexpr int NUM_NUP = 5;
extern const CAPABILITY NUP[NUM_NUP];
extern const PERSONALITY Personalities[1];
extern const PRINTRATE PrintRate35, PrintRate45, PrintRate31, PrintRate28;
extern const DEPENDENCY DEP_STAPLECAPABILITY[];
extern const SPOOLINFO SpoolInfo;
extern const DEPENDENCY DepNeedSpooling[];
extern const BYTE AddOns[16];
