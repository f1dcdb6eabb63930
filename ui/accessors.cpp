// The settings accessors of the driver-configuration table, answered from the model tables.
#include "accessors.h"

#include <winreg.h>

#include <cstring>
#include <string>

#include "devcaps.h"
#include "devmode_map.h"
#include "evaluator.h"
#include "itemids.h"
#include "modeldata.h"
#include "valuemaps.h"

namespace {

const MODELDATA *Root(const MCB *mcb) { return mcb ? mcb->pModelData : nullptr; }

LONG ReadItem(MCB *mcb, CDEVMODE *record, DWORD item) {
  const BYTE *p = record ? GetDevmodeOffset(mcb, record, ModelGetOffsetUICB(item)) : nullptr;
  LONG v = 0;
  if (p) std::memcpy(&v, p, sizeof(v));
  return v;
}

// The current built-in paper of the record, none for the custom paper or an index outside.
const DMPAPER *CurrentPaper(MCB *mcb, CDEVMODE *record, bool *custom) {
  *custom = false;
  if (!record) return nullptr;
  const DMPAPER *papers = ModelDataTable<DMPAPER>(Root(mcb), MDT_PAPERS);
  const LONG n = ModelDataValue(Root(mcb), MDT_NUM_PAPERS);
  const LONG i = record->iPaperSize;
  if (!papers || i < 0 || i >= n) return nullptr;
  if (papers[i].pPortrait && papers[i].pPortrait->iWidth < 0) {
    *custom = true;
    return nullptr;
  }
  return &papers[i];
}

bool Portrait(MCB *mcb, CDEVMODE *record) { return MdlIsOrientationPortrait(mcb, record) != 0; }

const PAPERMETRICS *Metrics(MCB *mcb, CDEVMODE *record, bool *custom) {
  const DMPAPER *p = CurrentPaper(mcb, record, custom);
  if (!p) return nullptr;
  return Portrait(mcb, record) ? p->pPortrait : p->pLandscape;
}

// The module table's entries the About box lists: a name, a description, not entry 4.
bool Listed(const MODULES &m, int index) {
  return index != MODULE_ENTRY_PROPSHEET && ModuleHasFile(m) && m.iDescriptionId != -1;
}

std::u16string DriverDataKey(const WCHAR *printer) {
  std::u16string key = u"System\\CurrentControlSet\\control\\Print\\Printers\\";
  for (const WCHAR *p = printer; p && *p; ++p) key += *p == u'\\' ? u',' : *p;  // MungeSectionString
  return key + u"\\PrinterDriverData";
}

}  // namespace

// ---- model lists -------------------------------------------------------------------------------
const tabList *ModelGetTabList(MCB *mcb) { return ModelDataTable<tabList>(Root(mcb), MDT_TAB_LIST); }
const WarningList *ModelGetWarningList(MCB *mcb) {
  return ModelDataTable<WarningList>(Root(mcb), MDT_IMMEDIATE_WARNINGS);
}
const WarningList *ModelGetPageChangeWarningList(MCB *mcb) {
  return ModelDataTable<WarningList>(Root(mcb), MDT_PAGE_CHANGE_WARNINGS);
}
const WarningList *ModelGetOKOrApplyWarningList(MCB *mcb) {
  return ModelDataTable<WarningList>(Root(mcb), MDT_APPLY_WARNINGS);
}
const DialogList *ModelGetDialogList(MCB *mcb) {
  return ModelDataTable<DialogList>(Root(mcb), MDT_DIALOG_LIST);
}
const void *ModelGetHTMLResourceList(MCB *mcb) { return ModelDataPointer(Root(mcb), MDT_HTML_RESOURCES); }

const void *MdlGetActionList(MCB *mcb, LONG kind) {
  static const int ids[] = {MDT_SCRIPT_STARTDOC, MDT_SCRIPT_ENDDOC, MDT_SCRIPT_STARTPAGE,
                            MDT_SCRIPT_ENDPAGE, MDT_SCRIPT_ABORTDOC};
  if (kind < 0 || kind > 4) return nullptr;
  return ModelDataPointer(Root(mcb), ids[kind]);
}

