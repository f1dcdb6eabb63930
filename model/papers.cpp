// Paper sizes and the user-paper callbacks: the mapping between DEVMODE paper fields and the
// private paper index, validation, the paper-source reconciliation and the generic callback.
#include "papers.h"

#include <cstdlib>
#include <cstring>

#include "evaluator.h"
#include "userpaper.h"

namespace {

constexpr DWORD kSizeBits = DM_PAPERLENGTH | DM_PAPERWIDTH;
constexpr LONG kNearEnough = 20;  // 2 mm: closer than this a size names a listed paper
const WCHAR kUnknown[] = u"Unknown";

struct Papers {
  const DMPAPER *list = nullptr;
  LONG n = 0;        // built-in papers
  LONG users = 0;    // user papers of the printer
  LONG base = UPM_BASE_NOT_LOADED;
  LONG units = 300;  // paper units per inch
  LONG custom = -1;  // index of the custom paper
};

Papers PapersOf(MCB *mcb, CDEVMODE *record) {
  Papers p;
  if (!mcb) return p;
  p.list = ModelDataTable<DMPAPER>(mcb->pModelData, MDT_PAPERS);
  p.n = p.list ? ModelDataValue(mcb->pModelData, MDT_NUM_PAPERS) : 0;
  p.units = ModelDataValue(mcb->pModelData, MDT_PAPER_UNITS, 300);
  if (p.units <= 0) p.units = 300;
  for (LONG i = 0; i < p.n; ++i)
    if (p.list[i].dmPaperSize == DMPAPER_USER) {
      p.custom = i;
      break;
    }
  p.users = UPMGetPaperCount(mcb, record);
  p.base = UPMGetBasePaperType(mcb, record);
  return p;
}

void SetName(WCHAR (&field)[CCHFORMNAME], const WCHAR *name) {
  size_t i = 0;
  for (; name && i + 1 < CCHFORMNAME && name[i]; ++i) field[i] = name[i];
  for (; i < CCHFORMNAME; ++i) field[i] = 0;
}

// Names compare within what a DEVMODE form name can hold (31 units and the terminator), so a
// long user-paper name still finds itself after a round trip through dmFormName.
bool SameName(const WCHAR *a, const WCHAR *b) {
  for (size_t i = 0; i + 1 < CCHFORMNAME; ++i) {
    if (a[i] != b[i]) return false;
    if (!a[i]) return true;
  }
  return true;
}

LONG Clamp(LONG v, LONG lo, LONG hi, LONG *clamped) {
  if (v < lo) {
    if (clamped) *clamped = 1;
    return lo;
  }
  if (v > hi) {
    if (clamped) *clamped = 1;
    return hi;
  }
  return v;
}

// The user paper's name as the DEVMODE shows it.
void UserName(MCB *mcb, CDEVMODE *record, LONG u, WCHAR (&field)[CCHFORMNAME]) {
  WCHAR name[64];
  if (!UPMGetPaperName(mcb, record, u, name, 64) || !name[0]) SetName(field, kUnknown);
  else SetName(field, name);
}

bool UserPaper(MCB *mcb, CDEVMODE *record, LONG u, UPM_PAPER *out) {
  return UPMGetPaperMetrics(mcb, record, u, out) != FALSE;
}

LONG NumberOfIndex(const Papers &p, LONG index) {
  if (index >= 0 && index < p.n) return p.list[index].dmPaperSize;
  if (index >= p.n && index < p.n + p.users) return p.base + (index - p.n);
  return -1;
}

bool ValidIndex(MCB *mcb, CDEVMODE *record, const Papers &p, LONG index, LONG mode) {
  if (index >= 0 && index < p.n)
    return EvaluateDependencies(mcb, p.list[index].pValid, record, record, mode) != 0;
  return index >= p.n && index < p.n + p.users;
}

// Index of the first valid paper with `number`: built-in papers first, then user papers.
LONG ValidIndexOfNumber(MCB *mcb, CDEVMODE *record, const Papers &p, LONG number, LONG mode) {
  for (LONG i = 0; i < p.n; ++i)
    if (p.list[i].dmPaperSize == number && ValidIndex(mcb, record, p, i, mode)) return i;
  const long long u = static_cast<long long>(number) - p.base;
  if (number >= p.base && u < p.users) return p.n + static_cast<LONG>(u);
  return -1;
}

// Index of the first paper with that number (validity not asked), built-in first.
LONG IndexOfNumber(const Papers &p, LONG number) {
  for (LONG i = 0; i < p.n; ++i)
    if (p.list[i].dmPaperSize == number) return i;
  const long long u = static_cast<long long>(number) - p.base;
  if (number >= p.base && u < p.users) return p.n + static_cast<LONG>(u);
  return -1;
}

LONG IndexOfName(MCB *mcb, CDEVMODE *record, const Papers &p, const WCHAR *formName) {
  if (!formName[0]) return -1;
  for (LONG i = 0; i < p.n; ++i) {
    WCHAR name[CCHFORMNAME];
    if (ModelGetPaperName(mcb, i, name) > 0 && SameName(name, formName)) return i;
  }
  for (LONG u = 0; u < p.users; ++u) {
    WCHAR name[64];
    if (UPMGetPaperName(mcb, record, u, name, 64) && SameName(name, formName)) return p.n + u;
  }
  return -1;
}

// Portrait width and length of a listed (non-custom) or user paper in paper units.
bool PortraitOf(MCB *mcb, CDEVMODE *record, const Papers &p, LONG index, LONG *w, LONG *l) {
  if (index >= 0 && index < p.n) {
    if (!p.list[index].pPortrait) return false;
    *w = p.list[index].pPortrait->iWidth;
    *l = p.list[index].pPortrait->iLength;
    return true;
  }
  UPM_PAPER up;
  if (index >= p.n && UserPaper(mcb, record, index - p.n, &up)) {
    *w = up.portrait.iWidth;
    *l = up.portrait.iLength;
    return true;
  }
  return false;
}

// The closest listed or user paper by the larger of the two differences (tenths of a mm);
// the custom paper takes part only by the rule below. -1 when there is no candidate.
LONG NearestBySize(MCB *mcb, CDEVMODE *record, const Papers &p, LONG lengthT, LONG widthT) {
  LONG best = -1;
  long long bestDiff = 0;
  for (LONG i = 0; i < p.n + p.users; ++i) {
    if (i == p.custom) continue;
    LONG w = 0, l = 0;
    if (!PortraitOf(mcb, record, p, i, &w, &l)) continue;
    const long long dl = std::llabs(static_cast<long long>(lengthT) - PaperUnitsToTenthsMm(l));
    const long long dw = std::llabs(static_cast<long long>(widthT) - PaperUnitsToTenthsMm(w));
    const long long d = dl > dw ? dl : dw;
    if (best < 0 || d < bestDiff) {
      best = i;
      bestDiff = d;
    }
  }
  if (p.custom >= 0 && (best < 0 || bestDiff > kNearEnough)) return p.custom;
  return best;
}

LONG LimitLengthT(const MCB *mcb, bool max) {
  return PaperUnitsToTenthsMm(max ? ModelGetMaxPaperLength(mcb) : ModelGetMinPaperLength(mcb));
}
LONG LimitWidthT(const MCB *mcb, bool max) {
  return PaperUnitsToTenthsMm(max ? ModelGetMaxPaperWidth(mcb) : ModelGetMinPaperWidth(mcb));
}
LONG LimitUnits(LONG v, LONG units) { return static_cast<LONG>(static_cast<long long>(v) * 300 / units); }

// Writes a paper (index) into the record's DEVMODE fields the way PaperSizeDmToDm ends.
void WriteDm(MCB *mcb, CDEVMODE *record, const CDEVMODE *other, const Papers &p, LONG index,
             LONG *clamped) {
  DEVMODEW &dm = record->dm;
  dm.dmFields |= DM_PAPERSIZE | DM_FORMNAME;
  if (index < 0 || index >= p.n + p.users) index = 0;
  if (index < p.n) {
    WCHAR name[CCHFORMNAME] = {};
    ModelGetPaperName(mcb, index, name);
    SetName(dm.dmFormName, name);
    dm.dmPaperSize = static_cast<short>(p.list[index].dmPaperSize);
    if (index == p.custom) {
      LONG l, w;
      if (other && (other->dm.dmFields & kSizeBits) == kSizeBits) {
        l = other->dm.dmPaperLength;
        w = other->dm.dmPaperWidth;
      } else {
        const CDEVMODE *src = other ? other : record;
        l = CustomUnitsToTenthsMm(src->iPaperHeight, p.units);
        w = CustomUnitsToTenthsMm(src->iPaperWidth, p.units);
      }
      dm.dmPaperLength = static_cast<short>(Clamp(l, LimitLengthT(mcb, false), LimitLengthT(mcb, true), clamped));
      dm.dmPaperWidth = static_cast<short>(Clamp(w, LimitWidthT(mcb, false), LimitWidthT(mcb, true), clamped));
      dm.dmFields |= kSizeBits;
    } else if (p.list[index].pPortrait) {
      dm.dmPaperWidth = static_cast<short>(PaperUnitsToTenthsMm(p.list[index].pPortrait->iWidth));
      dm.dmPaperLength = static_cast<short>(PaperUnitsToTenthsMm(p.list[index].pPortrait->iLength));
    }
    return;
  }
  const LONG u = index - p.n;
  UserName(mcb, record, u, dm.dmFormName);
  dm.dmPaperSize = static_cast<short>(p.base + u);
  UPM_PAPER up;
  if (UserPaper(mcb, record, u, &up)) {
    dm.dmPaperWidth = static_cast<short>(PaperUnitsToTenthsMm(up.portrait.iWidth));
    dm.dmPaperLength = static_cast<short>(PaperUnitsToTenthsMm(up.portrait.iLength));
  }
}

// Step 5 of the mapping: the paper source follows the bins that allow the paper.
void ReconcileBin(MCB *mcb, LONG number, SHORT *binField) {
  if (!binField || !mcb) return;
  const LONG *map = ModelDataTable<LONG>(mcb->pModelData, MDT_BIN_PAPER_MAP);
  if (!map) return;
  LONG firstAllowing = -1;
  bool currentAllows = false;
  size_t i = 0;
  const size_t limit = 4096;  // the map is model data; a missing end mark must not run away
  while (i < limit && map[i] != BINPAPER_END) {
    const LONG bin = map[i++];
    bool allows = false;
    while (i < limit && map[i] != BINPAPER_END_OF_BIN && map[i] != BINPAPER_END) {
      if (map[i] == number || map[i] == BINPAPER_ANY) allows = true;
      ++i;
    }
    if (i < limit && map[i] == BINPAPER_END_OF_BIN) ++i;
    if (allows && firstAllowing < 0) firstAllowing = bin;
    if (allows && bin == *binField) currentAllows = true;
  }
  if (currentAllows) return;
  if (firstAllowing >= 0) *binField = static_cast<SHORT>(firstAllowing);
}

}  // namespace

