// Value maps, ranges, bin and resolution mappings, the public fields' defaults and the
// duplexer, collator and copies answers.
#include "valuemaps.h"

#include "evaluator.h"

namespace {

// The model tables end every list with an end mark; a list without one must still not run away.
constexpr int kMaxMapPairs = 1024;

// Index of the pair whose `column` (0 DEVMODE, 1 setting) holds `value`; -1 when none.
int FindPair(const VALUEMAP *map, int column, LONG value) {
  if (!map) return -1;
  for (int i = 0; i < kMaxMapPairs; ++i) {
    const LONG v = column == 0 ? map[i].dmValue : map[i].settingValue;
    if (v == VALUEMAP_END) return -1;
    if (v == value) return i;
  }
  return -1;
}

const BINENTRY *Bins(const MCB *mcb, LONG *count) {
  *count = 0;
  if (!mcb) return nullptr;
  const BINENTRY *bins = ModelDataTable<BINENTRY>(mcb->pModelData, MDT_BINS);
  if (bins) *count = ModelDataValue(mcb->pModelData, MDT_NUM_BINS);
  if (*count < 0) *count = 0;
  return bins;
}

bool BinValid(MCB *mcb, CDEVMODE *record, const BINENTRY &bin, LONG mode) {
  return EvaluateDependencies(mcb, bin.pAvailable, record, record, mode) != 0;
}

// One conversion of MapBinValue; -1 when it fails.
LONG ConvertBin(MCB *mcb, CDEVMODE *record, LONG value, LONG mode) {
  LONG n = 0;
  const BINENTRY *bins = Bins(mcb, &n);
  if (!bins) return -1;
  switch (mode) {
    case MAP_UICB_TO_DM:
      return value >= 0 && value < n && BinValid(mcb, record, bins[value], mode) ? bins[value].dmBin : -1;
    case MAP_UICB_TO_UICB:
      return value >= 0 && value < n && BinValid(mcb, record, bins[value], mode) ? value : -1;
    case MAP_DM_TO_UICB:
    case MAP_DM_TO_DM:
      for (LONG i = 0; i < n; ++i)
        if (bins[i].dmBin == value && BinValid(mcb, record, bins[i], mode))
          return mode == MAP_DM_TO_UICB ? i : value;
      return -1;
    default:
      return -1;
  }
}

const CDEVMODE *Defaults(const MCB *mcb) { return mcb ? mcb->pDefaultDM : nullptr; }

LONG Capability(MCB *mcb, CDEVMODE *record, int id) {
  if (!mcb) return 0;
  const CAPABILITY *cap = ModelDataTable<CAPABILITY>(mcb->pModelData, id);
  if (!cap || cap->iValue == 0) return 0;
  if (!cap->pDependency) return cap->iValue;
  return EvaluateDependencies(mcb, cap->pDependency, record, record, 0);
}

}  // namespace

LONG MapValue(LONG value, LONG mode, const VALUEMAP *map, LONG defaultValue, LONG *notFound) {
  LONG fallback = defaultValue;
  if (mode == MAP_DM_TO_UICB || mode == MAP_UICB_TO_UICB) {
    const int k = FindPair(map, 0, defaultValue);
    if (k >= 0) fallback = map[k].settingValue;
  }
  LONG result = 0;
  bool found = false;
  switch (mode) {
    case MAP_UICB_TO_DM: {
      const int k = FindPair(map, 1, value);
      if ((found = k >= 0)) result = map[k].dmValue;
      break;
    }
    case MAP_DM_TO_UICB: {
      const int k = FindPair(map, 0, value);
      if ((found = k >= 0)) result = map[k].settingValue;
      break;
    }
    case MAP_DM_TO_DM:
      found = FindPair(map, 0, value) >= 0;
      result = value;
      break;
    case MAP_UICB_TO_UICB:
      found = FindPair(map, 1, value) >= 0;
      result = value;
      break;
    default:
      break;
  }
  if (notFound) *notFound = found ? 0 : 1;
  return found ? result : fallback;
}

LONG MapRange(LONG value, LONG minimum, LONG maximum, LONG *outOfRange) {
  LONG flag = 0;
  if (value < minimum) {
    value = minimum;
    flag = 1;
  } else if (value > maximum) {
    value = maximum;
    flag = 1;
  }
  if (outOfRange) *outOfRange = flag;
  return value;
}

LONG MapBinValue(MCB *mcb, CDEVMODE *record, LONG value, LONG mode, LONG defaultValue,
                 LONG *notFound) {
  const LONG found = ConvertBin(mcb, record, value, mode);
  if (notFound) *notFound = found < 0 ? 1 : 0;
  if (found >= 0) return found;
  // The default is a DEVMODE bin number: into index space for modes 1 and 3.
  const bool toIndex = mode == MAP_DM_TO_UICB || mode == MAP_UICB_TO_UICB;
  const LONG d = ConvertBin(mcb, record, defaultValue, toIndex ? MAP_DM_TO_UICB : MAP_DM_TO_DM);
  if (d >= 0) return d;
  // A default that fails too: the first entry, which is index 0, or in DEVMODE space that
  // entry's bin number. 0 is no bin number at all, so a DEVMODE never gets it as its source.
  LONG n = 0;
  const BINENTRY *bins = Bins(mcb, &n);
  return toIndex || !bins || n == 0 ? 0 : bins[0].dmBin;
}

