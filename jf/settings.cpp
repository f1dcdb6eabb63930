// The job-finishing settings block: the decision whether a job is recorded and the 80-byte
// block the player lays it out by, built from the model's job-finishing description and the
// job's settings; the paper, page-change and rotation rules the writer uses again; the model
// requests about recording and repeating; the writers of the run-time counters. The indexes
// into the model's value tables are settings that came from outside, so every lookup checks
// the index against its table and takes the documented default when it does not fit.
#include <cstring>
#include <initializer_list>

#include "recorder.h"
#include "tables.h"

namespace {

// A table entry by a setting's value; false when the table, the setting or the entry is
// missing.
bool Lookup(const MCB *mcb, const CDEVMODE *rec, SETTINGREF ref, const JFVALUETABLE *table, LONG *out) {
  LONG index;
  if (!table || !table->plValues || !jfReadSetting(mcb, rec, ref, &index)) return false;
  if (index < 0 || static_cast<DWORD>(index) >= table->cEntries) return false;
  *out = table->plValues[index];
  return true;
}

bool InSet(LONG v, std::initializer_list<LONG> set) {
  for (LONG s : set)
    if (v == s) return true;
  return false;
}

WORD Domain(DWORD v, std::initializer_list<LONG> ok, WORD fallback) {
  return InSet(static_cast<LONG>(v), ok) ? static_cast<WORD>(v) : fallback;
}

// The border record of a setting's value copied into the block; false without one.
bool CopyBorder(const MCB *mcb, const CDEVMODE *rec, const JFDATA *jf, JFSETTINGS *s) {
  LONG index;
  const JFBORDERTABLE *t = jf->pBorderTypeMap;
  if (!t || !t->pRecords || !jfReadSetting(mcb, rec, jf->refBorder, &index)) return false;
  if (index < 0 || static_cast<DWORD>(index) >= t->cEntries) return false;
  const JFBORDERRECORD &r = t->pRecords[index];
  s->wBorder = r.awWords[0];
  s->wBackSide = r.awWords[1];
  s->dwLineColour = static_cast<DWORD>(r.awWords[2]) | (static_cast<DWORD>(r.awWords[3]) << 16);
  s->wLineStyle = r.awWords[4];
  s->wLineWidth = r.awWords[5];
  s->wLength2 = r.awWords[6];
  s->wLength3 = r.awWords[7];
  if (r.pwArea) {
    std::memcpy(s->awArea, r.pwArea, sizeof(s->awArea));
    s->wFlags |= JFS_AREA;
  }
  return true;
}

// N-up grid of iMultiImage n (counting from 1): stops at the end entry and never divides by
// zero columns.
bool Grid(const JFGRIDTABLE *t, LONG n, WORD *columns, WORD *rows) {
  if (!t || !t->pEntries || n <= 0) return false;
  for (DWORD i = 0; i < t->cEntries; ++i) {
    const JFGRIDENTRY &e = t->pEntries[i];
    if (e.lPagesPerSide < 0 || e.lColumns <= 0) return false;  // the end entry
    if (i + 1 == static_cast<DWORD>(n)) {
      *columns = static_cast<WORD>(e.lColumns);
      *rows = static_cast<WORD>(e.lPagesPerSide / e.lColumns);
      return true;
    }
  }
  return false;
}

}  // namespace

const JFDATA *jfGetData(const MCB *mcb) {
  const auto *jf = mcb ? static_cast<const JFDATA *>(mcb->pJFData) : nullptr;
  if (!jf || jf->dwVersion != JFDATA_VERSION || jf->dwSize != sizeof(JFDATA)) return nullptr;
  return jf;
}

bool jfReadSetting(const MCB *mcb, const CDEVMODE *rec, SETTINGREF ref, LONG *value) {
  if (!mcb || !rec || ref == 0) return false;
  const BYTE *p = ResolveSettingRef(rec, mcb->iFullSize, ref, mcb->iOffsetPS, mcb->iOffsetSS, 4);
  if (!p) return false;
  std::memcpy(value, p, 4);
  return true;
}

bool jfReadItem(const MCB *mcb, const CDEVMODE *rec, DWORD itemId, LONG *value) {
  if (!mcb || !mcb->pfnGetOffsetUICB) return false;
  return jfReadSetting(mcb, rec, mcb->pfnGetOffsetUICB(itemId), value);
}