LONG PaperUnitsToTenthsMm(LONG v) { return static_cast<LONG>((static_cast<long long>(v) * 254 + 150) / 300); }
LONG CustomUnitsToTenthsMm(LONG v, LONG u) {
  if (u <= 0) return 0;
  return static_cast<LONG>((u / 2 + static_cast<long long>(v) * 254) / u);
}
LONG TenthsMmToCustomUnits(LONG t, LONG u) { return static_cast<LONG>((static_cast<long long>(t) * u + 127) / 254); }

LONG ModelGetMaxPaperLength(const MCB *mcb) { return mcb ? GetModelDataTable(mcb->pModelData, MDT_CUSTOM_MAX).value2 : 0; }
LONG ModelGetMinPaperLength(const MCB *mcb) { return mcb ? GetModelDataTable(mcb->pModelData, MDT_CUSTOM_MIN).value2 : 0; }
LONG ModelGetMaxPaperWidth(const MCB *mcb) { return mcb ? GetModelDataTable(mcb->pModelData, MDT_CUSTOM_MAX).value : 0; }
LONG ModelGetMinPaperWidth(const MCB *mcb) { return mcb ? GetModelDataTable(mcb->pModelData, MDT_CUSTOM_MIN).value : 0; }

int ModelGetPaperName(MCB *mcb, LONG index, WCHAR *buffer) {
  if (!buffer) return 0;
  buffer[0] = 0;
  if (!mcb || !mcb->hLanguage) return 0;
  const DMPAPER *list = ModelDataTable<DMPAPER>(mcb->pModelData, MDT_PAPERS);
  if (!list || index < 0 || index >= ModelDataValue(mcb->pModelData, MDT_NUM_PAPERS)) return 0;
  const int n = LoadStringW(mcb->hLanguage, static_cast<UINT>(list[index].iNameId), buffer, CCHFORMNAME);
  return n > 0 ? n : 0;
}

