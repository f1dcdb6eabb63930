// Papers, paper sources and resolutions of the model, with their availability programs, the
// bin-to-paper and bin-to-copies maps and the maximum-copies rules. Metrics are in paper units
// (1/300 inch): width, length, printable width, printable length, left and top offset.
#include "tables.h"
#include "pcldata.h"

namespace {

#define PS_REF(field) DEP_REF(SREF_PS(field))

constexpr PAPERMETRICS P_A3 = {3507, 4960, 3365, 4860, 71, 50};
constexpr PAPERMETRICS L_A3 = {4960, 3507, 4842, 3407, 59, 50};
constexpr PAPERMETRICS P_A4 = {2480, 3507, 2338, 3407, 71, 50};
constexpr PAPERMETRICS L_A4 = {3507, 2480, 3389, 2380, 59, 50};
constexpr PAPERMETRICS P_A5 = {1748, 2480, 1606, 2380, 71, 50};
constexpr PAPERMETRICS L_A5 = {2480, 1748, 2362, 1648, 59, 50};
constexpr PAPERMETRICS P_B4 = {3035, 4299, 2893, 4199, 71, 50};
constexpr PAPERMETRICS L_B4 = {4299, 3035, 4181, 2935, 59, 50};
constexpr PAPERMETRICS P_B5 = {2149, 3035, 2007, 2935, 71, 50};
constexpr PAPERMETRICS L_B5 = {3035, 2149, 2917, 2049, 59, 50};
constexpr PAPERMETRICS P_LEDGER = {3300, 5100, 3150, 5000, 75, 50};
constexpr PAPERMETRICS L_LEDGER = {5100, 3300, 4980, 3200, 60, 50};
constexpr PAPERMETRICS P_LETTER = {2550, 3300, 2400, 3200, 75, 50};
constexpr PAPERMETRICS L_LETTER = {3300, 2550, 3180, 2450, 60, 50};
constexpr PAPERMETRICS P_LEGAL = {2550, 4200, 2400, 4100, 75, 50};
constexpr PAPERMETRICS L_LEGAL = {4200, 2550, 4080, 2450, 60, 50};
constexpr PAPERMETRICS P_EXEC = {2175, 3150, 2025, 3050, 75, 50};
constexpr PAPERMETRICS L_EXEC = {3150, 2175, 3030, 2075, 60, 50};
constexpr PAPERMETRICS P_INVOICE = {1650, 2550, 1500, 2450, 75, 50};
constexpr PAPERMETRICS L_INVOICE = {2550, 1650, 2430, 1550, 60, 50};
constexpr PAPERMETRICS P_FOOLSCAP = {2550, 3900, 2400, 3800, 75, 50};
constexpr PAPERMETRICS L_FOOLSCAP = {3900, 2550, 3780, 2450, 60, 50};
constexpr PAPERMETRICS P_8K = {3189, 4606, 3047, 4456, 71, 75};
constexpr PAPERMETRICS L_8K = {4606, 3189, 4456, 3075, 75, 57};
constexpr PAPERMETRICS P_16K = {2303, 3189, 2161, 3069, 71, 60};
constexpr PAPERMETRICS L_16K = {3189, 2303, 3069, 2177, 60, 63};
constexpr PAPERMETRICS P_DL = {1299, 2598, 1157, 2498, 71, 50};
constexpr PAPERMETRICS L_DL = {2598, 1299, 2480, 1199, 59, 50};
constexpr PAPERMETRICS P_C5 = {1913, 2704, 1771, 2604, 71, 50};
constexpr PAPERMETRICS L_C5 = {2704, 1913, 2586, 1813, 59, 50};
constexpr PAPERMETRICS P_COM10 = {1237, 2850, 1087, 2744, 75, 53};
constexpr PAPERMETRICS L_COM10 = {2850, 1237, 2730, 1131, 60, 53};
constexpr PAPERMETRICS P_MONARCH = {1162, 2250, 1012, 2144, 75, 53};
constexpr PAPERMETRICS L_MONARCH = {2250, 1162, 2130, 1056, 60, 53};
constexpr PAPERMETRICS P_JPOST = {1181, 1748, 1039, 1648, 71, 50};
constexpr PAPERMETRICS L_JPOST = {1748, 1181, 1630, 1081, 59, 50};
constexpr PAPERMETRICS P_ISOB5 = {2078, 2953, 1936, 2853, 71, 50};
constexpr PAPERMETRICS L_ISOB5 = {2953, 2078, 2835, 1978, 59, 50};
constexpr PAPERMETRICS P_CUSTOM = {-1, -1, -1, -1, 75, 50};
constexpr PAPERMETRICS L_CUSTOM = {-1, -1, -1, -1, 60, 50};

// Paper availability: true when any tray reports the paper. The status codes are the
// tray-status paper indexes the status-monitor link stores in the iSetStatus* words (0 A3,
// 1 A4, 3 A5-R, 4 B4, 5 B5, 7 Ledger, 8 Letter, 10 Legal, 11 Executive-R, 12 Invoice-R,
// 13 Foolscap, 14 8K, 15 16K, 17 DL, 18 C5, 19 COM10, 20 Monarch, 21 Japanese Post Card,
// 22 ISO B5). Where the status list knows a paper in both directions the upright code is the
// paper's own; A5, Executive and Invoice are reported only sideways, so that code is theirs.
#define DEP_PAPER_AVAILABLE(name, code)                                                     \
  constexpr DEPENDENCY name[] = {                                                           \
      PS_REF(iSetStatusBypass), code, DEP_EQ, PS_REF(iSetStatusTray1), code, DEP_EQ, DEP_OR, \
      PS_REF(iSetStatusTray2),  code, DEP_EQ, DEP_OR, PS_REF(iSetStatusTray3), code, DEP_EQ, \
      DEP_OR, PS_REF(iSetStatusTray4), code, DEP_EQ, DEP_OR, PS_REF(iSetStatusLCT), code,    \
      DEP_EQ, DEP_OR, DEP_END}

DEP_PAPER_AVAILABLE(DepPaperAvailableA3, 0);
DEP_PAPER_AVAILABLE(DepPaperAvailableA4, 1);
DEP_PAPER_AVAILABLE(DepPaperAvailableA5, 3);
DEP_PAPER_AVAILABLE(DepPaperAvailableB4, 4);
DEP_PAPER_AVAILABLE(DepPaperAvailableB5, 5);
DEP_PAPER_AVAILABLE(DepPaperAvailableLedger, 7);
DEP_PAPER_AVAILABLE(DepPaperAvailableLetter, 8);
DEP_PAPER_AVAILABLE(DepPaperAvailableLegal, 10);
DEP_PAPER_AVAILABLE(DepPaperAvailableExecutive, 11);
DEP_PAPER_AVAILABLE(DepPaperAvailableInvoice, 12);
DEP_PAPER_AVAILABLE(DepPaperAvailableFoolscap, 13);
DEP_PAPER_AVAILABLE(DepPaperAvailable8K, 14);
DEP_PAPER_AVAILABLE(DepPaperAvailable16K, 15);
DEP_PAPER_AVAILABLE(DepPaperAvailableDL, 17);
DEP_PAPER_AVAILABLE(DepPaperAvailableC5, 18);
DEP_PAPER_AVAILABLE(DepPaperAvailableCOM10, 19);
DEP_PAPER_AVAILABLE(DepPaperAvailableMonarch, 20);
DEP_PAPER_AVAILABLE(DepPaperAvailableJPOST, 21);
DEP_PAPER_AVAILABLE(DepPaperAvailableISOB5, 22);

}  // namespace

