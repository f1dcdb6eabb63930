// The dependency programs of the user-interface tables: the programs that open the pop-up
// dialogs, and the disable, hide and availability programs of the controls. Choices the option
// constraints forbid (constraint_programs.h) are the same programs here, so a choice the rules
// refuse is never offered on a page; the rest are the device's plain option dependencies
// (no duplex unit: no 2-sided printing; no finisher: no staple; ...).
#pragma once

#include "constraint_programs.h"
#include "tables.h"
#include "uitables.h"

namespace ui {

using rules::by;
using rules::d;
using rules::dr;
using rules::du;
using rules::fdf;
using rules::fI;
using rules::fin;
using rules::mi;
using rules::sad;
using rules::u;

// ---- pop-up dialogs --------------------------------------------------------------------------
// A button's click counter c opens its dialog once per click: true when the first record's
// counter differs from the second's, copying it into the second (-11 c -12 c c -11 -22 c -12
// -2 -10), so a refresh without a click finds both equal.
template <SETTINGREF C>
inline constexpr DEPENDENCY kClickCounter[] = {
    DEP_SECOND, DEP_REF(C), DEP_FIRST, DEP_REF(C), DEP_REF(C), DEP_SECOND,
    DEP_STORE,  DEP_REF(C), DEP_FIRST, DEP_NE,     DEP_END};

// The Save button's callback sets UserSaveButton to 1 on a click it accepts and back to 0 on
// every other event, so the dialog that names the set opens while that word is 1 (a counter
// program would also open it for a click the callback refused).
inline constexpr auto kSaveButton = DepProgram(DepField(SREF_SS(UserSaveButton)) == 1);

// ---- disable and hide programs ------------------------------------------------------------------
constexpr auto gm = DepField(SREF_DOC(iGraphicsMode));
constexpr auto fit = DepField(SREF_DOC(fFitToPageCheckBox));
constexpr auto units = DepField(SREF_SS(iPaperUnits));

inline constexpr auto kDuplexUnit = DepProgram(du == 1);
inline constexpr auto kNoDuplexUnit = DepProgram(du != 1);
inline constexpr auto kNotPamphlet = DepProgram(d != 3);
inline constexpr auto kNoNUp = DepProgram(mi == 0);
inline constexpr auto kNoFinisher = DepProgram(fin != 2 && sad != 1);
inline constexpr auto kNoPunchFinisher = DepProgram(fin == 0 && sad != 1);
inline constexpr auto kNoFitToPage = DepProgram(fit == 0);
inline constexpr auto kNoDiffFirst = DepProgram(fdf == 0);
inline constexpr auto kNoDiffFirstDuplex = DepProgram(fdf == 0 || du != 1);
inline constexpr auto kNoInterleave = DepProgram(fI == 0);
inline constexpr auto kUnitsInches = DepProgram(units == 1);
inline constexpr auto kUnitsMillimetres = DepProgram(units == 0);
// TrueType as graphics only in raster mode (the graphics-mode callback clears it for vector).
inline constexpr auto kNotVector = DepProgram(gm != 1);
// A tray-status field is edited only for a tray the device has.
inline constexpr auto kNoBypassUnit = DepProgram(by != 1);
inline constexpr auto kNoTray2 = DepProgram(dr == 0);
inline constexpr auto kNo3TrayDesk = DepProgram(dr != 2);
inline constexpr auto kNoLCT = DepProgram(dr != 3);
// The saddle-stitch and punch options need the finisher's paper path.
inline constexpr auto kNoSaddlePath = DepProgram(fin == 2);

// An information picture is hidden while its warning flag is clear.
template <SETTINGREF F>
inline constexpr DEPENDENCY kFlagClear[] = {DEP_REF(F), 0, DEP_EQ, DEP_END};

// ---- the printer picture's option groups ----------------------------------------------------------
inline constexpr auto kDrawerNone = DepProgram(dr == 0);
inline constexpr auto kDrawerMPD = DepProgram(dr == 1);
inline constexpr auto kDrawer3Tray = DepProgram(dr == 2);
inline constexpr auto kDrawerLCT = DepProgram(dr == 3);
inline constexpr auto kFinisherNone = DepProgram(fin == 0);
inline constexpr auto kFinisherMailBin = DepProgram(fin == 1);
inline constexpr auto kFinisherUnit = DepProgram(fin == 2);
inline constexpr auto kBypassUnit = DepProgram(by == 1);
inline constexpr auto kSaddleUnit = DepProgram(sad == 1);
inline constexpr auto kPunch1 = DepProgram(u == 1);
inline constexpr auto kPunch2 = DepProgram(u == 2);
inline constexpr auto kPunch3 = DepProgram(u == 3);
inline constexpr auto kPunch4 = DepProgram(u == 4);
inline constexpr auto kScannerUnit = DepProgram(DepField(SREF_PS(fScannerUnit)) == 1);
inline constexpr auto kCopierUnit = DepProgram(DepField(SREF_PS(fCopierUnit)) == 1);
inline constexpr auto kTray2Present = DepProgram(dr != 0);

}  // namespace ui
