// The sheet and tray tests and the staple and punch decisions of the finishing constraints.
// The staple and punch decisions are written as the model's decision tables: one table of
// sheets and tray codes per case, read by staple value, punch-unit kind and binding side.
#include <initializer_list>

#include "constraints.h"

namespace {

bool Any(LONG v, std::initializer_list<LONG> set) {
  for (LONG x : set)
    if (v == x) return true;
  return false;
}

// The sheet actually fed is one of `papers`.
bool SheetIn(const CDEVMODE *record, std::initializer_list<LONG> papers) {
  for (LONG n : papers)
    if (IsDepPaper(n, record)) return true;
  return false;
}

bool TiledPamphlet(const CDEVMODE *r) { return r->iDuplex == 3 && r->iPamphlet == 0; }

// Tray-status codes: normal feed N and rotated feed R of A4, B5, Letter, 16K.
bool InN(LONG t) { return Any(t, {1, 5, 8, 15}); }
bool InR(LONG t) { return Any(t, {2, 6, 9, 16}); }

bool Port(const CDEVMODE *r, const CDEVMODE_PS *ps, const CDEVMODE_SS *ss) {
  return IsDepend(ConstraintProgram(RULE_PORT_STYLE), r, ps, ss) != 0;
}
bool Land(const CDEVMODE *r, const CDEVMODE_PS *ps, const CDEVMODE_SS *ss) {
  return IsDepend(ConstraintProgram(RULE_LAND_STYLE), r, ps, ss) != 0;
}

}  // namespace

LONG IsDepPaper(LONG n, const CDEVMODE *record) {
  if (!record || n >= 20) return 0;
  const LONG b = record->fFitToPageCheckBox == 0   ? record->iPaperSize
                 : record->fFitToPageCheckBox == 1 ? record->iMultiPaperInd
                                                   : 0;
  const bool tiled = TiledPamphlet(record);
  switch (n) {
    case PAPER_A3:
    case PAPER_A4:
    case PAPER_B4:
      // A tiled pamphlet puts two pages on the next larger sheet (A4 on A3, A5 on A4, B5 on B4).
      return (b == n && !tiled) || (record->iPaperSize == n + 1 && tiled);
    case PAPER_A5:
    case PAPER_B5:
    case PAPER_INVOICE:
      return b == n && !tiled;
    case PAPER_LEDGER:
      return (b == n && !tiled) || (record->iPaperSize == PAPER_LETTER && tiled);
    case PAPER_LETTER:
      return (b == n && !tiled) || (record->iPaperSize == PAPER_INVOICE && tiled);
    case PAPER_CUSTOM:
      return record->fFitToPageCheckBox == 0 && record->iPaperSize == PAPER_CUSTOM;
    default:
      return b == n;
  }
}

LONG IsCase1(LONG paper, const CDEVMODE *record, const CDEVMODE_PS *ps, CDEVMODE_SS *ss) {
  if (!record || !ps || !ss) return 0;
  LONG t;
  switch (record->iPaperSource) {
    case 1: t = ps->iSetStatusBypass; break;
    case 2: t = ps->iSetStatusBypassManual; break;
    case 3: t = ps->iSetStatusTray1; break;
    case 4: t = ps->iSetStatusTray2; break;
    case 5: t = ps->iSetStatusTray3; break;
    case 6: t = ps->iSetStatusTray4; break;
    case 7: t = ps->iSetStatusLCT; break;
    default: t = TRAY_STATUS_NONE; break;
  }
  ss->iCurrentTrayPaperSize = static_cast<DWORD>(t);
  ss->iCase1Check = 0;
  LONG code;
  switch (paper) {
    case PAPER_A4: code = 2; break;
    case PAPER_B5: code = 6; break;
    case PAPER_LETTER: code = 9; break;
    case PAPER_16K: code = 16; break;
    default: return 0;
  }
  if (t == code || t == code - 1) {
    ss->iCase1Check = 1;
    return 1;
  }
  return 0;
}

