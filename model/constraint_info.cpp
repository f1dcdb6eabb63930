// The numbered warning conditions of the finishing constraints (IsDepInfo): each number names
// one combination the model's control events warn about.
#include <initializer_list>

#include "constraints.h"

namespace {

bool Any(LONG v, std::initializer_list<LONG> set) {
  for (LONG x : set)
    if (v == x) return true;
  return false;
}

bool SheetIn(const CDEVMODE *record, std::initializer_list<LONG> papers) {
  for (LONG n : papers)
    if (IsDepPaper(n, record)) return true;
  return false;
}

bool Between(LONG v, LONG lo, LONG hi) { return v >= lo && v <= hi; }

// Envelope-sized and odd sheets.
const std::initializer_list<LONG> kSmallSix = {PAPER_DL, PAPER_C5, PAPER_COM10, PAPER_MONARCH,
                                               PAPER_JPOST, PAPER_ISOB5};
const std::initializer_list<LONG> kSmallSeven = {PAPER_DL, PAPER_C5, PAPER_COM10, PAPER_MONARCH,
                                                 PAPER_JPOST, PAPER_ISOB5, PAPER_CUSTOM};

// Condition 22 and 221: a paper type the output tray cannot take.
bool TypeOutputClash(LONG type, LONG output) {
  return (Between(type, 7, 11) && (output == 5 || output >= 7)) ||
         (Any(type, {7, 10, 11}) && Any(output, {1, 4})) ||
         (Any(type, {7, 9, 10, 11}) && output == 3);
}

bool TypeAnyOf(const CDEVMODE *r, bool (*test)(LONG)) {
  return test(r->iMediaType) || test(r->iDiffFirstPaperType) || test(r->iInterleaveType);
}

}  // namespace

