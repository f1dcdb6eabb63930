// The repair side of the finishing constraints: the default output tray, CheckUICBValue (which
// brings output tray, paper source, paper type, staple and punch back to what the hardware
// allows) and JobFinishingDependencies, the finishing rules of every validation.
#include <climits>

#include "constraints.h"

namespace {

bool Holds(int rule, const CDEVMODE *r, const CDEVMODE_PS *ps, const CDEVMODE_SS *ss) {
  return IsDepend(ConstraintProgram(rule), r, ps, ss) != 0;
}

void CheckOutputTray(CDEVMODE *r, const CDEVMODE_PS *ps, const CDEVMODE_SS *ss) {
  const LONG out = r->iPaperOutput;
  int rule = -1;
  switch (out) {
    case 0: rule = RULE_CENTER_TRAY; break;
    case 1: rule = RULE_LEFT_TRAY; break;
    case 2: rule = RULE_FINISHER_TOP_TRAY; break;
    case 3: rule = RULE_OFFSET_B_TRAY; break;
    case 4: rule = RULE_OFFSET_S_TRAY; break;
    case 5:
      // The booklet tray only for a saddle-stitched booklet without inserts.
      if (!(r->iJFOption == 7 && r->iStaple == 2 && ps->fSaddleUnit == 1 && r->fIleaveCheckBox == 0))
        SetOutputDefault(r, ps);
      return;
    case 6: rule = RULE_MAILBIN_TOP; break;
    default:
      if (out >= 7 && out <= 13) {
        rule = RULE_MAILBIN_1234567;
        break;
      }
      // Not one of the 14 trays: the job-start script would index its tray table with it.
      SetOutputDefault(r, ps);
      return;
  }
  if (!Holds(rule, r, ps, ss)) SetOutputDefault(r, ps);
}

void CheckPaperSource(CDEVMODE *r, const CDEVMODE_PS *ps, const CDEVMODE_SS *ss) {
  int rule = -1;
  switch (r->iPaperSource) {
    case 0: return;
    case 1: rule = RULE_BYPASS; break;
    case 3: rule = RULE_TRAY1; break;
    case 4: rule = RULE_TRAY2; break;
    case 5:
    case 6: rule = RULE_TRAY34; break;
    case 7: rule = RULE_TRAY_LCT; break;
    default: break;  // 2 (manual bypass), above 7, below 0
  }
  if (rule < 0 || !Holds(rule, r, ps, ss)) r->iPaperSource = 0;
}

void CheckPaperType(CDEVMODE *r, const CDEVMODE_PS *ps, const CDEVMODE_SS *ss) {
  const LONG type = r->iMediaType;
  int rule = -1;
  if (type == 0) return;
  if (type >= 1 && type <= 9) rule = RULE_TYPE_PLAIN;
  else if (type == 10) rule = RULE_TYPE_ENVELOPE;
  else if (type == 11) rule = RULE_TYPE_JPOST;
  else if (type == 12) rule = RULE_TYPE_IGNORE;
  if (rule < 0 || !Holds(rule, r, ps, ss)) r->iMediaType = 0;
}

}  // namespace

void SetOutputDefault(CDEVMODE *record, const CDEVMODE_PS *ps) {
  if (!record || !ps) return;
  record->iPaperOutput = ps->iFinisherUnit == 1 ? 6 : ps->iFinisherUnit == 2 ? 2 : 0;
}

void CheckUICBValue(CDEVMODE *record, CDEVMODE_PS *ps, CDEVMODE_SS *ss) {
  if (!record || !ps || !ss) return;
  CDEVMODE *r = record;
  // 1. without a drawer or bypass there is nothing to feed inserts or a first page from
  if (ps->iDrawerUnit == 0 && ps->fBypassUnit == 0) {
    if (r->fIleaveCheckBox == 1) {
      r->iPaperSource = 0;
      r->iMediaType = 0;
    }
    r->fIleaveCheckBox = 0;
    r->fDiffFirstPaperCheckBox = 0;
  }
  // 2. the tiled booklet layout chooses tray, source and type itself
  if (r->iJFOption != 2) {
    CheckOutputTray(r, ps, ss);
    CheckPaperSource(r, ps, ss);
    CheckPaperType(r, ps, ss);
  }
  // 3. no punching without a punch unit; no stapling without a unit that staples
  if (ps->fPunchUnit == 0) r->iPunch = 0;
  if (ps->fSaddleUnit == 0 && ps->iFinisherUnit != 2) r->iStaple = 0;
}

void JobFinishingDependencies(const MCB *mcb, CDEVMODE *record, const CDEVMODE *) {
  if (!record) return;
  // The parts are where the printer's layout puts them, whatever the record's header says.
  const DWORD offsetPS = mcb ? mcb->iOffsetPS : CDM_DOCUMENT_END;
  const DWORD offsetSS = mcb ? mcb->iOffsetSS : CDM_DOCUMENT_END + CDM_PRINTER_STICKY_SIZE;
  CDEVMODE_PS *ps = CdmPrinterSticky(record, offsetPS);
  CDEVMODE_SS *ss = CdmRunTime(record, offsetSS);
  CDEVMODE *r = record;

  // 1. left-offset shift in 1/720 inch of a page narrower than 297 mm, truncated toward zero
  const long long shift = (3507LL - r->iPaperWidth) * 12 / 5;
  r->iCPshift = static_cast<LONG>(shift > INT_MAX ? INT_MAX : shift < INT_MIN ? INT_MIN : shift);

  // 2. the booklet layouts need the duplex unit
  const bool booklet = r->iJFOption == 2 || r->iJFOption == 7;
  if (ps->iDuplexUnit != 0) {
    if (booklet && r->iDuplex != 3) r->iDuplex = 3;
  } else {
    r->iDuplex = 0;
    r->fDiffFirstDuplex = 0;
    if (booklet) r->iJFOption = 0;
  }

  // 3. the tiled booklet prints each page on half the sheet
  if (r->iJFOption == 2) {
    LONG half = -1;
    switch (r->iPaperSize) {
      case PAPER_A3: half = PAPER_A4; break;
      case PAPER_A4: half = PAPER_A5; break;
      case PAPER_B4: half = PAPER_B5; break;
      case PAPER_LEDGER: half = PAPER_LETTER; break;
      case PAPER_LETTER: half = PAPER_INVOICE; break;
      case PAPER_8K: half = PAPER_16K; break;
      default: break;
    }
    if (half >= 0) {
      r->iMultiPaperInd = half;
    } else {
      if (r->iPaperSize >= 0 && r->iPaperSize <= PAPER_CUSTOM) r->iMultiPaperInd = r->iPaperSize;
      r->iDuplex = 0;
      r->fDiffFirstDuplex = 0;
      r->PamphletCheck = 1;
    }
  }
  // 4. the 2-up booklet takes only the papers it can fold
  if (r->iJFOption == 7 &&
      !(r->iPaperSize == PAPER_A4 || r->iPaperSize == PAPER_A5 || r->iPaperSize == PAPER_B5 ||
        r->iPaperSize == PAPER_LETTER || r->iPaperSize == PAPER_INVOICE || r->iPaperSize == PAPER_16K)) {
    r->iDuplex = 0;
    r->PamphletCheck = 1;
  }
  // 5.
  CheckUICBValue(r, ps, ss);
}