LONG MapPaperValue(MCB *mcb, CDEVMODE *record, LONG value, LONG mode, LONG defaultValue,
                   LONG *notFound) {
  const Papers p = PapersOf(mcb, record);
  auto convert = [&](LONG v) -> LONG {
    switch (mode) {
      case 0: return ValidIndex(mcb, record, p, v, mode) ? NumberOfIndex(p, v) : -1;
      case 1: return ValidIndexOfNumber(mcb, record, p, v, mode);
      case 2: return ValidIndexOfNumber(mcb, record, p, v, mode) >= 0 ? v : -1;
      case 3: return ValidIndex(mcb, record, p, v, mode) ? v : -1;
      default: return -1;
    }
  };
  const LONG found = convert(value);
  if (notFound) *notFound = found < 0;
  if (found >= 0) return found;
  const LONG d = convert(defaultValue);
  return d < 0 ? 0 : d;
}

void PaperSizeUicbToDm(MCB *mcb, CDEVMODE *record, LONG *clamped) {
  if (!mcb || !record) return;
  const Papers p = PapersOf(mcb, record);
  DEVMODEW &dm = record->dm;
  dm.dmFields |= DM_PAPERSIZE | DM_FORMNAME;
  const LONG index = record->iPaperSize;
  if (index >= 0 && index < p.n) {
    WCHAR name[CCHFORMNAME] = {};
    ModelGetPaperName(mcb, index, name);
    SetName(dm.dmFormName, name);
    dm.dmPaperSize = static_cast<short>(p.list[index].dmPaperSize);
    if (index == p.custom) {
      const LONG w = CustomUnitsToTenthsMm(record->iPaperWidth, p.units);
      const LONG l = CustomUnitsToTenthsMm(record->iPaperHeight, p.units);
      dm.dmPaperWidth = static_cast<short>(Clamp(w, LimitWidthT(mcb, false), LimitWidthT(mcb, true), clamped));
      dm.dmPaperLength = static_cast<short>(Clamp(l, LimitLengthT(mcb, false), LimitLengthT(mcb, true), clamped));
      dm.dmFields |= kSizeBits;
    } else if (p.list[index].pPortrait) {
      dm.dmPaperWidth = static_cast<short>(PaperUnitsToTenthsMm(p.list[index].pPortrait->iWidth));
      dm.dmPaperLength = static_cast<short>(PaperUnitsToTenthsMm(p.list[index].pPortrait->iLength));
    }
  } else if (index >= p.n && index < p.n + p.users) {
    WriteDm(mcb, record, nullptr, p, index, clamped);
  }
}

