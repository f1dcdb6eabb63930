// The model's job-finishing description, JfData0, with the tables and programs it names. Every
// device of the model shares it (aJFCoreData), so the graphics driver offers every first-pass
// job to the job-finishing core, which records it only when its settings need the journal.
#include "jfdata.h"
#include "tables.h"

namespace {

// Value tables are indexed by the setting's value (0, 1, 2 ...).
constexpr LONG kLayoutMap[] = {1, 2, 3, 1, 2, 3};               // N-up order by iPageLayout
constexpr LONG kScaleTypeMap[] = {3, 3, 2, 2, 5, 6, 7, 1};      // layout kind by iJFOption
constexpr LONG kBindMap[] = {0, 0, 0, 0, 0, 0, 0, 0};           // booklet kind by iJFOption
constexpr LONG kPrintOrderMap[] = {1, 3, 4, 4};                 // by PrintOrder
constexpr LONG kPositionMap[] = {0x11, 0x12, 0x14, 0x21, 0x22, 0x24, 0x41, 0x42, 0x44};
constexpr LONG kPageChangeMap[] = {0x101, 0x105, 0x102, 0x801, 0x201, 0x401, 0};
constexpr JFGRIDENTRY kMultipleImages[] = {{2, 1}, {4, 2}, {6, 2}, {8, 2}, {-1, 0}};
constexpr JFBOOKLETENTRY kBookletMap[] = {{JFBOOKLET_END, 0, 0, 0}};
constexpr WORD BorderArea1[] = {20, 30, 20, 30};
// Record 0: no border. Record 1: borders around the sides as single lines (0x0101), solid
// (width code 2), one unit wide. Both keep the back-side word 0x0015.
constexpr JFBORDERRECORD kBorderTypeMap[] = {
    {{0x0000, 0x0015, 0, 0, 0, 0, 0, 0}, nullptr},
    {{0x0101, 0x0015, 0, 0, 2, 1, 0, 0}, BorderArea1},
};
// One record of kind 3: the model answers the rotation at the end of the job.
constexpr JFROTATIONRECORD kRotationMap[] = {{3, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}};

#define VALUES(table) {sizeof(table) / sizeof(table[0]), table}
constexpr JFVALUETABLE LayoutMap = VALUES(kLayoutMap);
constexpr JFVALUETABLE ScaleTypeMap = VALUES(kScaleTypeMap);
constexpr JFVALUETABLE BindMap = VALUES(kBindMap);
constexpr JFVALUETABLE PrintOrderMap = VALUES(kPrintOrderMap);
constexpr JFVALUETABLE PositionMap = VALUES(kPositionMap);
constexpr JFVALUETABLE PageChangeMap = VALUES(kPageChangeMap);
constexpr JFGRIDTABLE MultipleImagesTable = VALUES(kMultipleImages);
constexpr JFBOOKLETTABLE BookletMap = VALUES(kBookletMap);
constexpr JFBORDERTABLE BorderTypeMap = VALUES(kBorderTypeMap);
constexpr JFROTATIONTABLE RotationMap = VALUES(kRotationMap);
#undef VALUES

constexpr DEPENDENCY DepForceJobFinish[] = {DEP_REF(SREF_DOC(fEnableCharSubst)), 1, DEP_EQ, DEP_END};
constexpr DEPENDENCY DepScaleBorders[] = {DEP_REF(SREF_DOC(fScaleBorders)), 1, DEP_EQ, DEP_END};
constexpr DEPENDENCY DepRightToLeft[] = {DEP_REF(SREF_DOC(fRightToLeft)), 1, DEP_EQ, DEP_END};
constexpr DEPENDENCY DepHideJFPlayer[] = {DEP_REF(SREF_PS(fHideJFPlayer)), 1, DEP_EQ, DEP_END};

}  // namespace

// Not referenced by JfData0; kept with the description they belong to.
extern const WORD BorderDS[4];
extern const WORD BorderLP[4];
const WORD BorderDS[4] = {1, 1, 40, 40};
const WORD BorderLP[4] = {10, 10, 10, 10};

const JFDATA JfData0 = {
    JFDATA_VERSION,
    sizeof(JFDATA),
    JFDATA_FLAG_PRINTER_DUPLEXES,
    nullptr,            // page-start list
    nullptr,            // page-end list
    DepForceJobFinish,
    nullptr,            // manual duplex in reverse order
    SREF_DOC(iPageLayout),
    SREF_DOC(iJFOption),
    SREF_DOC(iBorderType),
    SREF_DOC(iJFOption),
    0,
    SREF_DOC(PrintOrder),
    SREF_DOC(iMultiPaperInd),
    SREF_DOC(iScalePosition),
    SREF_DOC(iScaleFactor),
    SREF_DOC(iSizeUnits),
    SREF_DOC(iPageChange),
    SREF_DOC(iPosterOverlap),
    &LayoutMap,
    &ScaleTypeMap,
    &BorderTypeMap,
    &BindMap,
    &BookletMap,
    &MultipleImagesTable,
    &PrintOrderMap,
    &PositionMap,
    &PageChangeMap,
    nullptr,            // value program
    DepScaleBorders,
    DepRightToLeft,
    nullptr,            // the printer duplexes by itself
    DepAlways,          // the printer collates by itself
    SREF_DOC(iRotationRule),
    &RotationMap,
    DepHideJFPlayer,
    DepAlways,          // drop a trailing blank side
    0,                  // repeat mode
    nullptr,
};
