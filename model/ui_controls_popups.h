// The control records of the pop-up dialogs that open from the pages, one array per dialog in
// template order: User Settings 1500, Custom Paper 2500, Tray Status 3500, Different Paper
// 4500, Transparency Inserts 5500, Font 6500, Set Tray Status 7500 and About 8500. The OK and
// Cancel buttons that only close the dialog are plain buttons without a setting; the custom
// paper's millimetre and inch fields share their places and are shown by the units setting.
#pragma once

#include "ui_build.h"
#include "ui_images.h"
#include "ui_lists.h"

namespace ui {

inline constexpr Control kUserSettingsControls[] = {
    Ctl(UICT_TEXT, 1501).NoHelp(),
    Ctl(UICT_EDIT, 1502).Cb(1202).UI_DOC(szSettingName),
    Ctl(UICT_PUSHBUTTON, 1).Cb(1203),
    Ctl(UICT_BUTTON, 2),
    Ctl(UICT_BUTTON, 1505).NoHelp().Cb(1205).UI_SS(bSettingDummy),
};

#define UI_MM(c) c.Hide(kUnitsInches.data()).Cons(kCons<SREF_SS(iPaperUnits)>)
#define UI_IN(c) c.Hide(kUnitsMillimetres.data()).Cons(kCons<SREF_SS(iPaperUnits)>)
inline constexpr Control kCustomPaperControls[] = {
    Ctl(UICT_FRAME, 2501).NoHelp(),
    UI_MM(Ctl(UICT_TEXT, 2502).NoHelp()),
    UI_IN(Ctl(UICT_TEXT, 2503).NoHelp()),
    Ctl(UICT_CUSTOMPAPERWIDTHEDITNUM, 2504).UI_DOC(iPaperWidth).Hide(kUnitsInches.data())
        .Cons(kCons<SREF_DOC(iPaperWidth), SREF_SS(iPaperUnits)>),
    Ctl(UICT_CUSTOMPAPERWIDTHEDITNUM, 2506).UI_DOC(iPaperWidth).Hide(kUnitsMillimetres.data())
        .Cons(kCons<SREF_DOC(iPaperWidth), SREF_SS(iPaperUnits)>),
    UI_MM(Ctl(UICT_TEXT, 2508).NoHelp()),
    UI_IN(Ctl(UICT_TEXT, 2509).NoHelp()),
    UI_MM(Ctl(UICT_TEXT, 2510).NoHelp()),
    UI_IN(Ctl(UICT_TEXT, 2511).NoHelp()),
    Ctl(UICT_CUSTOMPAPERLENGTHEDITNUM, 2512).UI_DOC(iPaperHeight).Hide(kUnitsInches.data())
        .Cons(kCons<SREF_DOC(iPaperHeight), SREF_SS(iPaperUnits)>),
    Ctl(UICT_CUSTOMPAPERLENGTHEDITNUM, 2514).UI_DOC(iPaperHeight).Hide(kUnitsMillimetres.data())
        .Cons(kCons<SREF_DOC(iPaperHeight), SREF_SS(iPaperUnits)>),
    UI_MM(Ctl(UICT_TEXT, 2516).NoHelp()),
    UI_IN(Ctl(UICT_TEXT, 2517).NoHelp()),
    Ctl(UICT_RADIOBUTTONS, 2518).Cb(2112).UI_SS(iPaperUnits).List(kPaperUnits),
    Ctl(UICT_BUTTON, 2520).NoHelp().UI_DOC(iRecUnitsRadioButton),
    Ctl(UICT_EDITNUM, 2521).NoHelp().UI_DOC(iCustomPaperFlag),
    Ctl(UICT_BUTTON, 2523).Cb(2113).UI_SS(CustomPaperOK),
    Ctl(UICT_PUSHBUTTON, 2).Cb(2114),
};
#undef UI_MM
#undef UI_IN

inline constexpr Control kTrayStatusControls[] = {
    Ctl(UICT_FRAME, 3501).NoHelp(),
    Ctl(UICT_TEXT, 3502).NoHelp(),
    Ctl(UICT_TEXT, 3503).NoHelp(),
    Ctl(UICT_TEXT, 3504).NoHelp(),
    Ctl(UICT_TEXT, 3505).NoHelp(),
    Ctl(UICT_BUTTON, 3506).NoHelp().Cb(2415).UI_SS(DetailPaperSourceHook),
    Ctl(UICT_LISTBOX, 3507).UI_DOC(iPaperSource).List(kPaperSources)
        .Cons(kCons<SREF_DOC(iPaperSource), SREF_PS(fBypassUnit), SREF_PS(iDrawerUnit),
                    SREF_DOC(iMultiPaperInd), SREF_DOC(fIleaveCheckBox), SREF_PS(fSaddleUnit),
                    SREF_DOC(iStaple), SREF_DOC(iDuplex)>),
    Ctl(UICT_BUTTON, 3508).Cb(2417).UI_SS(DetailGetTrayStatusButton),
    Ctl(UICT_BUTTON, 1),
    Ctl(UICT_BUTTON, 2),
    UI_WARNING_PAIR(3511, 2401, iWarningGetTrayStatus, 3512, InforImageGetTrayStatus),
};

inline constexpr Control kDifferentPaperControls[] = {
    Ctl(UICT_CHECKBOX, 4501).Cb(2201).UI_DOC(fDiffFirstPaperCheckBox).Def(),
    Ctl(UICT_FRAME, 4502).NoHelp(),
    Ctl(UICT_CHECKBOX, 4503).UI_DOC(fDiffFirstDuplex).Disable(kNoDiffFirstDuplex.data(), 0)
        .Cons(kCons<SREF_DOC(fDiffFirstDuplex), SREF_DOC(fDiffFirstPaperCheckBox),
                    SREF_PS(iDuplexUnit)>).Def(),
    Ctl(UICT_TEXT, 4504).NoHelp(),
    Ctl(UICT_COMBOBOX, 4505).Cb(2210).UI_DOC(iDiffFirstPaperType).List(kSheetTypes)
        .Disable(kNoDiffFirst.data())
        .Cons(kCons<SREF_DOC(iDiffFirstPaperType), SREF_DOC(fDiffFirstPaperCheckBox)>).Def(),
    Ctl(UICT_BUTTON, 300).UI_SS(MainDefaultsButton),
    Ctl(UICT_BUTTON, 4507).Cb(2207).UI_SS(DIFFOK),
    Ctl(UICT_BUTTON, 2),
};

inline constexpr Control kInterleaveControls[] = {
    Ctl(UICT_CHECKBOX, 5501).UI_DOC(fIleaveCheckBox).Def(),
    Ctl(UICT_FRAME, 5502).NoHelp(),
    Ctl(UICT_RADIOBUTTONS, 5503).UI_DOC(iInterRadioList).List(kInsertKinds)
        .Disable(kNoInterleave.data())
        .Cons(kCons<SREF_DOC(iInterRadioList), SREF_DOC(fIleaveCheckBox)>).Def(),
    Ctl(UICT_TEXT, 5505).NoHelp(),
    Ctl(UICT_COMBOBOX, 5506).Cb(2311).UI_DOC(iInterleaveType).List(kSheetTypes)
        .Disable(kNoInterleave.data())
        .Cons(kCons<SREF_DOC(iInterleaveType), SREF_DOC(fIleaveCheckBox)>).Def(),
    Ctl(UICT_TEXT, 5507).NoHelp(),
    Ctl(UICT_PUSHBUTTON, 300).Cb(2307),
    Ctl(UICT_BUTTON, 5509).Cb(2308).UI_SS(InterOK),
    Ctl(UICT_BUTTON, 2),
};

inline constexpr Control kFontControls[] = {
    Ctl(UICT_TEXT, 6501).NoHelp(),
    Ctl(UICT_COMBOBOX, 6502).UI_DOC(fUseDeviceFonts).List(kFontSources).Def(),
    Ctl(UICT_TEXT, 6503).NoHelp(),
    Ctl(UICT_COMBOBOX, 6504).UI_DOC(iTTOption).List(kTrueTypeModes)
        .Cons(kCons<SREF_DOC(iTTOption), SREF_DOC(iGraphicsMode)>).Def(),
    Ctl(UICT_BUTTON, 300).UI_SS(MainDefaultsButton),
    Ctl(UICT_BUTTON, 1),
    Ctl(UICT_BUTTON, 2),
    UI_WARNING_PAIR(6508, 3101, iWarningTrueTypeMode, 6509, InforImageTrueTypeMode),
};

// The tray-status words of the seven trays: edited through the dialog's lists, kept in
// hidden numeric edits (-1 to 99), disabled for a tray the device does not have.
#define UI_TRAY_STATUS(id, field, absent)                                               \
  Ctl(UICT_EDITNUM, id).NoHelp().UI_PS(field).Disable(absent)                           \
      .Cons(kCons<SREF_PS(field), SREF_PS(fBypassUnit), SREF_PS(iDrawerUnit)>).Def()
inline constexpr Control kSetTrayStatusControls[] = {
    Ctl(UICT_FRAME, 7501).NoHelp(),
    Ctl(UICT_TEXT, 7502).NoHelp(),
    Ctl(UICT_BUTTON, 7503).NoHelp().Cb(5110).UI_SS(SetStatusPaperSourceHook),
    Ctl(UICT_COMBOBOX, 7504).Cb(5103).UI_PS(iSetStatusPaperSource).List(kStatusTrays)
        .Cons(kCons<SREF_PS(iSetStatusPaperSource), SREF_PS(fBypassUnit), SREF_PS(iDrawerUnit)>),
    Ctl(UICT_BUTTON, 7505).NoHelp().Cb(5111).UI_SS(SetStatusPaperSourceAfterHook),
    Ctl(UICT_TEXT, 7506).NoHelp(),
    Ctl(UICT_COMBOBOX, 7507).Cb(5105).UI_PS(iSetStatusPaperSize).List(kStatusPapers),
    Ctl(UICT_BUTTON, 7508).Cb(5106).UI_SS(SetDefaultsButton),
    UI_TRAY_STATUS(7509, iSetStatusBypass, kNoBypassUnit.data()),
    UI_TRAY_STATUS(7511, iSetStatusBypassManual, kNoBypassUnit.data()),
    UI_TRAY_STATUS(7513, iSetStatusTray1, nullptr),
    UI_TRAY_STATUS(7515, iSetStatusTray2, kNoTray2.data()),
    UI_TRAY_STATUS(7517, iSetStatusTray3, kNo3TrayDesk.data()),
    UI_TRAY_STATUS(7519, iSetStatusTray4, kNo3TrayDesk.data()),
    UI_TRAY_STATUS(7521, iSetStatusLCT, kNoLCT.data()),
    Ctl(UICT_PUSHBUTTON, 1).Cb(5107),
    Ctl(UICT_BUTTON, 2),
};
#undef UI_TRAY_STATUS

inline constexpr Control kAboutControls[] = {
    Ctl(UICT_BITMAP, 8501).NoHelp().List(kAboutPicture),
    Ctl(UICT_BUTTON, 8502).NoHelp().Cb(5204).UI_SS(ModelNameHook),
    Ctl(UICT_TEXT, 8503).NoHelp(),
    Ctl(UICT_TEXT, 8504).NoHelp(),
    Ctl(UICT_BUTTON, 1),
};

}  // namespace ui