// 8K and 16K are never valid in this model.
constexpr DEPENDENCY DepUseChinesePaper[] = {1, 0, DEP_EQ, DEP_END};

const DEPENDENCY *const DepPaperAvailable[NUM_PAPERS] = {
    DepPaperAvailableA3,     DepPaperAvailableA4,       DepPaperAvailableA5,
    DepPaperAvailableB4,     DepPaperAvailableB5,       DepPaperAvailableLedger,
    DepPaperAvailableLetter, DepPaperAvailableLegal,    DepPaperAvailableExecutive,
    DepPaperAvailableInvoice, DepPaperAvailableFoolscap, DepPaperAvailable8K,
    DepPaperAvailable16K,    DepPaperAvailableDL,       DepPaperAvailableC5,
    DepPaperAvailableCOM10,  DepPaperAvailableMonarch,  DepPaperAvailableJPOST,
    DepPaperAvailableISOB5,  nullptr};

const DMPAPER PAPER[NUM_PAPERS] = {
    {8, 7069, &P_A3, &L_A3, 0, PAPER_UNITS_MM, 0, nullptr, DepPaperAvailableA3},
    {9, 7070, &P_A4, &L_A4, 0, PAPER_UNITS_MM, 0, nullptr, DepPaperAvailableA4},
    {11, 7072, &P_A5, &L_A5, 0, PAPER_UNITS_MM, 0, nullptr, DepPaperAvailableA5},
    {12, 7074, &P_B4, &L_B4, 0, PAPER_UNITS_MM, 0, nullptr, DepPaperAvailableB4},
    {13, 7075, &P_B5, &L_B5, 0, PAPER_UNITS_MM, 0, nullptr, DepPaperAvailableB5},
    {3, 7077, &P_LEDGER, &L_LEDGER, 0, PAPER_UNITS_INCH, 0, nullptr, DepPaperAvailableLedger},
    {1, 7078, &P_LETTER, &L_LETTER, 0, PAPER_UNITS_INCH, 0, nullptr, DepPaperAvailableLetter},
    {5, 7080, &P_LEGAL, &L_LEGAL, 0, PAPER_UNITS_INCH, 0, nullptr, DepPaperAvailableLegal},
    {7, 7081, &P_EXEC, &L_EXEC, 0, PAPER_UNITS_INCH, 0, nullptr, DepPaperAvailableExecutive},
    {6, 7084, &P_INVOICE, &L_INVOICE, 0, PAPER_UNITS_INCH, 0, nullptr, DepPaperAvailableInvoice},
    {14, 7086, &P_FOOLSCAP, &L_FOOLSCAP, 0, PAPER_UNITS_INCH, 0, nullptr, DepPaperAvailableFoolscap},
    {257, 7087, &P_8K, &L_8K, 0, PAPER_UNITS_MM, 0, DepUseChinesePaper, DepPaperAvailable8K},
    {258, 7088, &P_16K, &L_16K, 0, PAPER_UNITS_MM, 0, DepUseChinesePaper, DepPaperAvailable16K},
    {27, 7090, &P_DL, &L_DL, 1, PAPER_UNITS_MM, 0, nullptr, DepPaperAvailableDL},
    {28, 7091, &P_C5, &L_C5, 1, PAPER_UNITS_MM, 0, nullptr, DepPaperAvailableC5},
    {20, 7092, &P_COM10, &L_COM10, 1, PAPER_UNITS_INCH, 0, nullptr, DepPaperAvailableCOM10},
    {37, 7093, &P_MONARCH, &L_MONARCH, 1, PAPER_UNITS_INCH, 0, nullptr, DepPaperAvailableMonarch},
    {43, 7094, &P_JPOST, &L_JPOST, 0, PAPER_UNITS_MM, 0, nullptr, DepPaperAvailableJPOST},
    {34, 7095, &P_ISOB5, &L_ISOB5, 1, PAPER_UNITS_MM, 0, nullptr, DepPaperAvailableISOB5},
    {256, 7096, &P_CUSTOM, &L_CUSTOM, 0, PAPER_UNITS_MM, 0, nullptr, nullptr},
};