// ---- defaults and counts (a model query callback would answer these) -----------------------------
BOOL MdlGetDefaultValue(MCB *, CDEVMODE *, DWORD, LONG *) { return FALSE; }
LONG MdlGetItemCount(MCB *, CDEVMODE *, DWORD, LONG count) { return count; }
BOOL MdlIsDefaultUICBValid(MCB *mcb) { return mcb && mcb->pfnDefaultSettings; }
LONG MdlDefaultUICB(MCB *mcb, CDEVMODE *record) {
  return MdlIsDefaultUICBValid(mcb) ? mcb->pfnDefaultSettings(mcb, record) : 0;
}

// ---- modules for the About box ---------------------------------------------------------------------
namespace {
constexpr int kFixedEntries = 30;
int FixedCount(const MCB *mcb, const MODULES *m, LONG n) {
  int fixed = 0;
  for (int i = 0; i < kFixedEntries && i < n; ++i) fixed += Listed(m[i], i) ? 1 : 0;
  (void)mcb;
  return fixed;
}
}  // namespace

LONG MdlGetNumModules(MCB *mcb) {
  const MODULES *m = ModelDataTable<MODULES>(Root(mcb), MDT_MODULES);
  const LONG n = ModelDataValue(Root(mcb), MDT_NUM_MODULES);
  if (!m) return 0;
  return FixedCount(mcb, m, n) + (mcb ? mcb->iNumAddOns : 0);
}

LONG MdlGetModuleOffset(MCB *mcb, LONG position) {
  const MODULES *m = ModelDataTable<MODULES>(Root(mcb), MDT_MODULES);
  const LONG n = ModelDataValue(Root(mcb), MDT_NUM_MODULES);
  if (!m || position < 0) return -1;
  LONG seen = 0;
  for (int i = 0; i < kFixedEntries && i < n; ++i) {
    if (!Listed(m[i], i)) continue;
    if (seen++ == position) return i;
  }
  const LONG addOn = position - FixedCount(mcb, m, n);
  if (addOn < mcb->iNumAddOns) return 2 * addOn + 31;
  return -1;
}

LONG MdlGetModuleDescriptionID(MCB *mcb, LONG index) {
  const MODULES *m = ModelDataTable<MODULES>(Root(mcb), MDT_MODULES);
  const LONG n = ModelDataValue(Root(mcb), MDT_NUM_MODULES);
  if (!m || index < 0 || index >= n || index > 2 * mcb->iNumAddOns + 29) return 0;
  return Listed(m[index], index) ? m[index].iDescriptionId : 0;
}

const WCHAR *MdlGetModuleName(MCB *mcb, LONG index) {
  const MODULES *m = ModelDataTable<MODULES>(Root(mcb), MDT_MODULES);
  const LONG n = ModelDataValue(Root(mcb), MDT_NUM_MODULES);
  if (!m || index < 0 || index >= n || index > 2 * mcb->iNumAddOns + 29) return nullptr;
  return Listed(m[index], index) ? m[index].pszFileName : nullptr;
}

LONG MdlIsModuleKernelMode(MCB *, LONG type) {
  return type == 2 || type == 5 || type == 8 || type == 12 ? 1 : 0;
}