bool jfDependency(const MCB *mcb, const DEPENDENCY *program, CDEVMODE *rec) {
  if (!program) return false;
  auto eval = ModuleSlot<PFN_EVALUATEDEPENDENCIES>(PclTableOf(mcb), SLOT_EVALUATEDEPENDENCIES);
  return eval && eval(const_cast<MCB *>(mcb), program, rec, nullptr, 0) != 0;
}

LONG jfAskModel(MCB *mcb, void *context, CDEVMODE *rec, LONG request, void *buffer, DWORD size) {
  if (!mcb || !mcb->pfnJobFinishCallBack) return 0;
  return mcb->pfnJobFinishCallBack(mcb, context, rec, static_cast<LONG>(size), request, buffer);
}

void jfSetUICBValue(PDEV *pdev, DWORD itemId, LONG value) {
  MCB *mcb = pdev ? pdev->head.pMCB : nullptr;
  if (!mcb || !mcb->pfnGetOffsetUICB || !pdev->head.pSettings) return;
  BYTE *p = ResolveSettingRef(pdev->head.pSettings, mcb->iFullSize, mcb->pfnGetOffsetUICB(itemId),
                              mcb->iOffsetPS, mcb->iOffsetSS, 4);
  if (p) std::memcpy(p, &value, 4);
}

bool jfNeedsJournal(const JFSETTINGS &s) {
  return (s.wFlags & (JFS_COLLATE | JFS_MANUALDUPLEX | JFS_NUP)) || s.wLayout != 1 || s.wBooklet != 0 ||
         s.wPrintOrder != 1;
}

BOOL jfValidateBorders(JFSETTINGS *s) {
  const int type = s->wBorder & 0xFF, style = s->wBorder >> 8;
  bool ok = false;
  if (type != 0) {
    if (s->wLayout == 7)
      ok = type == 2 && InSet(style, {0x01, 0x02, 0x10, 0x20});
    else if (s->wLayout == 3 || s->wLayout == 8)
      ok = (type >= 1 && type <= 3 && (style == 0x01 || style == 0x02)) || (type == 1 && style == 0x04);
  }
  if (ok && (s->wLineStyle < 1 || s->wLineStyle > 6)) s->wLineStyle = 2;
  return ok ? TRUE : FALSE;
}

WORD jfGetPageChange(const MCB *mcb, const CDEVMODE *rec, const JFSETTINGS *s) {
  const JFDATA *jf = jfGetData(mcb);
  LONG entry = 0x101;
  if (jf && !Lookup(mcb, rec, jf->refPageChange, jf->pPageChangeMap, &entry)) entry = 0x101;
  const bool booklet = s->wBooklet != 0;
  WORD rule = entry & 0x1F;
  if (rule == 2 || rule == 5 || rule == 6) {
    if (booklet) rule = 1;
  } else {
    rule = 1;
  }
  const WORD bit20 = (!booklet && (entry & 0x20)) ? 0x20 : 0;
  WORD high = entry & 0xFF00;
  if (high == 0x400) high = booklet ? 0x100 : 0x400;
  else if (high == 0x800) high = (booklet && s->wLayout == 1) ? 0x800 : 0x100;
  else if (high != 0x100 && high != 0x200) high = 0x100;
  return static_cast<WORD>(high | bit20 | rule);
}

LONG jfMapBookletPaper(const MCB *mcb, const DEVMODEW *dm, BOOL mayTurn, WORD paperIn, WORD *paperOut,
                       WORD orientationIn, WORD *orientationOut) {
  (void)dm;
  const JFDATA *jf = jfGetData(mcb);
  const JFBOOKLETTABLE *t = jf ? jf->pBookletMap : nullptr;
  if (t && t->pEntries) {
    for (DWORD i = 0; i < t->cEntries && t->pEntries[i].wPaper != JFBOOKLET_END; ++i) {
      const JFBOOKLETENTRY &e = t->pEntries[i];
      if (e.wPaper == paperIn && e.wOrientation == orientationIn) {
        *paperOut = e.wNewPaper;
        *orientationOut = e.wNewOrientation;
        return 1;
      }
    }
  }
  if (mayTurn && (orientationIn == 1 || orientationIn == 2)) {
    *paperOut = paperIn;
    *orientationOut = orientationIn == 1 ? 2 : 1;
    return 1;
  }
  return 0;
}

