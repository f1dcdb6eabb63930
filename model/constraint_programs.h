// The rule programs of the finishing, output-tray, paper-source and paper-type constraints,
// written in their readable infix form and turned into postfix programs at compile time
// (depbuilder.h). The rule evaluator (constraint_rules.cpp) and the user-interface tables,
// whose list entries are offered only where these rules allow them, share these programs.
#pragma once

#include "depbuilder.h"
#include "settingref.h"

// The rules below are written exactly as the model states them, relying on "and" binding tighter
// than "or"; extra parentheses would only hide that they match the model's text.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"

namespace rules {

// ---- fields the rules read ----------------------------------------------------------------------
constexpr auto d = DepField(SREF_DOC(iDuplex));
constexpr auto o = DepField(SREF_DOC(iOrientation));
constexpr auto mi = DepField(SREF_DOC(iMultiImage));
constexpr auto m = DepField(SREF_DOC(iMultiPaperInd));
constexpr auto e = DepField(SREF_DOC(iBindingEdge));
constexpr auto st = DepField(SREF_DOC(iStaple));
constexpr auto pu = DepField(SREF_DOC(iPunch));
constexpr auto mt = DepField(SREF_DOC(iMediaType));
constexpr auto dfp = DepField(SREF_DOC(iDiffFirstPaperType));
constexpr auto fdf = DepField(SREF_DOC(fDiffFirstPaperCheckBox));
constexpr auto it = DepField(SREF_DOC(iInterleaveType));
constexpr auto fI = DepField(SREF_DOC(fIleaveCheckBox));
constexpr auto src = DepField(SREF_DOC(iPaperSource));
constexpr auto du = DepField(SREF_PS(iDuplexUnit));
constexpr auto dr = DepField(SREF_PS(iDrawerUnit));
constexpr auto by = DepField(SREF_PS(fBypassUnit));
constexpr auto fin = DepField(SREF_PS(iFinisherUnit));
constexpr auto sad = DepField(SREF_PS(fSaddleUnit));
constexpr auto u = DepField(SREF_PS(fPunchUnit));
constexpr auto t = DepField(SREF_SS(iCurrentTrayPaperSize));
constexpr auto c1 = DepField(SREF_SS(iCase1Check));

// ---- the page style terms -----------------------------------------------------------------------
constexpr auto PORT = (In(mi, 0, 2) && o == 0 || In(mi, 1, 3, 4) && o == 1) && d != 3 ||
                      o == 1 && d == 3;
constexpr auto LAND = (In(mi, 0, 2) && o == 1 || In(mi, 1, 3, 4) && o == 0) && d != 3 ||
                      o == 0 && d == 3;

// ---- staple and punch -----------------------------------------------------------------------------
inline constexpr auto kStaple1On = DepProgram(
    d != 3 && (!(In(m, 0, 3, 5, 7, 10, 11, 2, 8, 9) && fin == 2) && !(c1 == 1) ||
               (In(t, 1, 5, 8, 15) || In(t, 2, 9) && sad == 1) && c1 == 1));

inline constexpr auto kStaple2On = DepProgram(
    (sad == 1 && (m == 1 || m == 6 ||
                  In(m, 0, 3, 5, 7, 10, 11) && (e == 2 && PORT || In(e, 0, 1) && LAND)) ||
     (sad == 1 && In(m, 4, 12) || fin == 2 && In(m, 1, 4, 6, 12)) &&
         (In(e, 0, 1) && PORT || e == 2 && LAND) && d != 3) &&
        !(c1 == 1) ||
    (sad == 1 && In(t, 2, 9) && (e == 2 && PORT || In(e, 0, 1) && LAND) ||
     In(t, 1, 5, 8, 15) && (In(e, 0, 1) && PORT || e == 2 && LAND) && d != 3) &&
        c1 == 1);

// Punch: A and B are the two binding sides relative to the page style.
constexpr auto A = PORT && e == 2 || LAND && In(e, 0, 1);
constexpr auto B = PORT && In(e, 0, 1) || LAND && e == 2;
constexpr auto X = m == 6 && A || In(m, 7, 10);
constexpr auto kPunchExpr =
    ((In(t, 2, 9, 6, 16) && A || In(t, 1, 5, 8, 15) && B) && (u == 1 || X && u == 2 || u == 4) ||
     (In(t, 1, 8) && B || t == 9 && A) && u == 2 && !(X && u == 2) || t == 1 && B && u == 3) &&
        c1 == 1 ||
    ((In(m, 0, 3, 5, 7, 10, 11, 8) && A || In(m, 1, 4, 6, 12)) &&
         (u == 1 || X && u == 2 || u == 4) ||
     (In(m, 0, 5, 7, 10) && A || m == 6 || m == 1 && B) && u == 2 && !(X && u == 2) ||
     (m == 0 && A || m == 1 && B) && u == 3) &&
        !(c1 == 1);
inline constexpr auto kPunch = DepProgram(kPunchExpr);

constexpr auto kNoFeedTray = dr == 0 && by != 1;
inline constexpr auto kPunchDisable = DepProgram(
    fI == 1 && !kNoFeedTray || !kPunchExpr || Between(mt, 7, 11) && mt != 8 ||
    Between(dfp, 7, 11) && dfp != 8 && fdf == 1 && !kNoFeedTray || u == 0 || d == 3);

// ---- output trays ----------------------------------------------------------------------------------
constexpr auto kLeftPaperAndTypes =
    !Between(m, 13, 18) && In(mt, 0, 1, 2, 3, 4, 5, 6, 8, 9, 12) &&
    (In(dfp, 0, 1, 2, 3, 4, 5, 6, 8, 9) || fdf == 0) && (In(it, 0, 1, 2, 3, 4, 5, 6, 8, 9) || fI == 0);
inline constexpr auto kCenterTray = DepProgram(fin == 0 && st == 0 && pu == 0);
inline constexpr auto kLeftTray = DepProgram(kLeftPaperAndTypes && du == 1 && sad != 1 && st == 0);
inline constexpr auto kFinisherTopTray = DepProgram(fin == 2 && st == 0);
inline constexpr auto kOffsetBTray = DepProgram(
    In(m, 1, 4, 6, 12) && In(mt, 0, 1, 2, 3, 4, 5, 6, 8, 12) &&
    (In(dfp, 0, 1, 2, 3, 4, 5, 6, 8) || fdf == 0) && (In(it, 0, 1, 2, 3, 4, 5, 6, 8) || fI == 0) &&
    fin == 2);
inline constexpr auto kOffsetSTray = DepProgram(kLeftPaperAndTypes && sad == 1 && !(st == 2 && d == 3));
inline constexpr auto kMailBinTop = DepProgram(fin == 1 && pu == 0 && st == 0);
inline constexpr auto kMailBin1234567 = DepProgram(
    !(In(m, 2, 9) || Between(m, 13, 19)) && (Between(mt, 0, 6) || mt == 12) &&
    (Between(dfp, 0, 6) || fdf == 0) && (Between(it, 0, 6) || fI == 0) && fI == 0 && fin == 1 &&
    pu == 0 && st == 0);

// ---- paper sources -----------------------------------------------------------------------------------
constexpr auto kSaddleBooklet = sad == 1 && st == 2 && d == 3 && fI == 0;
inline constexpr auto kBypass = DepProgram(by == 1 && !In(m, 13, 14, 15, 16, 18));
inline constexpr auto kTray1 = DepProgram(fI == 0 && In(m, 1, 4, 6, 12) && !kSaddleBooklet);
inline constexpr auto kTray2 = DepProgram(dr != 0);
inline constexpr auto kTray34 =
    DepProgram(dr == 2 && fI == 0 && In(m, 0, 1, 3, 4, 5, 6, 7, 8, 10, 11, 12));
inline constexpr auto kTrayLCT = DepProgram(dr == 3 && fI == 0 && In(m, 1, 6) && !kSaddleBooklet);

// ---- paper types -------------------------------------------------------------------------------------
inline constexpr auto kTypePlain = DepProgram(!Between(m, 13, 18));
inline constexpr auto kTypeEnvelope = DepProgram(In(m, 13, 14, 15, 16, 18, 19));
inline constexpr auto kTypeJPost = DepProgram(In(m, 17, 19));
inline constexpr auto kTypeIgnore = DepProgram(src != 0);

inline constexpr auto kPortStyle = DepProgram(PORT);
inline constexpr auto kLandStyle = DepProgram(LAND);

}  // namespace rules

#pragma GCC diagnostic pop
