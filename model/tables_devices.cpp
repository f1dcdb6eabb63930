// The device table (19 devices) and the six model roots. The roots are identical except for
// the initial printer-sticky part (roots 0-1 without, roots 2-5 with the paper drawer, printer
// memory and scanner), the print-rate record and the final word behind id 79.
#include "macroinfo.h"
#include "tables.h"
#include "fontres.h"
#include "pcldata.h"
#include "script_records.h"
#include "uitables.h"

namespace {

constexpr MODELDATA MakeRoot(const CDEVMODE_PS *prtInitial, const PRINTRATE *printRate,
                             LONG finalWord) {
  MODELDATA m{};
  m.iFormatVersion = 1;
  m.iDriverVersion = 830;
  m.iOffsetPS = CDM_DOCUMENT_END;
  m.iOffsetSS = CDM_DOCUMENT_END + CDM_PRINTER_STICKY_SIZE;
  m.iFullSize = CDM_COMPLETE_SIZE;
  m.pDocInitial = &DocStickyInitial0;
  m.pPrtInitial = prtInitial;
  m.iNumModules = NUM_MODULE_ENTRIES;
  m.pModules = Modules;
  // 11 to 15: the job, page and overlay command scripts (scripts_job.cpp). 16, 36: the field
  // dictionaries, which nothing reads (field_dictionaries.cpp). 17 to 19 and 22: the
  // user-interface tables (ui_pagelist.cpp).
  m.pStartDoc = ScriptJobStart;
  m.pEndDoc = ScriptJobEnd;
  m.pAbortDoc = ScriptAbort;
  m.pStartPage = ScriptPageStart;
  m.pEndPage = ScriptPageEnd;
  m.pWinIniTable = WinIniTable;
  m.pTabList = &TabList;
  m.pImmediateWarnings = &ImmediateWarnings;
  m.pPageChangeWarnings = &PageChangeWarnings;
  m.pApplyWarnings = nullptr;   // this model has none
  m.pSettingsRules = nullptr;   // this model has none
  m.pDialogList = &ModelDialogList;
  m.pBinPaperMap = BinPaperMap;
  m.pBinCopiesMap = BinCopiesMap;
  m.pResolutionMap = ResolutionMap;
  m.pTrueTypeMap = TrueTypeMap;
  m.pOrientationMap = OrientationMap;
  m.pDuplexMap = DuplexMap;
  m.pCollateMap = CollateMap;
  m.pColourMap = ColourMap;
  m.pMediaTypeMap = MediaTypeMap;
  m.pDitherTypeMap = DitherTypeMap;
  m.pICMMethodMap = ICMMethodMap;
  m.pICMIntentMap = ICMIntentMap;
  m.pMaxCopiesDeps = MaxCopiesDeps;
  m.pMeanings = Meanings;
  m.iModelFlags = 0x4240;
  m.iPaperUnits = 300;
  m.iNumPapers = NUM_PAPERS;
  m.pPapers = PAPER;
  m.aCustomMax[0] = 3508;
  m.aCustomMax[1] = 5100;
  m.aCustomMin[0] = 1162;
  m.aCustomMin[1] = 1748;
  m.iNumBins = NUM_BINS;
  m.pBins = BINS;
  m.iNumResolutions = NUM_RESOLUTIONS;
  m.pResolutions = RESOLUTIONS;
  m.pResTable = ResTable;
  m.wTrueTypeCaps = 11;
  m.wOrientationCaps = 90;
  m.pDuplex = &Duplex;
  m.pCollate = &Collate;
  m.iBinAdjust = 259;
  m.iEMFCompliant = 1;
  m.iNumDataTypes = 2;
  m.pDataTypes = DataTypes;
  m.pFontInfo = &FontInfo;      // the font description of the PCL core's tables (tables_fonts.cpp)
  m.iWord57 = -1;
  m.iWord58 = -1;
  m.pPCLData = &PCLData;        // the PCL description (tables_pcl.cpp)
  m.iPrinterClass = 1;
  m.iWord61 = 1;
  m.pAddOns = AddOns;
  m.iStartDocReview = 1;
  // Read as the stride of the paper list: the size of one paper record of this build.
  m.iPaperRecordSize = static_cast<LONG>(sizeof(DMPAPER));
  m.iWord65 = 75;
  m.pSpoolInfo = &SpoolInfo;
  m.pMacroInfo = &NewMacroInfo;  // the overlay configuration (tables_overlay.cpp)
  m.iWord68 = 31;
  m.iColourDevice = 1;
  m.iMediaReady = 1;
  m.iNumNup = NUM_NUP;
  m.pNup = NUP;
  m.iNumPersonalities = 1;
  m.pPersonalities = Personalities;
  m.pPrinterMemory = nullptr;   // this model has none
  m.pPrintRate = printRate;
  m.pStapleCaps = DEP_STAPLECAPABILITY;
  m.pHtmlResources = nullptr;   // this model has none
  m.iFinalWord = finalWord;
  return m;
}

}  // namespace

