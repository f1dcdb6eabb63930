// The control records of the Configuration page (template 5000, printer sheet only), in
// template order: the installed options of the printer-sticky part.
#pragma once

#include "ui_build.h"
#include "ui_images.h"
#include "ui_lists.h"

namespace ui {

inline constexpr Control kConfigurationControls[] = {
    Ctl(UICT_BITMAP, 5001).NoHelp().List(kBannerConfiguration),
    Ctl(UICT_FRAME, 5002).NoHelp(),
    Ctl(UICT_RADIOBUTTONS, 5003).Cb(5012).UI_PS(iDrawerUnit).List(kDrawerUnits).Def(),
    Ctl(UICT_CHECKBOX, 5007).Cb(5013).UI_PS(fBypassUnit).Def(),
    Ctl(UICT_FRAME, 5008).NoHelp(),
    Ctl(UICT_RADIOBUTTONS, 5009).Cb(5015).UI_PS(iFinisherUnit).List(kFinisherUnits).Def(),
    Ctl(UICT_CHECKBOX, 5012).Cb(5016).UI_PS(fSaddleUnit).Def(),
    Ctl(UICT_TEXT, 5013).NoHelp(),
    Ctl(UICT_COMBOBOX, 5014).Cb(5019).UI_PS(fPunchUnit).List(kPunchUnits)
        .Disable(kNoPunchFinisher.data(), 0)
        .Cons(kCons<SREF_PS(fPunchUnit), SREF_PS(iFinisherUnit), SREF_PS(fSaddleUnit)>).Def(),
    Ctl(UICT_CHECKBOX, 5015).Cb(5017).UI_PS(iDuplexUnit).Def(),
    Ctl(UICT_CHECKBOX, 5016).UI_PS(fCopierUnit).Def(),
    Ctl(UICT_CHECKBOX, 5017).Cb(5026).UI_PS(fScannerUnit).Def(),
    Ctl(UICT_TEXT, 5018).NoHelp(),
    Ctl(UICT_COMBOBOX, 5019).UI_PS(iPrinterMemory).List(kPrinterMemory).Def(),
    Ctl(UICT_BUTTON, 5020).UI_SS(SetTrayStatusButton),
    Ctl(UICT_BUTTON, 5021).Cb(5023).UI_SS(AutoConfigButton),
    Ctl(UICT_BUTTON, 5022).UI_SS(AboutButton),
    Ctl(UICT_BUTTON, 300).Cb(5025).UI_SS(MainDefaultsButton),
    Ctl(UICT_BUTTON, 1029).NoHelp().Cb(6010).UI_SS(UpdateCase1),
    Ctl(UICT_IMAGECTRL, 1031).UI_SS(Mimic).Groups(kMimicGroups),
    UI_WARNING_PAIR(5024, 5001, WarningAutoConfiguration, 5025, InforImageAutoConfiguration),
};

}  // namespace ui
