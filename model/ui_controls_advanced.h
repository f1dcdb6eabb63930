// The control records of the Advanced page (template 3000), in template order.
#pragma once

#include "ui_build.h"
#include "ui_images.h"
#include "ui_lists.h"

namespace ui {

inline constexpr Control kAdvancedControls[] = {
    Ctl(UICT_BITMAP, 3001).NoHelp().List(kBannerAdvanced),
    Ctl(UICT_FRAME, 3002).NoHelp(),
    Ctl(UICT_TEXT, 3003).NoHelp(),
    Ctl(UICT_COMBOBOX, 3004).UI_DOC(iResolution).List(kResolutions).Def(),
    Ctl(UICT_TEXT, 3005).NoHelp(),
    Ctl(UICT_COMBOBOX, 3006).Cb(3013).UI_DOC(iGraphicsMode).List(kGraphicsModes).Def(),
    Ctl(UICT_CHECKBOX, 3007).UI_DOC(iETech).Def(),
    Ctl(UICT_CHECKBOX, 3008).UI_DOC(fPhotoEnhancement).Def(),
    Ctl(UICT_TEXT, 3009).NoHelp(),
    Ctl(UICT_COMBOBOX, 3010).UI_DOC(iMarginShift).List(kMarginShifts).Def(),
    Ctl(UICT_CHECKBOX, 3011).UI_DOC(iEconomode).Def(),
    Ctl(UICT_BUTTON, 3012).UI_SS(FontButton),
    Ctl(UICT_CHECKBOX, 3013).UI_DOC(fEnableCharSubst).Def(),
    Ctl(UICT_CHECKBOX, 3014).UI_DOC(fRotate180).Def(),
    Ctl(UICT_PUSHBUTTON, 300).Cb(3021),
    Ctl(UICT_BUTTON, 1029).NoHelp().Cb(6010).UI_SS(UpdateCase1),
    Ctl(UICT_IMAGECTRL, 1031).UI_SS(Mimic).Groups(kMimicGroups),
    UI_WARNING_PAIR(3016, 3001, iWarningGraphicsMode, 3017, InforImageGraphicsMode),
};

}  // namespace ui
