// The item-id table of this model: every settings item id with the SETTINGREF of its field,
// built from the record's declaration. Looked up by ModelGetOffsetUICB.
#include "itemids.h"

#include <algorithm>

namespace {

constexpr SETTINGITEM kItems[] = {
    {ITEM_iOrientation, SREF_DOC(iOrientation)},
    {ITEM_iPaperSize, SREF_DOC(iPaperSize)},
    {ITEM_iPaperWidth, SREF_DOC(iPaperWidth)},
    {ITEM_iPaperHeight, SREF_DOC(iPaperHeight)},
    {ITEM_iCopies, SREF_DOC(iCopies)},
    {ITEM_iPaperSource, SREF_DOC(iPaperSource)},
    {ITEM_iColour, SREF_DOC(iColour)},
    {ITEM_iDuplex, SREF_DOC(iDuplex)},
    {ITEM_iTTOption, SREF_DOC(iTTOption)},
    {ITEM_iCollate, SREF_DOC(iCollate)},
    {ITEM_iICMMethod, SREF_DOC(iICMMethod)},
    {ITEM_iICMIntent, SREF_DOC(iICMIntent)},
    {ITEM_iMediaType, SREF_DOC(iMediaType)},
    {ITEM_iDitherType, SREF_DOC(iDitherType)},
    {ITEM_iResolution, SREF_DOC(iResolution)},
    {ITEM_fEdge2Edge, SREF_DOC(fEdge2Edge)},
    {ITEM_iScale, SREF_DOC(iScale)},
    {ITEM_iScalePosition, SREF_DOC(iScalePosition)},
    {ITEM_fMirror, SREF_DOC(fMirror)},
    {ITEM_fNegative, SREF_DOC(fNegative)},
    {ITEM_wRotation, SREF_DOC(wRotation)},
    {ITEM_iPaperDest, SREF_DOC(iPaperDest)},
    {ITEM_iMultiImage, SREF_DOC(iMultiImage)},
    {ITEM_iMultiPaperSize, SREF_DOC(iMultiPaperSize)},
    {ITEM_iMultiPaperInd, SREF_DOC(iMultiPaperInd)},
    {ITEM_fMultiScale, SREF_DOC(fMultiScale)},
    {ITEM_fMultiSeparatorLines, SREF_DOC(fMultiSeparatorLines)},
    {ITEM_iMacroID, SREF_DOC(iMacroID)},
    {ITEM_iMacroMode, SREF_DOC(iMacroMode)},
    {ITEM_fMacroQuery, SREF_DOC(fMacroQuery)},
    {ITEM_coloradj, SREF_DOC(coloradj)},
    {ITEM_fEMFEnabled, SREF_DOC(fEMFEnabled)},
    {ITEM_fDownloadingFont, SREF_DOC(fDownloadingFont)},
    {ITEM_szMacro, SREF_DOC(szMacro)},
    {ITEM_iMacroDest, SREF_DOC(iMacroDest)},
    {ITEM_iOutputDestination, SREF_DOC(iOutputDestination)},
    {ITEM_szFileName, SREF_DOC(szFileName)},
    {ITEM_iGraphicsMode, SREF_DOC(iGraphicsMode)},
    {ITEM_iGraphicsQuality, SREF_DOC(iGraphicsQuality)},
    {ITEM_iUsePrinterFonts, SREF_DOC(iUsePrinterFonts)},
    {ITEM_iPageProtection, SREF_DOC(iPageProtection)},
    {ITEM_iTTFontPackInstalled, SREF_DOC(iTTFontPackInstalled)},
    {ITEM_iAlternateFontNames, SREF_DOC(iAlternateFontNames)},
    {ITEM_fAllTextToBlack, SREF_DOC(fAllTextToBlack)},
    {ITEM_fUseDeviceFonts, SREF_DOC(fUseDeviceFonts)},
    {ITEM_fUseHPGLText, SREF_DOC(fUseHPGLText)},
    {ITEM_iDuplexUnit, SREF_PS(iDuplexUnit)},
    {ITEM_iCollateUnit, SREF_PS(iCollateUnit)},
    {ITEM_iPrinterMemory, SREF_PS(iPrinterMemory)},
    {ITEM_szDefaultDir, SREF_PS(szDefaultDir)},
    {ITEM_DevHTInfo, SREF_PS(DevHTInfo)},
    {ITEM_iCartridge1, SREF_PS(iCartridge1)},
    {ITEM_iCartridge2, SREF_PS(iCartridge2)},
    {ITEM_iPrinterClass, SREF_SS(iPrinterClass)},
    {ITEM_iWinVersion, SREF_SS(iWinVersion)},
    {ITEM_iCountryCode, SREF_SS(iCountryCode)},
    {ITEM_iOEM, SREF_SS(iOEM)},
    {ITEM_iModel, SREF_SS(iModel)},
    {ITEM_iPaperUnits, SREF_SS(iPaperUnits)},
    {ITEM_iPrinterMimic, SREF_SS(iPrinterMimic)},
    {ITEM_fEnableMacroQuery, SREF_SS(fEnableMacroQuery)},
    {ITEM_lpMacroData, SREF_SS(lpMacroData)},
    {ITEM_iMDownloadNow, SREF_SS(iMDownloadNow)},
    {ITEM_iMDeleteAll, SREF_SS(iMDeleteAll)},
    {ITEM_iMDeleteFromLocal, SREF_SS(iMDeleteFromLocal)},
    {ITEM_iMDeleteFromMemory, SREF_SS(iMDeleteFromMemory)},
    {ITEM_iMDownloadNowDlg, SREF_SS(iMDownloadNowDlg)},
    {ITEM_iMDeleteAllDlg, SREF_SS(iMDeleteAllDlg)},
    {ITEM_iMDownloadID, SREF_SS(iMDownloadID)},
    {ITEM_iMNumOfOverlays, SREF_SS(iMNumOfOverlays)},
    {ITEM_iDummyPCL, SREF_SS(iDummyPCL)},
    {ITEM_iSoftFontID, SREF_SS(iSoftFontID)},
    {ITEM_iSoftFontDest, SREF_SS(iSoftFontDest)},
    {ITEM_iSoftFontSize, SREF_SS(iSoftFontSize)},
    {ITEM_iSoftFontChar, SREF_SS(iSoftFontChar)},
    {ITEM_szFontName, SREF_SS(szFontName)},
    {ITEM_iJobFinishType, SREF_SS(iJobFinishType)},
    {ITEM_iInstructionPageNumber, SREF_SS(iInstructionPageNumber)},
    {ITEM_iRepeatNumber, SREF_SS(iRepeatNumber)},
    {ITEM_iPhysicalPageNumber, SREF_SS(iPhysicalPageNumber)},
    {ITEM_iTotalPhysicalPages, SREF_SS(iTotalPhysicalPages)},
    {ITEM_iJobPageNumber, SREF_SS(iJobPageNumber)},
    {ITEM_iTotalJobPages, SREF_SS(iTotalJobPages)},
    {ITEM_hPrinter, SREF_SS(hPrinter)},
    {ITEM_iCopyNumber, SREF_SS(iCopyNumber)},
    {ITEM_iInsertedBlankPage, SREF_SS(iInsertedBlankPage)},
};
static_assert(sizeof(kItems) / sizeof(kItems[0]) == NUM_SETTING_ITEMS, "86 item ids");

constexpr bool Ascending() {
  for (size_t i = 1; i < NUM_SETTING_ITEMS; ++i)
    if (kItems[i - 1].itemId >= kItems[i].itemId) return false;
  return true;
}
static_assert(Ascending(), "item table is sorted by id, each id once");

}  // namespace

const SETTINGITEM *GetSettingItemTable() { return kItems; }

SETTINGREF ModelGetOffsetUICB(DWORD itemId) {
  const SETTINGITEM *end = kItems + NUM_SETTING_ITEMS;
  const SETTINGITEM *it = std::lower_bound(
      kItems, end, itemId, [](const SETTINGITEM &e, DWORD id) { return e.itemId < id; });
  return (it != end && it->itemId == itemId) ? it->ref : 0;
}
