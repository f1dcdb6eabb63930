// The control records of the hidden control pools, the four dialogs that never open
// (CommonJunkDialog 9500, JunkDialog 10500, JFOptions 11500, DummyDialog 12500): they bind the
// settings that no visible control edits to one-unit controls, so the dialog engine reads,
// writes and restores them like any other setting. No help (-1) and no list entries: the
// values pass through the hidden controls unchanged.
#pragma once

#include "ui_build.h"

namespace ui {

#define UI_POOL(type, id) Ctl(type, id).NoHelp()

inline constexpr Control kCommonJunkControls[] = {
    UI_POOL(UICT_CHECKBOX, 9501).UI_DOC(iJobEndNotify),
    UI_POOL(UICT_EDIT, 9502).UI_DOC(szUserName),
    UI_POOL(UICT_EDITNUM, 9503).UI_DOC(iStartDoc),
    UI_POOL(UICT_BUTTON, 9505).UI_SS(bCheckSMON),
    UI_POOL(UICT_RADIOBUTTONS, 9506).UI_DOC(iRetentionList),
    UI_POOL(UICT_EDIT, 9510).UI_DOC(szPinNumber),
    UI_POOL(UICT_CHECKBOX, 9511).UI_DOC(iUseIDAlways),
    UI_POOL(UICT_EDIT, 9512).UI_DOC(szAccountNumber),
    UI_POOL(UICT_EDIT, 9513).UI_DOC(szJobName),
    UI_POOL(UICT_EDIT, 9514).UI_DOC(szIPAddress),
    UI_POOL(UICT_EDIT, 9515).UI_DOC(szDriverName),
    UI_POOL(UICT_EDIT, 9516).UI_DOC(szPCName),
    UI_POOL(UICT_EDIT, 9517).UI_DOC(szStartTime),
    UI_POOL(UICT_EDIT, 9518).UI_DOC(lpmcb),
    UI_POOL(UICT_COMBOBOX, 9519).UI_DOC(iSizeUnitsCombo),
    UI_POOL(UICT_CHECKBOX, 9520).UI_DOC(bUntitledFlag),
    UI_POOL(UICT_BUTTON, 1029).UI_SS(fFirstMerge),
    UI_POOL(UICT_CHECKBOX, 9521).UI_DOC(PamphletCheck),
    UI_POOL(UICT_CHECKBOX, 9522).UI_DOC(bRegionCheck),
    UI_POOL(UICT_EDITNUM, 9523).UI_DOC(iCPshift),
    UI_POOL(UICT_EDITNUM, 9525).UI_DOC(iScale),
    UI_POOL(UICT_RADIOBUTTONS, 9527).UI_DOC(iProcFlag),
    UI_POOL(UICT_EDIT, 9529).UI_SS(hUserSettings),
    UI_POOL(UICT_EDIT, 9530).UI_SS(hPaperSource),
    UI_POOL(UICT_EDIT, 9531).UI_SS(hMimic2),
    UI_POOL(UICT_EDIT, 9532).UI_SS(lpfnDetailPaperSource),
    UI_POOL(UICT_EDIT, 9533).UI_SS(lpfnPaperSource),
    UI_POOL(UICT_EDIT, 9534).UI_SS(lpfnSetPaperSource),
    UI_POOL(UICT_EDIT, 9535).UI_SS(lpfnDiffPaperSource),
    UI_POOL(UICT_EDIT, 9536).UI_SS(lpfnInterleavePaperSource),
    UI_POOL(UICT_EDIT, 9537).UI_SS(lpfnUserSettings),
    UI_POOL(UICT_EDIT, 9538).UI_SS(lpfnModelName),
    UI_POOL(UICT_EDIT, 9539).UI_SS(lpfnMimic),
    UI_POOL(UICT_EDIT, 9540).UI_SS(szFontName),
    UI_POOL(UICT_CHECKBOX, 9541).UI_DOC(fStartDocPost),
};

inline constexpr Control kJunkControls[] = {
    UI_POOL(UICT_BUTTON, 10501).UI_SS(iMDownloadNow),
    UI_POOL(UICT_BUTTON, 10502).UI_SS(iMDeleteAll),
    UI_POOL(UICT_BUTTON, 10503).UI_SS(iMDownloadNowDlg),
    UI_POOL(UICT_CHECKBOX, 10504).UI_SS(iMDeleteFromLocal),
    UI_POOL(UICT_CHECKBOX, 10505).UI_SS(iMDeleteFromMemory),
    UI_POOL(UICT_CHECKBOX, 10506).UI_SS(iMDeleteAllDlg),
    UI_POOL(UICT_CHECKBOX, 10507).UI_SS(fEnableMacroQuery),
    UI_POOL(UICT_CHECKBOX, 10508).UI_DOC(fDownloadingFont),
    UI_POOL(UICT_BUTTON, 10509).UI_SS(DeleteLocalHardDisk),
    UI_POOL(UICT_BUTTON, 10510).UI_SS(DeletePrinterMemory),
    UI_POOL(UICT_EDITNUM, 10511).UI_DOC(iMacroDest),
    UI_POOL(UICT_COMBOBOX, 10513).UI_DOC(iDitherType),
    UI_POOL(UICT_CHECKBOX, 10514).UI_DOC(fEMFEnabled),
    UI_POOL(UICT_COMBOBOX, 10515).UI_DOC(iICMMethod),
    UI_POOL(UICT_COMBOBOX, 10516).UI_DOC(iICMIntent),
    UI_POOL(UICT_CHECKBOX, 10517).UI_DOC(fAllTextToBlack),
    UI_POOL(UICT_EDITNUM, 10518).UI_DOC(iMacroID),
    UI_POOL(UICT_CHECKBOX, 10520).UI_DOC(fUseHPGLText),
    UI_POOL(UICT_CHECKBOX, 10521).UI_DOC(fMirror),
    UI_POOL(UICT_CHECKBOX, 10522).UI_DOC(fNegative),
    UI_POOL(UICT_CHECKBOX, 10523).UI_DOC(fEdge2Edge),
    UI_POOL(UICT_CHECKBOX, 10524).UI_DOC(fCompressBitmapFontMode),
    UI_POOL(UICT_CHECKBOX, 10525).UI_PS(fHideJFPlayer),
    UI_POOL(UICT_COMBOBOX, 10526).UI_DOC(iBitmapCompression),
    UI_POOL(UICT_EDITNUM, 10527).UI_DOC(iBrightness),
    UI_POOL(UICT_EDITNUM, 10529).UI_DOC(iContrast),
    UI_POOL(UICT_DECORATEDSCROLLBAR, 10531).UI_DOC(iIntensity),
    UI_POOL(UICT_COMBOBOX, 10533).UI_DOC(iJPEGCompression),
    UI_POOL(UICT_COMBOBOX, 10534).UI_DOC(iJPEGSpeed),
    UI_POOL(UICT_COMBOBOX, 10535).UI_DOC(iJPEGSmoothing),
    UI_POOL(UICT_EDITNUM, 10536).UI_DOC(iJPEGQuality),
    UI_POOL(UICT_EDITNUM, 10538).UI_DOC(iGraphicsQuality),
    UI_POOL(UICT_CHECKBOX, 10540).UI_DOC(iUsePrinterFonts),
    UI_POOL(UICT_CHECKBOX, 10541).UI_DOC(fMultiScale),
    UI_POOL(UICT_COMBOBOX, 10542).UI_DOC(iColour),
    UI_POOL(UICT_EDITNUM, 10543).UI_SS(iSoftFontID),
    UI_POOL(UICT_EDITNUM, 10545).UI_DOC(iMacroMode),
};

inline constexpr Control kJFOptionControls[] = {
    UI_POOL(UICT_COMBOBOX, 11501).UI_DOC(iJFOption),
    UI_POOL(UICT_CHECKBOX, 11502).UI_DOC(fRightToLeft),
    UI_POOL(UICT_COMBOBOX, 11503).UI_DOC(iPageLayout),
    UI_POOL(UICT_CHECKBOX, 11504).UI_DOC(fScaleBorders),
    UI_POOL(UICT_COMBOBOX, 11505).UI_DOC(iPosterType),
    UI_POOL(UICT_COMBOBOX, 11506).UI_DOC(iRotationRule),
    UI_POOL(UICT_CHECKBOX, 11507).UI_DOC(fInstructionPage),
    UI_POOL(UICT_LISTBOX, 11508).UI_DOC(PrintOrder),
    UI_POOL(UICT_CHECKBOX, 11509).UI_DOC(iJFWatermarkOnLogical),
    UI_POOL(UICT_EDITNUM, 11510).UI_DOC(iGutter),
    UI_POOL(UICT_EDITNUM, 11512).UI_DOC(iPosterOverlap),
    UI_POOL(UICT_COMBOBOX, 11514).UI_DOC(iSizeUnits),
    UI_POOL(UICT_CHECKBOX, 11515).UI_DOC(iFaceUpTray),
    UI_POOL(UICT_RADIOBUTTONS, 11516).UI_DOC(iFillSignature),
    UI_POOL(UICT_COMBOBOX, 11518).UI_DOC(iPageChange),
    UI_POOL(UICT_EDITNUM, 11519).UI_DOC(iSignature),
    UI_POOL(UICT_EDITNUM, 11521).UI_DOC(iScaleFactor),
    UI_POOL(UICT_EDITNUM, 11523).UI_DOC(iScaledPageFactor),
    UI_POOL(UICT_EDITNUM, 11525).UI_DOC(iPosterScaleFactor),
    UI_POOL(UICT_COMBOBOX, 11527).UI_SS(iJobFinishType),
    UI_POOL(UICT_EDITNUM, 11528).UI_DOC(iCreep),
};

inline constexpr Control kDummyControls[] = {
    UI_POOL(UICT_EDIT, 12501).UI_DOC(UICBPadding),
};

#undef UI_POOL

}  // namespace ui