void PaperSizeDmToUicb(MCB *mcb, CDEVMODE *record, LONG *clamped) {
  if (!mcb || !record) return;
  const Papers p = PapersOf(mcb, record);
  DEVMODEW &dm = record->dm;
  WCHAR formName[CCHFORMNAME];
  std::memcpy(formName, dm.dmFormName, sizeof(formName));
  formName[CCHFORMNAME - 1] = 0;
  LONG found = -1;
  if (dm.dmFields & DM_FORMNAME) found = IndexOfName(mcb, record, p, formName);
  if (found < 0 && (dm.dmFields & DM_PAPERSIZE)) found = IndexOfNumber(p, dm.dmPaperSize);
  const bool hasSize = (dm.dmFields & kSizeBits) == kSizeBits;
  if (found < 0 && hasSize) found = NearestBySize(mcb, record, p, dm.dmPaperLength, dm.dmPaperWidth);
  if (found < 0) return;
  if (found == p.custom && hasSize) {
    const LONG w = TenthsMmToCustomUnits(dm.dmPaperWidth, p.units);
    const LONG l = TenthsMmToCustomUnits(dm.dmPaperLength, p.units);
    record->iPaperWidth = Clamp(w, LimitUnits(ModelGetMinPaperWidth(mcb), p.units),
                                LimitUnits(ModelGetMaxPaperWidth(mcb), p.units), clamped);
    record->iPaperHeight = Clamp(l, LimitUnits(ModelGetMinPaperLength(mcb), p.units),
                                 LimitUnits(ModelGetMaxPaperLength(mcb), p.units), clamped);
    record->iPaperSize = found;
    return;
  }
  record->iPaperSize = found;
  dm.dmFields &= ~kSizeBits;
}