// ---- plain readers ----------------------------------------------------------------------------------
LONG MdlIsMirror(MCB *mcb, CDEVMODE *r) { return ReadItem(mcb, r, ITEM_fMirror); }
LONG MdlIsNegative(MCB *mcb, CDEVMODE *r) { return ReadItem(mcb, r, ITEM_fNegative); }
LONG MdlIsEdgeToEdge(MCB *mcb, CDEVMODE *r) { return ReadItem(mcb, r, ITEM_fEdge2Edge); }
LONG MdlIsUnitsImperial(MCB *mcb, CDEVMODE *r) { return ReadItem(mcb, r, ITEM_iPaperUnits); }
LONG MdlHasSeparators(MCB *mcb, CDEVMODE *r) { return ReadItem(mcb, r, ITEM_fMultiSeparatorLines); }
LONG MdlGetScale(MCB *mcb, CDEVMODE *r) { return ReadItem(mcb, r, ITEM_iScale); }
// The 16-bit rotation shares its word with its pad; the word is read whole.
LONG MdlGetRotation(MCB *mcb, CDEVMODE *r) { return ReadItem(mcb, r, ITEM_wRotation); }
LONG MdlGetMultiUp(MCB *mcb, CDEVMODE *r) { return ReadItem(mcb, r, ITEM_iMultiImage); }
LONG MdlGetMultiUpRows(MCB *, CDEVMODE *) { return -1; }
LONG MdlGetMultiUpColumns(MCB *, CDEVMODE *) { return -1; }
SETTINGREF MdlGetPaperSizeOffset(MCB *) { return ModelGetOffsetUICB(ITEM_iPaperSize); }
SETTINGREF MdlGetOrientationOffset(MCB *) { return ModelGetOffsetUICB(ITEM_iOrientation); }

// ---- derived readers ----------------------------------------------------------------------------------
LONG MdlIsOrientationPortrait(MCB *mcb, CDEVMODE *record) {
  if (!record) return 0;
  LONG notFound = 0;
  const LONG dm = MapValue(record->iOrientation, 0,
                           ModelDataTable<VALUEMAP>(Root(mcb), MDT_MAP_ORIENTATION), 0, &notFound);
  return !notFound && dm == DMORIENT_PORTRAIT ? 1 : 0;
}

LONG MdlIsPaperEnvelope(MCB *mcb, CDEVMODE *record) {
  bool custom = false;
  const DMPAPER *p = CurrentPaper(mcb, record, &custom);
  return p ? p->bEnvelope : 0;
}

LONG MdlIsPaperSizeValid(MCB *mcb, CDEVMODE *record, LONG index) {
  const DMPAPER *papers = ModelDataTable<DMPAPER>(Root(mcb), MDT_PAPERS);
  if (!papers || index < 0 || index >= ModelDataValue(Root(mcb), MDT_NUM_PAPERS)) return 0;
  return EvaluateDependencies(mcb, papers[index].pValid, record, record, 0) != 0 ? 1 : 0;
}

LONG MdlIsOrientationValid(MCB *mcb, CDEVMODE *, LONG index) {
  return index >= 0 && index < MdlGetOrientationCount(mcb, nullptr) ? 1 : 0;
}

LONG MdlGetPaperSizeCount(MCB *mcb, CDEVMODE *) { return ModelDataValue(Root(mcb), MDT_NUM_PAPERS); }
LONG MdlGetOrientationCount(MCB *mcb, CDEVMODE *) {
  return NumberOfMapEntries(ModelDataTable<VALUEMAP>(Root(mcb), MDT_MAP_ORIENTATION));
}

LONG MdlGetMinWidth(MCB *mcb, CDEVMODE *) { return GetModelDataTable(Root(mcb), MDT_CUSTOM_MIN).value; }
LONG MdlGetMinLength(MCB *mcb, CDEVMODE *) { return GetModelDataTable(Root(mcb), MDT_CUSTOM_MIN).value2; }
LONG MdlGetMaxWidth(MCB *mcb, CDEVMODE *) { return GetModelDataTable(Root(mcb), MDT_CUSTOM_MAX).value; }
LONG MdlGetMaxLength(MCB *mcb, CDEVMODE *) { return GetModelDataTable(Root(mcb), MDT_CUSTOM_MAX).value2; }
LONG MdlGetPaperResolutionUnits(MCB *mcb, CDEVMODE *) { return ModelDataValue(Root(mcb), MDT_PAPER_UNITS); }

LONG MdlGetPaperWidth(MCB *mcb, CDEVMODE *record) {
  bool custom = false;
  const PAPERMETRICS *m = Metrics(mcb, record, &custom);
  if (custom) return Portrait(mcb, record) ? record->iPaperWidth : record->iPaperHeight;
  return m ? m->iWidth : 0;
}