// Paper sources; the index is the value of iPaperSource.
constexpr DEPENDENCY DepBypassTray[] = {PS_REF(fBypassUnit), 1, DEP_EQ, DEP_END};
constexpr DEPENDENCY DepNever[] = {1, 0, DEP_EQ, DEP_END};
constexpr DEPENDENCY DepTray2[] = {PS_REF(iDrawerUnit), 0, DEP_EQ, DEP_NOT, DEP_END};
constexpr DEPENDENCY Dep3TrayDesk[] = {PS_REF(iDrawerUnit), 2, DEP_EQ, DEP_END};
constexpr DEPENDENCY DepLCT[] = {PS_REF(iDrawerUnit), 3, DEP_EQ, DEP_END};

const BINENTRY BINS[NUM_BINS] = {
    {7, 7127, nullptr},          // Auto Select
    {256, 7128, DepBypassTray},  // Bypass Tray
    {4, 7129, DepNever},         // Bypass Manual
    {1, 7130, nullptr},          // Tray 1
    {3, 7131, DepTray2},         // Tray 2
    {2, 7132, Dep3TrayDesk},     // Tray 3
    {257, 7133, Dep3TrayDesk},   // Tray 4
    {11, 7134, DepLCT},          // LCT
};

constexpr DEPENDENCY DepAlways[] = {1, 1, DEP_EQ, DEP_END};

const RESENTRY RESOLUTIONS[NUM_RESOLUTIONS] = {
    {600, 600, DepAlways},
    {300, 300, DepAlways},
};

// Memory-usage and dither tables per resolution (600 dpi, 300 dpi), in tables_pcl.cpp; no
// halftone cell resolution record (the PCL core then derives it from the resolution).
const RESTABLE ResTable[NUM_RESOLUTIONS] = {
    {MemoryUsageAt600dpi, &DitherTablesAt600dpi, nullptr},
    {MemoryUsageAt300dpi, &DitherTablesAt300dpi, nullptr},
};

// Every bin allows any paper.
constexpr LONG BinPaperMap[] = {
    7,   BINPAPER_ANY, BINPAPER_END_OF_BIN, 256, BINPAPER_ANY, BINPAPER_END_OF_BIN,
    4,   BINPAPER_ANY, BINPAPER_END_OF_BIN, 1,   BINPAPER_ANY, BINPAPER_END_OF_BIN,
    3,   BINPAPER_ANY, BINPAPER_END_OF_BIN, 2,   BINPAPER_ANY, BINPAPER_END_OF_BIN,
    257, BINPAPER_ANY, BINPAPER_END_OF_BIN, 11,  BINPAPER_ANY, BINPAPER_END_OF_BIN,
    BINPAPER_END};

// Every bin allows 1000 copies.
constexpr LONG BinCopiesMap[] = {7, 1000, 256, 1000, 4, 1000, 1, 1000, 3, 1000,
                                 2, 1000, 257, 1000, 11, 1000, BINPAPER_END};

const CAPABILITY MaxCopiesDeps[] = {{999, nullptr}, {0x8000, nullptr}};
