// The control records of the overlays page (MacroOptions, template 4000), in template order;
// the callbacks are the overlay manager's.
#pragma once

#include "ui_build.h"

namespace ui {

inline constexpr Control kOverlayControls[] = {
    Ctl(UICT_FRAME, 4001).NoHelp(),
    Ctl(UICT_BUTTON, 4002).NoHelp().Cb(4012).UI_SS(MacroListBoxHook),
    Ctl(UICT_LISTBOX, 4003).Cb(355).UI_SS(MacroListBox),
    Ctl(UICT_TEXT, 4004).NoHelp().Cb(353),
    Ctl(UICT_CHECKBOX, 4005).UI_DOC(fMacroQuery).Def(),
    Ctl(UICT_BUTTON, 4006).Cb(356).UI_SS(MacroLoadButton),
    Ctl(UICT_BUTTON, 4007).Cb(357).UI_SS(MacroCreateButton),
    Ctl(UICT_BUTTON, 4008).Cb(358).UI_SS(MacroDeleteButton),
    Ctl(UICT_FRAME, 4009).NoHelp(),
    Ctl(UICT_FRAME, 4010).NoHelp(),
    Ctl(UICT_TEXT, 4011).NoHelp().Cb(354),
};

}  // namespace ui