LONG IsDepInfo(LONG condition, const CDEVMODE *record, const CDEVMODE_PS *ps, CDEVMODE_SS *ss) {
  if (!record || !ps || !ss) return 0;
  const CDEVMODE *r = record;
  const LONG output = r->iPaperOutput;
  switch (condition) {
    case 1:
      return SheetIn(r, kSmallSeven) || ps->iDuplexUnit == 0;
    case 2:
      return r->iDuplex != 0 && SheetIn(r, kSmallSeven);
    case 3:
      return r->iDuplex == 3 && r->iPamphlet == 0;
    case 4:
      return r->iDuplex == 3 &&
             ((r->iPamphlet == 0 &&
               !Any(r->iPaperSize, {PAPER_A4, PAPER_A5, PAPER_B5, PAPER_LETTER, PAPER_INVOICE, PAPER_16K})) ||
              (r->iPamphlet == 1 &&
               !Any(r->iPaperSize, {PAPER_A3, PAPER_A4, PAPER_B4, PAPER_LEDGER, PAPER_LETTER, PAPER_8K})));
    case 5:
      return r->fIleaveCheckBox == 1 && (ps->iDrawerUnit != 0 || ps->fBypassUnit == 1);
    case 6:
      return r->iDuplex != 0;
    case 7:
    case 42:
      return r->iStaple != 0 || r->iPunch != 0;
    case 8: {
      if (r->iStaple != 0 || r->iPunch != 0) return 0;
      // Evaluated in this order: the tray tests leave iCurrentTrayPaperSize behind for the
      // last term.
      if (ps->fSaddleUnit == 1 && ps->fPunchUnit != 0 &&
          (!IsPunchPaper(r, ps, ss) || !IsStaplePaper(r, ps, ss)))
        return 1;
      if (ps->fSaddleUnit == 1 && r->iDuplex != 3 &&
          !SheetIn(r, {PAPER_A3, PAPER_A4, PAPER_B4, PAPER_B5, PAPER_LEDGER, PAPER_LETTER, PAPER_LEGAL,
                       PAPER_FOOLSCAP, PAPER_8K, PAPER_16K}))
        return 1;
      if (!IsStaplePaper(r, ps, ss)) return 1;
      if (ps->iFinisherUnit == 2 && !SheetIn(r, {PAPER_A4, PAPER_B5, PAPER_LETTER, PAPER_16K})) return 1;
      if (IsCase1(r->iMultiPaperInd, r, ps, ss) && ps->fSaddleUnit == 1 && ps->fPunchUnit == 0 &&
          Any(static_cast<LONG>(ss->iCurrentTrayPaperSize), {6, 16}))
        return 1;
      return ps->iFinisherUnit == 2 && Any(static_cast<LONG>(ss->iCurrentTrayPaperSize), {2, 6, 9, 16});
    }
    case 9:
      return (r->iStaple != 0 && !IsStaplePaper(r, ps, ss)) || (r->iPunch == 1 && !IsPunchPaper(r, ps, ss));
    case 10:
      return r->fFitToPageCheckBox == 1 || r->iDuplex == 3;
    case 11:
      return r->fFitToPageCheckBox == 1 || r->iMultiImage != 0;
    case 12:
      return r->iDuplex == 3 || r->iMultiImage != 0;
    case 15: {
      const LONG source = r->iPaperSource;
      if (Any(source, {1, 2})) return SheetIn(r, {PAPER_DL, PAPER_C5, PAPER_COM10, PAPER_MONARCH, PAPER_ISOB5});
      if (source == 3) return !SheetIn(r, {PAPER_A4, PAPER_B5, PAPER_LETTER, PAPER_16K});
      if (Any(source, {5, 6}))
        return SheetIn(r, {PAPER_A5, PAPER_INVOICE, PAPER_DL, PAPER_C5, PAPER_COM10, PAPER_MONARCH,
                           PAPER_JPOST, PAPER_ISOB5, PAPER_CUSTOM});
      if (source == 7) return !SheetIn(r, {PAPER_A4, PAPER_LETTER});
      return 0;
    }
    case 16:
      if (output == 3) return !SheetIn(r, {PAPER_A4, PAPER_B5, PAPER_LETTER, PAPER_16K});
      if (output == 5) return !SheetIn(r, {PAPER_A3, PAPER_A4, PAPER_B4, PAPER_LEDGER, PAPER_LETTER});
      if (Between(output, 7, 13))
        return SheetIn(r, {PAPER_A5, PAPER_INVOICE, PAPER_DL, PAPER_C5, PAPER_COM10, PAPER_MONARCH,
                           PAPER_JPOST, PAPER_ISOB5, PAPER_CUSTOM});
      if (Any(output, {1, 4})) return SheetIn(r, kSmallSix);
      return 0;
    case 19:
      return r->iMediaType == 2 || Between(r->iMediaType, 7, 11);
    case 20:
      return (r->iMediaType == 2 || Between(r->iMediaType, 7, 11)) && r->iDuplex != 0;
    case 21:
      return (SheetIn(r, kSmallSix) && TypeAnyOf(r, [](LONG v) { return Between(v, 1, 9); })) ||
             (!SheetIn(r, {PAPER_DL, PAPER_C5, PAPER_COM10, PAPER_MONARCH, PAPER_ISOB5, PAPER_CUSTOM}) &&
              TypeAnyOf(r, [](LONG v) { return v == 10; })) ||
             (!SheetIn(r, {PAPER_JPOST, PAPER_CUSTOM}) && TypeAnyOf(r, [](LONG v) { return v == 11; }));
    case 22:
      return TypeOutputClash(r->iMediaType, output);
    case 33:
      return r->fDiffFirstPaperCheckBox == 1 && (ps->iDrawerUnit != 0 || ps->fBypassUnit == 1);
    case 38:
      return Any(r->iMediaType, {7, 9, 10, 11}) || Any(r->iDiffFirstPaperType, {7, 9, 10, 11}) ||
             (r->iMediaType == 8 && r->iPunch == 0);
    case 39:
      return (Any(r->iMediaType, {7, 9, 10, 11}) && (r->iStaple != 0 || r->iPunch != 0)) ||
             (r->iMediaType == 8 && r->iStaple != 0);
    case 71:
      return (ps->iFinisherUnit == 2 && r->iStaple != 0) || (ps->fSaddleUnit == 1 && r->iStaple == 1) ||
             r->iPunch != 0;
    case 82:
      return Any(r->iPaperSize, {PAPER_LEGAL, PAPER_EXECUTIVE}) || Between(r->iPaperSize, PAPER_FOOLSCAP, PAPER_CUSTOM);
    case 83:
      return IsDepend(ConstraintProgram(RULE_TYPE_PLAIN), r, ps, ss) == 0;
    case 201:
      return (r->iDiffFirstPaperType == 2 || Between(r->iDiffFirstPaperType, 7, 11)) && r->fDiffFirstDuplex == 1;
    case 221:
      return TypeOutputClash(r->iDiffFirstPaperType, output);
    case 222:
      return (Between(r->iInterleaveType, 7, 11) && (output == 3 || output == 5 || output >= 7)) ||
             (Any(r->iInterleaveType, {7, 10}) && Any(output, {1, 4}));
    case 223:
      return r->fIleaveCheckBox == 1 && (output == 3 || output == 5 || output >= 7);
    case 391:
      return Any(r->iDiffFirstPaperType, {7, 9, 10, 11}) && (r->iStaple != 0 || r->iPunch != 0);
    default:
      return 0;
  }
}
