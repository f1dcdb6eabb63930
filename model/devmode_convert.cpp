// The mappings between a record's public DEVMODE fields and its private settings in both
// directions, the single-field ModelSync* mappings, and the rules run after each mapping.
#include "constraints.h"
#include "devmode_map.h"
#include "evaluator.h"
#include "papers.h"
#include "valuemaps.h"

namespace {

constexpr LONG kMinScale = 10;
constexpr LONG kMaxScale = 400;

const VALUEMAP *Map(const MCB *mcb, int id) { return ModelDataTable<VALUEMAP>(mcb->pModelData, id); }

LONG MapIn(const MCB *mcb, int id, LONG dmValue, LONG dmDefault) {
  LONG nf = 0;
  return MapValue(dmValue, MAP_DM_TO_UICB, Map(mcb, id), dmDefault, &nf);
}
LONG MapOut(const MCB *mcb, int id, LONG setting, LONG dmDefault) {
  LONG nf = 0;
  return MapValue(setting, MAP_UICB_TO_DM, Map(mcb, id), dmDefault, &nf);
}

// The default record's private paper index (the default of the mode 1 paper mapping).
LONG DefaultPaperIndex(const MCB *mcb) { return mcb->pDefaultDM ? mcb->pDefaultDM->iPaperSize : 0; }
LONG DefaultPaperNumber(const MCB *mcb) { return mcb->pDefaultDM ? mcb->pDefaultDM->dm.dmPaperSize : 0; }

// ---- the single fields, DEVMODE -> setting ---------------------------------------------------------
LONG SyncOrientation(MCB *mcb, CDEVMODE *r) {
  return r->iOrientation = MapIn(mcb, MDT_MAP_ORIENTATION, r->dm.dmOrientation, ModelGetDefaultOrientation(mcb));
}
LONG SyncPaperSize(MCB *mcb, CDEVMODE *r) {
  LONG nf = 0;
  ModelGetPaperSize(mcb, r, nullptr, PAPERMAP_DM_TO_UICB, &r->dm.dmDefaultSource, DefaultPaperIndex(mcb), &nf);
  return r->iPaperSize;
}
LONG SyncPaperSource(MCB *mcb, CDEVMODE *r) {
  LONG nf = 0;
  return r->iPaperSource = MapBinValue(mcb, r, r->dm.dmDefaultSource, MAP_DM_TO_UICB, ModelGetDefaultSource(mcb), &nf);
}
LONG SyncCopies(MCB *mcb, CDEVMODE *r) {
  LONG nf = 0;
  return r->iCopies = MapRange(r->dm.dmCopies, 1, ModelGetMaxCopies(mcb, r), &nf);
}
LONG SyncDuplex(MCB *mcb, CDEVMODE *r) {
  if (ModelHasDuplex(mcb, r)) {
    r->iDuplex = MapIn(mcb, MDT_MAP_DUPLEX, r->dm.dmDuplex, ModelGetDefaultDuplex(mcb));
    r->dm.dmFields |= DM_DUPLEX;
  } else {
    r->dm.dmFields &= ~static_cast<DWORD>(DM_DUPLEX);
  }
  return r->iDuplex;
}

}  // namespace

void GetModelSpecificValues(CDEVMODE *, CDEVMODE_PS *) {}

void ModelRunDevmodeDeps(MCB *mcb, CDEVMODE *record, CDEVMODE *second, LONG argument) {
  if (!mcb || !record) return;
  JobFinishingDependencies(mcb, record, second);
  const DEPENDENCY *rules = ModelDataTable<DEPENDENCY>(mcb->pModelData, MDT_SETTINGS_RULES);
  if (rules) EvaluateDependencies(mcb, rules, record, second ? second : record, argument);
}

BOOL ModelDMtoUICB(MCB *mcb, CDEVMODE *record) {
  if (!mcb || !record) return FALSE;
  CDEVMODE *r = record;
  SyncOrientation(mcb, r);
  SyncPaperSize(mcb, r);
  SyncPaperSource(mcb, r);
  SyncCopies(mcb, r);
  r->iColour = MapIn(mcb, MDT_MAP_COLOUR, r->dm.dmColor, ModelGetDefaultColour(mcb));
  SyncDuplex(mcb, r);
  r->iTTOption = MapIn(mcb, MDT_MAP_TRUETYPE, r->dm.dmTTOption, ModelGetDefaultTTOption(mcb));
  LONG flag = 0;
  r->iScale = MapRange(r->dm.dmScale, kMinScale, kMaxScale, &flag);
  PCLMapResolution(mcb, nullptr, &r->iResolution, r->dm.dmPrintQuality, MAP_DM_TO_UICB);
  if (ModelHasCollator(mcb, r)) {
    r->iCollate = MapIn(mcb, MDT_MAP_COLLATE, r->dm.dmCollate, ModelGetDefaultCollate(mcb));
    r->dm.dmFields |= DM_COLLATE;
  } else {
    r->dm.dmFields &= ~static_cast<DWORD>(DM_COLLATE);
  }
  GetModelSpecificValues(r, CdmPrinterSticky(r, mcb->iOffsetPS));
  ModelRunDevmodeDeps(mcb, r, nullptr, MAP_DM_TO_UICB);
  return TRUE;
}