LONG MdlGetPaperLength(MCB *mcb, CDEVMODE *record) {
  bool custom = false;
  const PAPERMETRICS *m = Metrics(mcb, record, &custom);
  if (custom) return Portrait(mcb, record) ? record->iPaperHeight : record->iPaperWidth;
  return m ? m->iLength : 0;
}

LONG MdlGetPaperMarginLeft(MCB *mcb, CDEVMODE *record) {
  bool custom = false;
  const PAPERMETRICS *m = Metrics(mcb, record, &custom);
  if (custom) {
    const DMPAPER *papers = ModelDataTable<DMPAPER>(Root(mcb), MDT_PAPERS);
    const DMPAPER &p = papers[record->iPaperSize];
    return (Portrait(mcb, record) ? p.pPortrait : p.pLandscape)->iLeftOffset;
  }
  return m ? m->iLeftOffset : 0;
}

LONG MdlGetPaperMarginTop(MCB *mcb, CDEVMODE *record) {
  bool custom = false;
  const PAPERMETRICS *m = Metrics(mcb, record, &custom);
  if (custom) {
    const DMPAPER *papers = ModelDataTable<DMPAPER>(Root(mcb), MDT_PAPERS);
    const DMPAPER &p = papers[record->iPaperSize];
    return (Portrait(mcb, record) ? p.pPortrait : p.pLandscape)->iTopOffset;
  }
  return m ? m->iTopOffset : 0;
}

LONG MdlGetPaperMarginRight(MCB *mcb, CDEVMODE *record) {
  bool custom = false;
  const PAPERMETRICS *m = Metrics(mcb, record, &custom);
  if (custom) return MdlGetPaperMarginLeft(mcb, record);
  return m ? m->iWidth - m->iPrintableWidth - m->iLeftOffset : 0;
}

LONG MdlGetPaperMarginBottom(MCB *mcb, CDEVMODE *record) {
  bool custom = false;
  const PAPERMETRICS *m = Metrics(mcb, record, &custom);
  if (custom) return MdlGetPaperMarginTop(mcb, record);
  return m ? m->iLength - m->iPrintableLength - m->iTopOffset : 0;
}

LONG MdlGetPaperUnits(MCB *mcb, CDEVMODE *record) {
  bool custom = false;
  const DMPAPER *p = CurrentPaper(mcb, record, &custom);
  if (custom) return record->ss.iPaperUnits ? PAPER_UNITS_INCH : PAPER_UNITS_MM;
  return p ? p->bUnits : PAPER_UNITS_MM;
}

// ---- escape-style operations ------------------------------------------------------------------------
LONG MdlEnableDuplex(MCB *mcb, CDEVMODE *record, const LONG *value) {
  if (!value || !record || !ModelHasDuplex(mcb, record)) return 0;
  const LONG v = (*value >= 0 && *value <= 2) ? *value : 0;
  record->dm.dmDuplex = static_cast<SHORT>(v + 1);
  ModelSyncDuplex(mcb, record);
  return 1;
}

LONG MdlSetCopyCount(MCB *mcb, CDEVMODE *record, const LONG *value, LONG *out) {
  if (!record) return 0;
  LONG copies = value ? *value : record->dm.dmCopies;
  const LONG maximum = ModelGetMaxDeviceCopies(mcb, record);
  if (copies > maximum) copies = maximum;
  if (copies < 1) copies = 1;  // a count below one prints one copy, as the DEVMODE allows
  record->dm.dmCopies = static_cast<SHORT>(copies);
  ModelSyncCopies(mcb, record);
  if (out) *out = copies;
  return 1;
}