LONG IsStaplePaper(const CDEVMODE *record, const CDEVMODE_PS *ps, CDEVMODE_SS *ss) {
  if (!record || !ps || !ss) return 0;
  const LONG staple = record->iStaple;
  // 1. sheets no finisher staples
  if (staple != 0 &&
      SheetIn(record, {PAPER_A5, PAPER_EXECUTIVE, PAPER_INVOICE, PAPER_DL, PAPER_C5, PAPER_COM10,
                       PAPER_MONARCH, PAPER_JPOST, PAPER_ISOB5, PAPER_CUSTOM}))
    return 0;
  // 2.
  const LONG matched = IsCase1(record->iMultiPaperInd, record, ps, ss);
  const LONG t = static_cast<LONG>(ss->iCurrentTrayPaperSize);
  const LONG F = record->iDuplex != 3 ? 1 : 0;
  const LONG e = record->iBindingEdge;
  const bool port = Port(record, ps, ss);
  // With PORT the long-edge binding (e = 2) is the "same side"; without it the sides swap.
  const bool sameSide = port ? e == 2 : e != 2;
  const bool fin2 = ps->iFinisherUnit == 2;
  LONG r = 0;

  if (matched) {
    // 3.1 the saddle unit does not fold B5 or 16K from the tray in a pamphlet
    if (ps->fSaddleUnit == 1 && record->iDuplex == 3 && Any(t, {5, 6, 15, 16})) return 0;
    // 3.2 and 3.3 (staple values 0, 1 and 2; any other goes straight to 3.4)
    if (staple == 0 || staple == 1 || staple == 2) {
      if (staple != 2) r = Any(t, {1, 2, 5, 8, 9, 15}) ? F : 0;
      if (InN(t)) {
        if (!sameSide) r = F;
      } else if (Any(t, {2, 9})) {
        // Rotated A4 or Letter on the binding side stapled: still subject to the second
        // finisher's test below, which takes only normally fed paper (as the staple rules do).
        if (sameSide) r = 1;
      } else {
        r = 0;
      }
    }
    // 3.4 the second finisher staples only normally fed paper
    if (!fin2) return r;
    if (staple == 0 || staple == 1) r = InN(t) ? F : 0;
    else if (staple != 2) return r;
    if (!InN(t)) return 0;
    return sameSide ? r : F;
  }

  // 4. the tray does not report the paper: decide by the sheet
  if (ps->fSaddleUnit == 1) {
    if (record->iDuplex == 3 &&
        !SheetIn(record, {PAPER_LEDGER, PAPER_A3, PAPER_B4, PAPER_LETTER, PAPER_A4}))
      return 0;
    if (staple == 0) {
      r = 1;
    } else if (staple == 1) {
      r = F;
    } else if (staple == 2) {
      if (SheetIn(record, {PAPER_LEDGER, PAPER_LEGAL, PAPER_FOOLSCAP, PAPER_A3, PAPER_B4, PAPER_8K})) {
        if (sameSide) r = 1;
      } else if (SheetIn(record, {PAPER_LETTER, PAPER_A4})) {
        r = 1;
      } else if (SheetIn(record, {PAPER_B5, PAPER_16K})) {
        if (!sameSide) r = F;
      } else {
        r = 0;
      }
    }
  }
  if (!fin2) return r;
  const bool small = SheetIn(record, {PAPER_LETTER, PAPER_A4, PAPER_B5, PAPER_16K});
  switch (staple) {
    case 0: return 1;
    case 1: return small ? F : 0;
    case 2:
      if (!small) return 0;
      return sameSide ? r : F;
    default: return r;
  }
}

LONG IsPunchPaper(const CDEVMODE *record, const CDEVMODE_PS *ps, CDEVMODE_SS *ss) {
  if (!record || !ps || !ss) return 0;
  // 1. no punching in a pamphlet
  if (record->iDuplex == 3) return 0;
  // 2.
  const LONG p = record->fFitToPageCheckBox == 1 ? record->iMultiPaperInd : record->iPaperSize;
  const LONG matched = IsCase1(p, record, ps, ss);
  const LONG t = static_cast<LONG>(ss->iCurrentTrayPaperSize);
  const LONG uKind = ps->fPunchUnit;
  const bool port = Port(record, ps, ss);
  if (!port && !Land(record, ps, ss)) return 0;  // 5. neither page style
  const LONG e = record->iBindingEdge;
  // Columns of the tables: "e = 2" and "e != 2" as read with PORT; LAND exchanges them.
  const bool eq2 = port ? e == 2 : e != 2;
  const bool ne2 = !eq2;

  if (matched) {
    // 3. by tray code
    switch (uKind) {
      case 1:
      case 4:
        if (InN(t)) return ne2;
        if (InR(t)) return eq2;
        return 0;
      case 2:
        if (Any(t, {1, 8})) return ne2;
        if (t == 9) return eq2;
        return 0;
      case 3:
        return t == 1 ? ne2 : 0;
      default:
        return 0;
    }
  }
  // 4. by paper
  switch (uKind) {
    case 1:
    case 4:
      if (Any(p, {PAPER_A4, PAPER_B5, PAPER_LETTER, PAPER_16K})) return 1;
      if (Any(p, {PAPER_A3, PAPER_B4, PAPER_LEDGER, PAPER_LEGAL, PAPER_EXECUTIVE, PAPER_FOOLSCAP,
                  PAPER_8K}))
        return eq2;
      return 0;
    case 2:
      if (p == PAPER_LETTER) return 1;
      if (Any(p, {PAPER_A3, PAPER_LEDGER, PAPER_LEGAL, PAPER_FOOLSCAP})) return eq2;
      if (p == PAPER_A4) return ne2;
      return 0;
    case 3:
      if (p == PAPER_A3) return eq2;
      if (p == PAPER_A4) return ne2;
      return 0;
    default:
      return 0;
  }
}