WORD jfGetLayoutPaper(PDEV *pdev, const MCB *mcb) {
  const JFDATA *jf = jfGetData(mcb);
  JFSTATE *state = JfState(pdev);
  const CDEVMODE *rec = pdev->head.pSettings;
  LONG index = 0;
  if (jf && state && state->settings.wLayout == 2 && jf->refTargetPaper == 0) {
    if (!jfReadItem(mcb, rec, ITEM_iMultiPaperInd, &index)) index = 0;
  } else if (jf && !jfReadSetting(mcb, rec, jf->refTargetPaper, &index)) {
    index = 0;
  }
  const LONG count = ModelDataValue(mcb->pModelData, MDT_NUM_PAPERS);
  const DMPAPER *papers = ModelDataTable<DMPAPER>(mcb->pModelData, MDT_PAPERS);
  if (!papers || index < 0 || index >= count) index = 0;
  return papers && count > 0 ? static_cast<WORD>(papers[index].dmPaperSize) : 0;
}

void jfDefaultRotationRule(ROTATIONRULE *r) {
  *r = ROTATIONRULE{};
  r->wKind = 2;
  r->wCellRotation = 2;
  r->wAnglePortrait = 90;
  r->wAngleLandscape = 270;
}

void jfMakeRotationRule(const JFROTATIONRECORD *m, ROTATIONRULE *r, BOOL complete) {
  if (!m) return;
  switch (m->dwKind) {
    case 2:
      r->bFromSheet = m->dw28 <= 1 ? static_cast<BYTE>(m->dw28) : 1;
      r->wCellRotation = Domain(m->dw16, {1, 2}, 2);
      r->wAnglePortrait = Domain(m->w24, {90, 270}, 270);
      r->wAngleLandscape = Domain(m->w26, {90, 270}, 90);
      return;
    case 3:
      if (complete) jfDefaultRotationRule(r);
      else r->wKind = 3;
      return;
    default:
      r->wKind = m->dwKind == 1 ? 1 : 2;
      r->wPortraitSheet = Domain(m->w4, {1, 2}, 1);
      r->wLandscapeSheet = Domain(m->w6, {1, 2}, 2);
      r->bTurnPortrait = m->dw8 <= 1 ? static_cast<BYTE>(m->dw8) : 0;
      r->bTurnLandscape = m->dw12 <= 1 ? static_cast<BYTE>(m->dw12) : 0;
      r->bFromSheet = m->dw28 <= 1 ? static_cast<BYTE>(m->dw28) : 1;
      r->wCellRotation = Domain(m->dw16, {1, 2}, 2);
      r->wWantedPortrait = Domain(m->w20, {1, 2}, 1);
      r->wWantedLandscape = Domain(m->w22, {1, 2}, 2);
      r->wAnglePortrait = Domain(m->w24, {90, 270}, 270);
      r->wAngleLandscape = Domain(m->w26, {90, 270}, 90);
      return;
  }
}

LONG jfAskRepeatCount(MCB *mcb, PDEV *pdev, WORD *count) {
  JFREQUEST q{sizeof(JFREQUEST), 23, 0, 1};
  if (jfAskModel(mcb, pdev, pdev ? pdev->head.pSettings : nullptr, 23, &q, sizeof(q)) != 1) return 0;
  if (q.dwValue < 2) return 0;
  *count = q.dwValue > 0xFFFF ? 0xFFFF : static_cast<WORD>(q.dwValue);
  return 1;
}

bool jfSettingsCompatible(const JFSETTINGS &a, const JFSETTINGS &b) {
  constexpr WORD kFlags = 0x01 | 0x02 | 0x04 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200;
  if ((a.wFlags & kFlags) != (b.wFlags & kFlags)) return false;
  if (a.wFlags & JFS_NUP) {
    BYTE ra[ROTATIONRULE_SIZE], rb[ROTATIONRULE_SIZE];
    JnlEncodeRotationRule(a.rotation, ra);
    JnlEncodeRotationRule(b.rotation, rb);
    if (a.wNupOrder != b.wNupOrder || std::memcmp(ra, rb, sizeof(ra)) != 0 || a.wColumns != b.wColumns ||
        a.wRows != b.wRows || a.wReserved49 != b.wReserved49)
      return false;
  }
  if (a.wBooklet != b.wBooklet || a.wPageChange != b.wPageChange || a.wPlacement != b.wPlacement ||
      a.wPrintOrder != b.wPrintOrder || a.wRepeatMode != b.wRepeatMode || a.wPercent != b.wPercent ||
      a.wSizeUnits != b.wSizeUnits || a.wLayout != b.wLayout)
    return false;
  if (a.wFlags & JFS_BORDERS) {
    if (a.wBorder != b.wBorder || a.wBackSide != b.wBackSide || a.dwLineColour != b.dwLineColour ||
        a.wLineStyle != b.wLineStyle || a.wLineWidth != b.wLineWidth || a.wLength2 != b.wLength2 ||
        a.wLength3 != b.wLength3)
      return false;
  }
  return true;
}