LONG MdlEnumPaperBins(MCB *mcb, CDEVMODE *record, const LONG *count, void *output) {
  if (!count || !output || *count <= 0) return 0;
  const BINENTRY *bins = ModelDataTable<BINENTRY>(Root(mcb), MDT_BINS);
  const LONG n = ModelDataValue(Root(mcb), MDT_NUM_BINS);
  auto *numbers = static_cast<LONG *>(output);
  auto *names = reinterpret_cast<WCHAR *>(numbers + *count);
  LONG k = 0;
  for (LONG i = 0; bins && i < n && k < *count; ++i) {
    if (!EvaluateDependencies(mcb, bins[i].pAvailable, record, record, 0)) continue;
    numbers[k] = bins[i].dmBin;
    WCHAR *name = names + k * DC_BINNAME_UNITS;
    std::memset(name, 0, DC_BINNAME_UNITS * sizeof(WCHAR));
    if (mcb->hLanguage) LoadStringW(mcb->hLanguage, static_cast<UINT>(bins[i].iNameId), name, DC_BINNAME_UNITS);
    ++k;
  }
  return 1;
}

LONG MdlGetSetPaperBins(MCB *mcb, CDEVMODE *record, const LONG *newBin, LONG *out) {
  if (!record) return 1;
  if (out) {
    const BINENTRY *bins = ModelDataTable<BINENTRY>(Root(mcb), MDT_BINS);
    const LONG n = ModelDataValue(Root(mcb), MDT_NUM_BINS);
    LONG skipped = 0, available = 0;
    bool reached = false;
    for (LONG i = 0; bins && i < n; ++i) {
      const bool ok = EvaluateDependencies(mcb, bins[i].pAvailable, record, record, 0) != 0;
      if (bins[i].dmBin == record->dm.dmDefaultSource) reached = true;
      if (!reached && !ok) ++skipped;
      available += ok ? 1 : 0;
    }
    out[0] = skipped == 0 ? -1 : skipped;
    out[1] = available;
  }
  if (newBin && (*newBin & 0x7FFF) != record->dm.dmDefaultSource) {
    record->dm.dmDefaultSource = static_cast<SHORT>(*newBin & 0x7FFF);
    ModelSyncPaperSource(mcb, record);
    if (!(*newBin & 0x8000)) ChangeEnvironment(mcb, record);
    return 0;
  }
  return 1;
}

LONG MdlGetSetPrintOrient(MCB *mcb, CDEVMODE *record, const LONG *newOrientation) {
  if (!record) return -1;
  const LONG current = record->dm.dmOrientation;
  if (current != DMORIENT_PORTRAIT && current != DMORIENT_LANDSCAPE) return -1;
  if (newOrientation) {
    const LONG wanted = (*newOrientation == 1 || *newOrientation == 2) ? *newOrientation : -1;
    if (wanted != -1 && wanted != current) {
      // The new orientation is announced, then the old one put back: the set is the
      // announcement's, not the record's.
      record->dm.dmOrientation = static_cast<SHORT>(wanted);
      ChangeEnvironment(mcb, record);
      record->dm.dmOrientation = static_cast<SHORT>(current);
      ModelSyncOrientation(mcb, record);
    }
  }
  return current;
}

// ---- per-printer integers ------------------------------------------------------------------------------
LONG GetUInt(const WCHAR *text) {
  LONG v = 0;
  bool negative = false, started = false;
  for (const WCHAR *p = text; p && *p && *p != u' '; ++p) {
    if (*p == u'-' && !started) {
      negative = true;
      started = true;
    } else if (*p >= u'0' && *p <= u'9') {
      v = v * 10 + (*p - u'0');
      started = true;
    }
  }
  return negative ? -v : v;
}

LONG MdlGetApplicationInt(const WCHAR *printer, const WCHAR *value, LONG fallback) {
  HKEY key = nullptr;
  const std::u16string path = DriverDataKey(printer);
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return fallback;
  WCHAR text[9] = {};  // 16 bytes and a terminator the stored text may lack
  DWORD size = 16, type = 0;
  const LONG rc = RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE *>(text), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return fallback;
  text[8] = 0;
  return GetUInt(text);
}

BOOL MdlSetApplicationInt(const WCHAR *printer, const WCHAR *value, LONG v) {
  HKEY key = nullptr;
  const std::u16string path = DriverDataKey(printer);
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return FALSE;
  const std::string digits = std::to_string(v);
  const std::u16string text(digits.begin(), digits.end());
  const LONG rc = RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}