// The final word differs per root but no table id reaches it; each root carries its own
// number there.
constexpr MODELDATA ModelData0 = MakeRoot(&PrtStickyInitial0, &PrintRate35, 0);
constexpr MODELDATA ModelData1 = MakeRoot(&PrtStickyInitial0, &PrintRate45, 1);
constexpr MODELDATA ModelData2 = MakeRoot(&PrtStickyInitial1, &PrintRate35, 2);
constexpr MODELDATA ModelData3 = MakeRoot(&PrtStickyInitial1, &PrintRate45, 3);
constexpr MODELDATA ModelData4 = MakeRoot(&PrtStickyInitial1, &PrintRate31, 4);
constexpr MODELDATA ModelData5 = MakeRoot(&PrtStickyInitial1, &PrintRate28, 5);

// The devices of the model. Entry 0 is the family's first printer; the names of the others
// follow the maker's numbering: VT-K printers (roots 0 and 1: 35 and 45 pages per minute, no
// paper drawer or scanner) and VT-M multifunction copiers (roots 2 to 5: 35, 45, 31 and 28
// pages per minute, with drawer, printer memory and scanner), numbered by speed and by
// their place in the series.
const DEVICEENTRY DeviceNameTable[NUM_DEVICES] = {
    /* 0 */ {u"ZORVA VT-K820 PCL5e", &ModelData0},
    /* 1 */ {u"ZORVA VT-K845 PCL5e", &ModelData1},
    /* 2 */ {u"ZORVA VT-M3500 PCL5e", &ModelData2},
    /* 3 */ {u"ZORVA VT-M4500 PCL5e", &ModelData3},
    /* 4 */ {u"ZORVA VT-K825 PCL5e", &ModelData0},
    /* 5 */ {u"ZORVA VT-K835 PCL5e", &ModelData0},
    /* 6 */ {u"ZORVA VT-M3510 PCL5e", &ModelData2},
    /* 7 */ {u"ZORVA VT-K850 PCL5e", &ModelData1},
    /* 8 */ {u"ZORVA VT-K855 PCL5e", &ModelData1},
    /* 9 */ {u"ZORVA VT-M4510 PCL5e", &ModelData3},
    /* 10 */ {u"ZORVA VT-M3100 PCL5e", &ModelData4},
    /* 11 */ {u"ZORVA VT-M3520 PCL5e", &ModelData2},
    /* 12 */ {u"ZORVA VT-M4520 PCL5e", &ModelData3},
    /* 13 */ {u"ZORVA VT-M3530 PCL5e", &ModelData2},
    /* 14 */ {u"ZORVA VT-M4530 PCL5e", &ModelData3},
    /* 15 */ {u"ZORVA VT-M2800 PCL5e", &ModelData5},
    /* 16 */ {u"ZORVA VT-M2810 PCL5e", &ModelData5},
    /* 17 */ {u"ZORVA VT-M3110 PCL5e", &ModelData4},
    /* 18 */ {u"ZORVA VT-M3120 PCL5e", &ModelData4},
};