BOOL PCLMapResolutionList(const RESENTRY *list, LONG count, SHORT *printQuality, LONG *resolution,
                          LONG value, LONG mode) {
  if (!list || count < 0) count = 0;
  switch (mode) {
    case MAP_UICB_TO_DM:
      if (printQuality) *printQuality = static_cast<SHORT>(DMRES_HIGH);
      break;
    case MAP_DM_TO_UICB:
      if (!resolution) break;
      for (LONG i = 0; i < count; ++i) {
        if (list[i].iXdpi != list[i].iYdpi) continue;
        if (list[i].iXdpi == value) {
          *resolution = i;
          break;
        }
      }
      break;
    case MAP_UICB_TO_UICB:
      if (resolution && (*resolution < 0 || *resolution >= count)) *resolution = 0;
      break;
    default:
      break;
  }
  return TRUE;
}

BOOL PCLMapResolution(MCB *mcb, SHORT *printQuality, LONG *resolution, LONG value, LONG mode) {
  const RESENTRY *list = mcb ? ModelDataTable<RESENTRY>(mcb->pModelData, MDT_RESOLUTIONS) : nullptr;
  const LONG count = list ? ModelDataValue(mcb->pModelData, MDT_NUM_RESOLUTIONS) : 0;
  if (mode == MAP_UICB_TO_DM) {
    if (printQuality) *printQuality = static_cast<SHORT>(ModelGetDefaultPrintQuality(mcb));
    return TRUE;
  }
  return PCLMapResolutionList(list, count, printQuality, resolution, value, mode);
}

LONG ModelGetDefaultOrientation(const MCB *mcb) {
  return Defaults(mcb) ? Defaults(mcb)->dm.dmOrientation : DMORIENT_PORTRAIT;
}
LONG ModelGetDefaultSource(const MCB *mcb) {
  return Defaults(mcb) ? Defaults(mcb)->dm.dmDefaultSource : DMBIN_AUTO;
}
LONG ModelGetDefaultColour(const MCB *mcb) {
  return Defaults(mcb) ? Defaults(mcb)->dm.dmColor : DMCOLOR_COLOR;
}
LONG ModelGetDefaultPrintQuality(const MCB *mcb) {
  return Defaults(mcb) ? Defaults(mcb)->dm.dmPrintQuality : DMRES_HIGH;
}
LONG ModelGetDefaultDuplex(const MCB *mcb) {
  const CAPABILITY *cap = mcb ? ModelDataTable<CAPABILITY>(mcb->pModelData, MDT_DUPLEX) : nullptr;
  return cap ? cap->iValue : DMDUP_SIMPLEX;
}
LONG ModelGetDefaultCollate(const MCB *mcb) {
  const CAPABILITY *cap = mcb ? ModelDataTable<CAPABILITY>(mcb->pModelData, MDT_COLLATE) : nullptr;
  return cap ? cap->iValue : 1;
}
// The TrueType capability answer (id 48) is a bitmask of DC_TRUETYPE, not a DMTT_ value, so the
// DEVMODE default comes from the default record like the other public fields.
LONG ModelGetDefaultTTOption(const MCB *mcb) {
  return Defaults(mcb) ? Defaults(mcb)->dm.dmTTOption : DMTT_DOWNLOAD_OUTLINE;
}
LONG ModelGetDefaultResolution(const MCB *) { return 0; }

LONG ModelHasDuplex(MCB *mcb, CDEVMODE *record) { return Capability(mcb, record, MDT_DUPLEX); }
LONG ModelHasCollator(MCB *mcb, CDEVMODE *record) { return Capability(mcb, record, MDT_COLLATE); }

LONG ModelGetMaxDeviceCopies(MCB *mcb, CDEVMODE *record) {
  const CAPABILITY *rules = mcb ? ModelDataTable<CAPABILITY>(mcb->pModelData, MDT_MAX_COPIES_DEPS) : nullptr;
  if (!rules) return 1;
  for (int i = 0; i < kMaxMapPairs && rules[i].iValue != VALUEMAP_END; ++i)
    if (EvaluateDependencies(mcb, rules[i].pDependency, record, record, 0) != 0) return rules[i].iValue;
  return 1;
}

LONG ModelGetMaxCopies(MCB *mcb, CDEVMODE *record) {
  LONG copies = ModelGetMaxDeviceCopies(mcb, record);
  const LONG *map = mcb ? ModelDataTable<LONG>(mcb->pModelData, MDT_BIN_COPIES_MAP) : nullptr;
  if (!map || !record) return copies;
  for (int i = 0; i < 2 * kMaxMapPairs && map[i] != BINPAPER_END && map[i + 1] != BINPAPER_END; i += 2) {
    if (map[i] == record->dm.dmDefaultSource) {
      if (map[i + 1] < copies) copies = map[i + 1];
      break;
    }
  }
  return copies;
}
