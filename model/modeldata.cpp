// Access to the model tables: a root's fields by table id, the device table lookups and the
// number of add-on slots.
#include "modeldata.h"

#include "tables.h"

namespace {

MDVALUE Int(LONG v) { return {MD_INT, v, 0, nullptr}; }
MDVALUE Word(WORD v) { return {MD_WORD, v, 0, nullptr}; }
MDVALUE Pair(const LONG (&v)[2]) { return {MD_PAIR, v[0], v[1], nullptr}; }
MDVALUE Ptr(const void *p) { return {MD_POINTER, 0, 0, p}; }

}  // namespace

MDVALUE GetModelDataTable(const MODELDATA *m, int id) {
  if (!m) return {};
  switch (id) {
    case MDT_FORMAT_VERSION: return Int(m->iFormatVersion);
    case MDT_DRIVER_VERSION: return Int(m->iDriverVersion);
    case MDT_OFFSET_PS: return Int(m->iOffsetPS);
    case MDT_OFFSET_SS: return Int(m->iOffsetSS);
    case MDT_FULL_SIZE: return Int(m->iFullSize);
    case MDT_DOC_INITIAL: return Ptr(m->pDocInitial);
    case MDT_PS_INITIAL: return Ptr(m->pPrtInitial);
    case MDT_NUM_MODULES: return Int(m->iNumModules);
    case MDT_MODULES: return Ptr(m->pModules);
    case MDT_SCRIPT_STARTDOC: return Ptr(m->pStartDoc);
    case MDT_SCRIPT_ENDDOC: return Ptr(m->pEndDoc);
    case MDT_SCRIPT_ABORTDOC: return Ptr(m->pAbortDoc);
    case MDT_SCRIPT_STARTPAGE: return Ptr(m->pStartPage);
    case MDT_SCRIPT_ENDPAGE: return Ptr(m->pEndPage);
    case MDT_WININI_TABLE: return Ptr(m->pWinIniTable);
    case MDT_TAB_LIST: return Ptr(m->pTabList);
    case MDT_IMMEDIATE_WARNINGS: return Ptr(m->pImmediateWarnings);
    case MDT_PAGE_CHANGE_WARNINGS: return Ptr(m->pPageChangeWarnings);
    case MDT_APPLY_WARNINGS: return Ptr(m->pApplyWarnings);
    case MDT_SETTINGS_RULES: return Ptr(m->pSettingsRules);
    case MDT_DIALOG_LIST: return Ptr(m->pDialogList);
    case MDT_BIN_PAPER_MAP: return Ptr(m->pBinPaperMap);
    case MDT_BIN_COPIES_MAP: return Ptr(m->pBinCopiesMap);
    case MDT_MAP_RESOLUTION: return Ptr(m->pResolutionMap);
    case MDT_MAP_TRUETYPE: return Ptr(m->pTrueTypeMap);
    case MDT_MAP_ORIENTATION: return Ptr(m->pOrientationMap);
    case MDT_MAP_DUPLEX: return Ptr(m->pDuplexMap);
    case MDT_MAP_COLLATE: return Ptr(m->pCollateMap);
    case MDT_MAP_COLOUR: return Ptr(m->pColourMap);
    case MDT_MAP_MEDIATYPE: return Ptr(m->pMediaTypeMap);
    case MDT_MAP_DITHERTYPE: return Ptr(m->pDitherTypeMap);
    case MDT_MAP_ICMMETHOD: return Ptr(m->pICMMethodMap);
    case MDT_MAP_ICMINTENT: return Ptr(m->pICMIntentMap);
    case MDT_MAX_COPIES_DEPS: return Ptr(m->pMaxCopiesDeps);
    case MDT_MEANINGS: return Ptr(m->pMeanings);
    case MDT_MODEL_FLAGS: return Int(m->iModelFlags);
    case MDT_PAPER_UNITS: return Int(m->iPaperUnits);
    case MDT_NUM_PAPERS: return Int(m->iNumPapers);
    case MDT_PAPERS: return Ptr(m->pPapers);
    case MDT_CUSTOM_MAX: return Pair(m->aCustomMax);
    case MDT_CUSTOM_MIN: return Pair(m->aCustomMin);
    case MDT_NUM_BINS: return Int(m->iNumBins);
    case MDT_BINS: return Ptr(m->pBins);
    case MDT_NUM_RESOLUTIONS: return Int(m->iNumResolutions);
    case MDT_RESOLUTIONS: return Ptr(m->pResolutions);
    case MDT_RES_TABLE: return Ptr(m->pResTable);
    case MDT_TRUETYPE_CAPS: return Word(m->wTrueTypeCaps);
    case MDT_ORIENTATION_CAPS: return Word(m->wOrientationCaps);
    case MDT_DUPLEX: return Ptr(m->pDuplex);
    case MDT_COLLATE: return Ptr(m->pCollate);
    case MDT_BIN_ADJUST: return Int(m->iBinAdjust);
    case MDT_EMF_COMPLIANT: return Int(m->iEMFCompliant);
    case MDT_NUM_DATATYPES: return Int(m->iNumDataTypes);
    case MDT_DATATYPES: return Ptr(m->pDataTypes);
    case MDT_FONT_INFO: return Ptr(m->pFontInfo);
    case MDT_WORD57: return Int(m->iWord57);
    case MDT_WORD58: return Int(m->iWord58);
    case MDT_PCL_DATA: return Ptr(m->pPCLData);
    case MDT_PRINTER_CLASS: return Int(m->iPrinterClass);
    case MDT_WORD61: return Int(m->iWord61);
    case MDT_ADDONS: return Ptr(m->pAddOns);
    case MDT_STARTDOC_REVIEW: return Int(m->iStartDocReview);
    case MDT_PAPER_RECORD_SIZE: return Int(m->iPaperRecordSize);
    case MDT_WORD65: return Int(m->iWord65);
    case MDT_SPOOL_INFO: return Ptr(m->pSpoolInfo);
    case MDT_MACRO_INFO: return Ptr(m->pMacroInfo);
    case MDT_WORD68: return Int(m->iWord68);
    case MDT_COLOUR_DEVICE: return Int(m->iColourDevice);
    case MDT_MEDIA_READY: return Int(m->iMediaReady);
    case MDT_NUM_NUP: return Int(m->iNumNup);
    case MDT_NUP: return Ptr(m->pNup);
    case MDT_NUM_PERSONALITIES: return Int(m->iNumPersonalities);
    case MDT_PERSONALITIES: return Ptr(m->pPersonalities);
    case MDT_PRINTER_MEMORY: return Ptr(m->pPrinterMemory);
    case MDT_PRINT_RATE: return Ptr(m->pPrintRate);
    case MDT_STAPLE_CAPS: return Ptr(m->pStapleCaps);
    case MDT_HTML_RESOURCES: return Ptr(m->pHtmlResources);
    default: return {};  // 6, 7, 69, negative and above 79
  }
}