void PaperSizeDmToDm(MCB *mcb, CDEVMODE *record, const CDEVMODE *other, LONG *clamped) {
  if (!mcb || !record) return;
  if (!other) other = record;
  const Papers p = PapersOf(mcb, record);
  const DEVMODEW &odm = other->dm;
  LONG found = -1;
  if (odm.dmFields & DM_PAPERSIZE) found = IndexOfNumber(p, odm.dmPaperSize);
  if (found < 0 && (odm.dmFields & DM_FORMNAME)) {
    WCHAR formName[CCHFORMNAME];
    std::memcpy(formName, odm.dmFormName, sizeof(formName));
    formName[CCHFORMNAME - 1] = 0;
    found = IndexOfName(mcb, record, p, formName);
  }
  if (found < 0 && (odm.dmFields & kSizeBits) == kSizeBits)
    found = NearestBySize(mcb, record, p, odm.dmPaperLength, odm.dmPaperWidth);
  if (found < 0) {
    // Only a record of this driver carries an index; anything else keeps the record's own.
    const bool ours = odm.dmSize == CDM_PUBLIC_SIZE &&
                      static_cast<DWORD>(odm.dmSize) + odm.dmDriverExtra >= CDM_HEADER_END;
    found = ours ? other->iPaperSize : record->iPaperSize;
  }
  WriteDm(mcb, record, other, p, found, clamped);
}

void PaperSizeUicbToUicb(MCB *, CDEVMODE *record, const CDEVMODE *other) {
  if (!record || !other) return;
  record->iPaperSize = other->iPaperSize;
  record->iPaperWidth = other->iPaperWidth;
  record->iPaperHeight = other->iPaperHeight;
}

void PaperSizeSetDm(MCB *mcb, CDEVMODE *record, LONG number) {
  if (!mcb || !record) return;
  const Papers p = PapersOf(mcb, record);
  DEVMODEW &dm = record->dm;
  for (LONG i = 0; i < p.n; ++i) {
    if (p.list[i].dmPaperSize != number) continue;
    dm.dmPaperSize = static_cast<short>(number);
    if (i == p.custom && p.list[i].pPortrait) {
      dm.dmPaperWidth = static_cast<short>(PaperUnitsToTenthsMm(p.list[i].pPortrait->iWidth));
      dm.dmPaperLength = static_cast<short>(PaperUnitsToTenthsMm(p.list[i].pPortrait->iLength));
      dm.dmFields |= kSizeBits;
    } else {
      dm.dmFields &= ~kSizeBits;
    }
    WCHAR name[CCHFORMNAME] = {};
    ModelGetPaperName(mcb, i, name);
    SetName(dm.dmFormName, name);
    return;
  }
  const long long u = static_cast<long long>(number) - p.base;
  if (number >= p.base && u < p.users) {
    dm.dmPaperSize = static_cast<short>(number);
    dm.dmFields |= DM_PAPERSIZE | DM_FORMNAME;
    UserName(mcb, record, static_cast<LONG>(u), dm.dmFormName);
  }
}

void PaperSizeSetUicb(MCB *mcb, CDEVMODE *record, LONG number) {
  if (!mcb || !record) return;
  const Papers p = PapersOf(mcb, record);
  for (LONG i = 0; i < p.n; ++i) {
    if (p.list[i].dmPaperSize != number) continue;
    record->iPaperSize = i;
    if (i != p.custom && p.list[i].pPortrait) {
      record->iPaperWidth = LimitUnits(p.list[i].pPortrait->iWidth, p.units);
      record->iPaperHeight = LimitUnits(p.list[i].pPortrait->iLength, p.units);
    }
    return;
  }
  const long long u = static_cast<long long>(number) - p.base;
  UPM_PAPER up;
  if (number >= p.base && u < p.users) {
    record->iPaperSize = p.n + static_cast<LONG>(u);
    if (UserPaper(mcb, record, static_cast<LONG>(u), &up)) {
      record->iPaperWidth = LimitUnits(up.portrait.iWidth, p.units);
      record->iPaperHeight = LimitUnits(up.portrait.iLength, p.units);
    }
  }
}

