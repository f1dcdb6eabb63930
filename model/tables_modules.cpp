// The module table of the model: the file names of the package's deliverables by role, and the
// watermark add-on pair with its condition.
#include "jfdata.h"
#include "tables.h"

// The watermark add-on runs when no job finishing is done, or when the watermark goes on the
// logical pages of an N-up layout (type 1) or on the sheet of a booklet (type 2):
// (iJobFinishType = 0) or ((iJobFinishType = 1) and (iJFWatermarkOnLogical = 1))
//   or ((iJobFinishType = 2) and (iJFWatermarkOnLogical = 0)).
constexpr DEPENDENCY DepWatermark[] = {
    DEP_REF(SREF_SS(iJobFinishType)), 0, DEP_EQ,
    DEP_REF(SREF_SS(iJobFinishType)), 1, DEP_EQ,
    DEP_REF(SREF_DOC(iJFWatermarkOnLogical)), 1, DEP_EQ, DEP_AND,
    DEP_REF(SREF_SS(iJobFinishType)), 2, DEP_EQ,
    DEP_REF(SREF_DOC(iJFWatermarkOnLogical)), 0, DEP_EQ, DEP_AND,
    DEP_OR, DEP_OR, DEP_END};
static_assert(SREF_SS(iJobFinishType) == 0xC0A4 && SREF_DOC(iJFWatermarkOnLogical) == 0x8764,
              "watermark program references");

// The job-finishing description of each printer index: every device shares JfData0.
const void *const aJFCoreData[NUM_DEVICES] = {
    &JfData0, &JfData0, &JfData0, &JfData0, &JfData0, &JfData0, &JfData0, &JfData0, &JfData0, &JfData0,
    &JfData0, &JfData0, &JfData0, &JfData0, &JfData0, &JfData0, &JfData0, &JfData0, &JfData0};
static_assert(NUM_DEVICES == 19, "one description pointer per device");

#define NO_MODULE {nullptr, nullptr, 0, -1, nullptr}

const MODULES Modules[NUM_MODULE_ENTRIES] = {
    /* 0 */ {u"", nullptr, 30, 760, nullptr},              // "Printer Driver"; add-ons from 30
    /* 1 */ {u"VARKO5L.DLL", nullptr, 1, 764, nullptr},    // language resources
    /* 2 */ {u"VARKO5X.DLL", nullptr, 2, 765, nullptr},    // font resources
    /* 3 */ {u"VARKO5C.DLL", nullptr, 3, 762, nullptr},    // dialog engine
    /* 4 */ {u"", nullptr, 4, 763, nullptr},               // "Property Sheet DLL"
    /* 5 */ {u"VARKO5P.DLL", nullptr, 5, 761, nullptr},    // PCL core
    /* 6 */ {u"VARKO5.HLP", nullptr, 0, -1, nullptr},      // help file
    /* 7 */ NO_MODULE,
    /* 8 */ {u"VARKO5J.DLL", aJFCoreData, 8, 768, nullptr}, // job-finishing core
    /* 9 */ NO_MODULE,
    /* 10 */ NO_MODULE,
    /* 11 */ NO_MODULE,
    /* 12 */ NO_MODULE,
    /* 13 */ {u"VARKO5Q.EXE", nullptr, 13, 771, nullptr},  // journal player
    /* 14 */ {u"VARKO5S.DLL", nullptr, 14, 770, nullptr},  // spooler shim
    /* 15 */ NO_MODULE,
    /* 16 */ NO_MODULE,
    /* 17 */ NO_MODULE,
    /* 18 */ NO_MODULE,
    /* 19 */ NO_MODULE,
    /* 20 */ NO_MODULE,
    /* 21 */ NO_MODULE,
    /* 22 */ NO_MODULE,
    /* 23 */ {u"", nullptr, 23, 762, nullptr},             // "UI Core DLL"
    /* 24 */ NO_MODULE,
    /* 25 */ NO_MODULE,
    /* 26 */ NO_MODULE,
    /* 27 */ NO_MODULE,
    /* 28 */ NO_MODULE,
    /* 29 */ NO_MODULE,
    /* 30 */ {u"VARKO5WK.DLL", nullptr, 6969, 10100, DepWatermark},  // add-on, graphics side
    /* 31 */ {u"VARKO5WU.DLL", nullptr, 6969, 10100, DepWatermark},  // add-on, interface side
};
