// The model's overlay configuration: language-module strings 351 to 372 and 6500 to 6545, the
// five overlay destinations with their delete marks in the run-time part, the one overlay
// list box of the Overlays page and its callback ids.
#include <cstddef>

#include "cdevmode.h"
#include "macroinfo.h"

namespace {

#define RUN_TIME(field) {MACROFIELD_RUN_TIME, static_cast<LONG>(offsetof(CDEVMODE_SS, field))}
#define DOCUMENT(field) {MACROFIELD_DOCUMENT, static_cast<LONG>(offsetof(CDEVMODE, field))}

const MACRODEST kDestinations[] = {
    {RUN_TIME(DeleteLocalHardDisk), 6500},  {RUN_TIME(DeletePrinterMemory), 6502},
    {RUN_TIME(DeletePrinterHardDisk), 6504}, {RUN_TIME(DeletePCMCIAUpper), 6506},
    {RUN_TIME(DeletePCMCIALower), 6508},
};

const MACROLISTBOX kListBoxes[] = {
    {DOCUMENT(iMacroID), DOCUMENT(iMacroDest), DOCUMENT(szMacro), 355},
};

#undef RUN_TIME
#undef DOCUMENT

}  // namespace

const NEWMACROINFO NewMacroInfo = {
    351, 371, 352, 354, 355, 361, 360, 370, 362, 363, 372, 6545, 367, 359, 358, 357, 356,
    5,   kDestinations,
    1,   kListBoxes,
    362, 353, 354, 356, 357, 358, 360, 359,
    MACRO_OPTION_CAPTURE_CANCEL | MACRO_OPTION_FORGET_DECLINED | MACRO_OPTION_DELETE_YES_NO,
    363, 364,
};