LONG ModelGetPaperSize(MCB *mcb, CDEVMODE *record, CDEVMODE *other, LONG mode, SHORT *binField,
                       LONG defaultValue, LONG *notFound, LONG *clamped) {
  LONG missing = 0;
  if (notFound) *notFound = 0;
  if (clamped) *clamped = 0;
  if (!mcb || !record || mode < 0 || mode > 3) return 0;
  // 1. the mode's own first step
  switch (mode) {
    case PAPERMAP_UICB_TO_DM: PaperSizeUicbToDm(mcb, record, clamped); break;
    case PAPERMAP_DM_TO_UICB: PaperSizeDmToUicb(mcb, record, clamped); break;
    case PAPERMAP_DM_TO_DM: PaperSizeDmToDm(mcb, record, other, clamped); break;
    default: PaperSizeUicbToUicb(mcb, record, other ? other : record); break;
  }
  // 2. validation; 3. the fallback when the paper is not valid
  const bool toDm = mode == PAPERMAP_UICB_TO_DM || mode == PAPERMAP_DM_TO_DM;
  LONG number = toDm ? MapPaperValue(mcb, record, record->dm.dmPaperSize, 2, defaultValue, &missing)
                     : MapPaperValue(mcb, record, record->iPaperSize, 0, defaultValue, &missing);
  if (missing) {
    if (toDm) PaperSizeSetDm(mcb, record, number);
    else PaperSizeSetUicb(mcb, record, number);
  }
  // 4. a user paper is fed as the built-in paper it stands for
  number = UPMGetEquivalentPaperType(mcb, record, number);
  // 5. the paper source; it says nothing about whether the paper was accepted
  ReconcileBin(mcb, number, binField);
  if (notFound) *notFound = missing;
  return toDm ? number : record->iPaperSize;
}

LONG AnswerUserPaperRequest(MCB *mcb, LONG request, void *data, const USERPAPERSOURCE &source) {
  auto *req = static_cast<MODELGENERICREQUEST *>(data);
  if (!mcb || !req || !req->record) return 0;
  CDEVMODE *record = req->record;
  if (request == GENERIC_USERPAPERMETRICS) {
    auto *dest = reinterpret_cast<PAPERMETRICS *>(req->argument);
    if (!dest) return 0;
    const LONG base = source.base(mcb, record);
    if (!base) return 0;
    const long long u = static_cast<long long>(record->dm.dmPaperSize) - base;
    UPM_PAPER up;
    if (u < 0 || u >= source.count(mcb, record) || !source.paper(mcb, record, static_cast<LONG>(u), &up)) return 0;
    const bool landscape = record->dm.dmOrientation == DMORIENT_LANDSCAPE;
    *dest = landscape ? up.landscape : up.portrait;
    return 1;
  }
  if (request == GENERIC_FULLMETRICS) {
    DMPAPER *paper = req->paper;
    const LONG n = ModelDataValue(mcb->pModelData, MDT_NUM_PAPERS);
    const long long u = static_cast<long long>(req->argument) - n;
    UPM_PAPER up;
    if (!paper || u < 0 || u > 0x7FFFFFFF || !source.paper(mcb, record, static_cast<LONG>(u), &up)) return 0;
    if (paper->pPortrait) *const_cast<PAPERMETRICS *>(paper->pPortrait) = up.portrait;
    if (paper->pLandscape) *const_cast<PAPERMETRICS *>(paper->pLandscape) = up.landscape;
    paper->dmPaperSize = static_cast<LONG>(up.dwPaperNumber);
    paper->iNameId = 0;
    paper->bEnvelope = up.bEnvelope;
    paper->bUnits = up.bUnits;
    paper->pValid = nullptr;
    return 1;
  }
  return 0;
}

LONG ModelGenericCallBack(MCB *mcb, LONG, LONG request, void *data) {
  static const USERPAPERSOURCE kStore{UPMGetBasePaperType, UPMGetPaperCount, UPMGetPaperMetrics};
  return AnswerUserPaperRequest(mcb, request, data, kStore);
}