BOOL ModelUICBtoDM(MCB *mcb, CDEVMODE *record) {
  if (!mcb || !record) return FALSE;
  CDEVMODE *r = record;
  DEVMODEW &dm = r->dm;
  LONG flag = 0;
  dm.dmColor = static_cast<short>(MapOut(mcb, MDT_MAP_COLOUR, r->iColour, ModelGetDefaultColour(mcb)));
  dm.dmScale = static_cast<short>(MapRange(r->iScale, kMinScale, kMaxScale, &flag));
  PCLMapResolution(mcb, &dm.dmPrintQuality, nullptr, 0, MAP_UICB_TO_DM);
  dm.dmOrientation = static_cast<short>(MapOut(mcb, MDT_MAP_ORIENTATION, r->iOrientation, ModelGetDefaultOrientation(mcb)));
  dm.dmDefaultSource = static_cast<short>(MapBinValue(mcb, r, r->iPaperSource, MAP_UICB_TO_DM, ModelGetDefaultSource(mcb), &flag));
  ModelGetPaperSize(mcb, r, nullptr, PAPERMAP_UICB_TO_DM, &dm.dmDefaultSource, DefaultPaperNumber(mcb), &flag);
  dm.dmCopies = static_cast<short>(MapRange(r->iCopies, 1, ModelGetMaxCopies(mcb, r), &flag));
  if (ModelHasDuplex(mcb, r)) {
    dm.dmDuplex = static_cast<short>(MapOut(mcb, MDT_MAP_DUPLEX, r->iDuplex, ModelGetDefaultDuplex(mcb)));
    dm.dmFields |= DM_DUPLEX;
  } else {
    dm.dmFields &= ~static_cast<DWORD>(DM_DUPLEX);
  }
  dm.dmTTOption = static_cast<short>(MapOut(mcb, MDT_MAP_TRUETYPE, r->iTTOption, ModelGetDefaultTTOption(mcb)));
  if (ModelHasCollator(mcb, r)) {
    dm.dmCollate = static_cast<short>(MapOut(mcb, MDT_MAP_COLLATE, r->iCollate, ModelGetDefaultCollate(mcb)));
    dm.dmFields |= DM_COLLATE;
  } else {
    dm.dmFields &= ~static_cast<DWORD>(DM_COLLATE);
  }
  GetModelSpecificValues(r, CdmPrinterSticky(r, mcb->iOffsetPS));
  ModelRunDevmodeDeps(mcb, r, nullptr, MAP_UICB_TO_DM);
  return TRUE;
}

LONG ModelSyncOrientation(MCB *mcb, CDEVMODE *record) { return mcb && record ? SyncOrientation(mcb, record) : 0; }
LONG ModelSyncPaperSize(MCB *mcb, CDEVMODE *record) { return mcb && record ? SyncPaperSize(mcb, record) : 0; }
LONG ModelSyncPaperSource(MCB *mcb, CDEVMODE *record) { return mcb && record ? SyncPaperSource(mcb, record) : 0; }
LONG ModelSyncCopies(MCB *mcb, CDEVMODE *record) { return mcb && record ? SyncCopies(mcb, record) : 0; }
LONG ModelSyncDuplex(MCB *mcb, CDEVMODE *record) { return mcb && record ? SyncDuplex(mcb, record) : 0; }

void ModelInstallMappingCallbacks(MCB *mcb) {
  if (!mcb) return;
  mcb->pfnMergeEnvironment = ModelMergeEnvironment;
  mcb->pfnDMtoUICB = ModelDMtoUICB;
  mcb->pfnUICBtoDM = ModelUICBtoDM;
  mcb->pfnSyncOrientation = ModelSyncOrientation;
  mcb->pfnSyncPaperSize = ModelSyncPaperSize;
  mcb->pfnSyncPaperSource = ModelSyncPaperSource;
  mcb->pfnSyncCopies = ModelSyncCopies;
  mcb->pfnSyncDuplex = ModelSyncDuplex;
}