LONG ModelDataValue(const MODELDATA *root, int id, LONG fallback) {
  const MDVALUE v = GetModelDataTable(root, id);
  return (v.kind == MD_INT || v.kind == MD_WORD || v.kind == MD_PAIR) ? v.value : fallback;
}

const void *ModelDataPointer(const MODELDATA *root, int id) {
  const MDVALUE v = GetModelDataTable(root, id);
  return v.kind == MD_POINTER ? v.pointer : nullptr;
}

const MODELDATA *ModelRootOfDevice(int printerIndex) {
  if (printerIndex < 0 || printerIndex >= NUM_DEVICES) return nullptr;
  return DeviceNameTable[printerIndex].pModelData;
}

const MODELDATA *ModelRoot(int rootNumber) {
  static const MODELDATA *const roots[NUM_MODEL_ROOTS] = {&ModelData0, &ModelData1, &ModelData2,
                                                          &ModelData3, &ModelData4, &ModelData5};
  return (rootNumber < 0 || rootNumber >= NUM_MODEL_ROOTS) ? nullptr : roots[rootNumber];
}

int GetPrinterIndex(const WCHAR *deviceName) {
  if (!deviceName) return -1;
  for (int i = 0; i < NUM_DEVICES; ++i) {
    const WCHAR *entry = DeviceNameTable[i].szName;
    const size_t cap = sizeof(DeviceNameTable[i].szName) / sizeof(WCHAR);
    size_t k = 0;
    // Entry names are terminated within their 32 units; the given name must end where the
    // entry's does.
    while (k < cap && entry[k] && entry[k] == deviceName[k]) ++k;
    if (k < cap && entry[k] == 0 && deviceName[k] == 0) return i;
  }
  return -1;
}

bool ModuleHasFile(const MODULES &entry) { return entry.pszFileName && entry.pszFileName[0]; }

int GetNumAddOnsOfTable(const MODULES *modules, LONG count) {
  if (!modules || count <= 0) return 0;
  const bool entry7Named = count > MODULE_ENTRY_UI_ADDON && ModuleHasFile(modules[MODULE_ENTRY_UI_ADDON]);
  // 64-bit arithmetic: the first entry's module id is table data.
  const long long n =
      (static_cast<long long>(count) - modules[0].iModuleId - (entry7Named ? 0 : 2) + 3) / 2;
  return n < 0 ? 0 : static_cast<int>(n);
}

int GetNumAddOns(const MODELDATA *root) {
  return GetNumAddOnsOfTable(ModelDataTable<MODULES>(root, MDT_MODULES),
                             ModelDataValue(root, MDT_NUM_MODULES));
}
