// Option-constraint checks of this model's finishing hardware (duplex unit, drawers, bypass,
// finishers with staple, saddle stitch and punch): the rule evaluator IsDepend and its rule
// programs, the sheet and tray tests, the staple and punch tests, the numbered warning
// conditions, the repair step CheckUICBValue and the finishing rules run at every validation.
//
// Every function reads the three parts of one settings record: the document part (`record`,
// from the record start), the printer-sticky part (`ps`) and the run-time part (`ss`). A
// caller finds ps and ss through the model control block's offsets, never through the
// record's own iOffsetPS/iOffsetSS (those may come from outside the process).
#pragma once

#include <windows.h>

#include "cdevmode.h"
#include "mcb.h"
#include "modeldata.h"

// Paper indexes of the model's paper list, as the rules name them.
enum : LONG {
  PAPER_A3 = 0, PAPER_A4 = 1, PAPER_A5 = 2, PAPER_B4 = 3, PAPER_B5 = 4, PAPER_LEDGER = 5,
  PAPER_LETTER = 6, PAPER_LEGAL = 7, PAPER_EXECUTIVE = 8, PAPER_INVOICE = 9,
  PAPER_FOOLSCAP = 10, PAPER_8K = 11, PAPER_16K = 12, PAPER_DL = 13, PAPER_C5 = 14,
  PAPER_COM10 = 15, PAPER_MONARCH = 16, PAPER_JPOST = 17, PAPER_ISOB5 = 18, PAPER_CUSTOM = 19,
};
// iCurrentTrayPaperSize when the selected source reports nothing.
constexpr LONG TRAY_STATUS_NONE = 99;

// The rule programs, by name. IsDependEvaluate numbers only the first four.
enum ConstraintRule : int {
  RULE_STAPLE1_ON = 0,      // DepStaple1ON
  RULE_STAPLE2_ON = 1,      // DepStaple2ON
  RULE_PUNCH_DISABLE = 2,   // DepPunchDisable
  RULE_PUNCH = 3,           // DepPunch
  RULE_PORT_STYLE,          // DepPortStyle (PORT)
  RULE_LAND_STYLE,          // DepLandStyle (LAND)
  RULE_CENTER_TRAY,         // output trays
  RULE_LEFT_TRAY,
  RULE_FINISHER_TOP_TRAY,
  RULE_OFFSET_B_TRAY,
  RULE_OFFSET_S_TRAY,
  RULE_MAILBIN_TOP,
  RULE_MAILBIN_1234567,
  RULE_BYPASS,              // paper sources
  RULE_TRAY1,
  RULE_TRAY2,
  RULE_TRAY34,
  RULE_TRAY_LCT,
  RULE_TYPE_PLAIN,          // paper types
  RULE_TYPE_ENVELOPE,
  RULE_TYPE_JPOST,
  RULE_TYPE_IGNORE,
  RULE_COUNT
};

// The program of a rule (ended by DEP_END) and its length in words with the end; nullptr and 0
// for a number outside the list.
const DEPENDENCY *ConstraintProgram(int rule);
size_t ConstraintProgramLength(int rule);

// The rule evaluator: a postfix machine over the three parts with a stack of 100 values. The
// comparisons, "and", "or" and "not" (codes -1 to -9) are its whole operator set; a word from
// -47 to -11 makes the result 0 at once. Words with section bits 1, 2, 3 read the printer-sticky,
// document or run-time part; a reference outside its part reads 0. The result is the bottom
// value of the stack at -10 (0 for an empty program or none); a full stack drops pushes and an
// empty one pops 0.
LONG IsDepend(const DEPENDENCY *program, const CDEVMODE *record, const CDEVMODE_PS *ps,
              const CDEVMODE_SS *ss);
// Rules 0 to 3 (see ConstraintRule); 1 when the program's value is not 0; any other number 0.
LONG IsDependEvaluate(int rule, const CDEVMODE *record, const CDEVMODE_PS *ps,
                      const CDEVMODE_SS *ss);

// The sheet test: whether paper n is the sheet actually fed (pamphlets tile two pages on a
// sheet twice the size; fit-to-page feeds iMultiPaperInd).
LONG IsDepPaper(LONG n, const CDEVMODE *record);
// The tray test: stores the selected source's tray status in iCurrentTrayPaperSize and whether
// it reports `paper` in iCase1Check; the latter is the result.
LONG IsCase1(LONG paper, const CDEVMODE *record, const CDEVMODE_PS *ps, CDEVMODE_SS *ss);
// Whether the staple choice (iStaple) fits the sheet, tray and binding; runs IsCase1 first.
LONG IsStaplePaper(const CDEVMODE *record, const CDEVMODE_PS *ps, CDEVMODE_SS *ss);
// Whether a punch fits; runs IsCase1 first.
LONG IsPunchPaper(const CDEVMODE *record, const CDEVMODE_PS *ps, CDEVMODE_SS *ss);
// The numbered warning conditions of the model's control events; unknown numbers give 0.
LONG IsDepInfo(LONG condition, const CDEVMODE *record, const CDEVMODE_PS *ps, CDEVMODE_SS *ss);

// The default output tray for the installed finisher.
void SetOutputDefault(CDEVMODE *record, const CDEVMODE_PS *ps);
// Brings the record back to a combination the hardware allows.
void CheckUICBValue(CDEVMODE *record, CDEVMODE_PS *ps, CDEVMODE_SS *ss);
// The finishing rules run whenever a record is validated: left-offset shift, forced duplex for
// pamphlets, half-size pages for the booklet layouts, then CheckUICBValue. The parts are found
// through the MCB's offsets (the model's own layout without an MCB). `second` is not read.
void JobFinishingDependencies(const MCB *mcb, CDEVMODE *record, const CDEVMODE *second);