LONG jfBuildSettings(MCB *mcb, CDEVMODE *rec, JFSETTINGS *out, LONG *value, void *pdev) {
  JFSETTINGS s{};
  *out = s;
  const JFDATA *jf = jfGetData(mcb);
  if (!jf || !rec) return 0;

  // 2. Layout kind and N-up order.
  LONG v = 0, multiImage = 0;
  const bool haveMulti = jfReadItem(mcb, rec, ITEM_iMultiImage, &multiImage);
  LONG kind = Lookup(mcb, rec, jf->refLayout, jf->pScaleTypeMap, &v) ? v : 1;
  if ((kind == 3 || kind == 8) && !(jf->pMultipleImages && haveMulti && multiImage != 0)) kind = 1;
  s.wPercent = 100;
  LONG order = 1;
  if (Lookup(mcb, rec, jf->refNupOrder, jf->pLayoutMap, &v) && v >= 1 && v <= 4) order = v;
  s.wNupOrder = static_cast<WORD>(order);

  // 3. By layout kind.
  if (kind < 1 || kind > 9) kind = 1;
  if (kind == 5 || kind == 6) {
    LONG percent = 100;
    if (jfReadSetting(mcb, rec, jf->refPercent, &v)) percent = v;
    s.wPercent = static_cast<WORD>(percent);
    if (percent == 100) kind = 1;
  }
  if (kind == 7 && jf->refTargetPaper == 0) kind = 1;
  if (kind == 8 && jf->refTargetPaper == 0) kind = 3;
  if (kind == 3 || kind == 8) {
    s.wColumns = s.wRows = 1;
    if (order != 4 && multiImage > 0) Grid(jf->pMultipleImages, multiImage, &s.wColumns, &s.wRows);
    s.wFlags |= JFS_NUP;
  }
  s.wLayout = static_cast<WORD>(kind);

  // 4. Scaling and the poster overlap.
  if (kind != 1 && kind != 7) s.wFlags |= JFS_SCALES;
  if (kind == 6 && jfReadSetting(mcb, rec, jf->refOverlap, &v)) s.wOverlap = static_cast<WORD>(v);

  // 5. Booklet.
  LONG booklet = 0;
  if (Lookup(mcb, rec, jf->refBooklet, jf->pBindMap, &v) && (v == 0 || v == 1)) booklet = v;
  if (booklet == 1 && (kind == 1 || kind == 4)) {
    s.wFlags &= static_cast<WORD>(~JFS_FILLSIGNATURE);
    s.wGutter = s.wCreep = s.wSignature = 0;
  } else {
    booklet = 0;
  }
  s.wBooklet = static_cast<WORD>(booklet);

  // 6, 7. Borders.
  if (kind == 3 || kind == 7 || kind == 8) {
    if (!CopyBorder(mcb, rec, jf, &s)) s.wBorder = 0;
    if (jfValidateBorders(&s)) s.wFlags |= JFS_BORDERS;
  } else {
    s.wFlags &= static_cast<WORD>(~JFS_BORDERS);
    s.wBorder = 0;
  }
  if ((s.wFlags & JFS_BORDERS) && jfDependency(mcb, jf->pDepScaleBorders, rec)) s.wFlags |= JFS_SCALEBORDERS;

  // 8. Placement, page change, units, print order, repeat mode.
  s.wReserved49 = 0;
  LONG placement = 0x11;
  if (Lookup(mcb, rec, jf->refPlacement, jf->pPositionMap, &v) &&
      InSet(v, {0x11, 0x12, 0x14, 0x21, 0x22, 0x24, 0x41, 0x42, 0x44}))
    placement = v;
  s.wPlacement = static_cast<WORD>(placement);
  s.wPageChange = jfGetPageChange(mcb, rec, &s);
  if (jfReadSetting(mcb, rec, jf->refSizeUnits, &v)) s.wSizeUnits = static_cast<WORD>(v);
  s.wPrintOrder = 1;
  if (Lookup(mcb, rec, jf->refPrintOrder, jf->pPrintOrderMap, &v) && v >= 1 && v <= 5)
    s.wPrintOrder = static_cast<WORD>(v);
  s.wRepeatMode = 1;
  if (Lookup(mcb, rec, jf->refRepeatMode, jf->pRepeatMap, &v) && v == 2 && (s.wFlags & JFS_NUP))
    s.wRepeatMode = 2;

  // 9. A poster is printed single-sided.
  if (kind == 6 && rec->dm.dmDuplex != DMDUP_SIMPLEX) rec->dm.dmDuplex = DMDUP_SIMPLEX;

  // 10. Manual duplex and software collation, unless the printer does them.
  s.wFlags &= static_cast<WORD>(~(JFS_MESSAGEID | JFS_MESSAGETEXT));
  const bool printerDuplexes =
      (jf->dwFlags & JFDATA_FLAG_PRINTER_DUPLEXES) || jfDependency(mcb, jf->pDepPrinterDuplexes, rec);
  if (!printerDuplexes && (rec->dm.dmDuplex == DMDUP_VERTICAL || rec->dm.dmDuplex == DMDUP_HORIZONTAL)) {
    s.wFlags |= JFS_MANUALDUPLEX;
    if (jfDependency(mcb, jf->pDepReverseDuplex, rec)) s.wFlags |= JFS_REVERSEDUPLEX;
  }
  const bool printerCollates =
      (jf->dwFlags & JFDATA_FLAG_PRINTER_COLLATES) || jfDependency(mcb, jf->pDepPrinterCollates, rec);
  if (!printerCollates && rec->dm.dmCollate == DMCOLLATE_TRUE && rec->dm.dmCopies > 1) s.wFlags |= JFS_COLLATE;

  // 11. Right to left.
  if ((booklet != 0 || (s.wFlags & JFS_NUP)) && jfDependency(mcb, jf->pDepRightToLeft, rec))
    s.wFlags |= JFS_RIGHTTOLEFT;

  // 12. Rotation rule.
  jfDefaultRotationRule(&s.rotation);
  LONG rule;
  const JFROTATIONTABLE *rt = jf->pRotationMap;
  if (rt && rt->pRecords && jfReadSetting(mcb, rec, jf->refRotation, &rule) && rule >= 0 &&
      static_cast<DWORD>(rule) < rt->cEntries)
    jfMakeRotationRule(&rt->pRecords[rule], &s.rotation, FALSE);

  // 13. The decision.
  const bool forced = !jfNeedsJournal(s) && jfDependency(mcb, jf->pDepForce, rec);
  if (!jfNeedsJournal(s) && !forced) {
    *value = 0;
    *out = s;
    return 0;
  }

  // 14. The PCL core's veto (overlay and font-download jobs print directly).
  auto ordinary = ModuleSlot<PFN_PDLISORDINARYJOB>(PclTableOf(mcb), SLOT_ISORDINARYJOB);
  if (ordinary) {
    LONG answer = 0;
    if (!ordinary(mcb, rec, reinterpret_cast<LONG_PTR>(&s), &answer)) {
      if (answer != 0 || (!jfNeedsJournal(s) && !forced)) {
        *value = 0;
        *out = s;
        return 0;
      }
    }
  }

  // 15. The model's veto.
  JFREQUEST q{sizeof(JFREQUEST), 22, 0, 0};
  if (jfAskModel(mcb, pdev, rec, 22, &q, sizeof(q)) == 1 && q.dwValue != 0) {
    *value = 0;
    *out = s;
    return 0;
  }

  // 16. Recorded.
  *value = 0;
  if (jf->pValueProgram) {
    auto eval = ModuleSlot<PFN_EVALUATEDEPENDENCIES>(PclTableOf(mcb), SLOT_EVALUATEDEPENDENCIES);
    *value = eval ? eval(mcb, jf->pValueProgram, rec, nullptr, 0) : 0;
  }
  if (jfDependency(mcb, jf->pDepDropBlank, rec)) s.wFlags |= JFS_DROPBLANK;
  *out = s;
  return 1;
}
