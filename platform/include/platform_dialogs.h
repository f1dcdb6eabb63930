// The dialog manager's headless interface, for tests and the project's tools: pressing a
// dialog's buttons, predicates of idle actions by template, the dialog font's base units, and
// the scripts and records of message boxes. This is the layer's own header, not a system header.
#pragma once

#include <windows.h>
#include <platform_ui.h>

#include <functional>
#include <string>
#include <vector>

namespace platui {

// Presses a button of a dialog as a person would: false (and nothing sent) when the dialog has
// no such control or it is hidden or disabled; else the control's click notification.
PLATUI_API bool PressButton(HWND dialog, int id);
// Dialogs made from a named template ("AboutBox") match without case.
PLATUI_API WindowPredicate ByTemplateName(const std::u16string &name);
// Dialog base units every dialog font gets from now on (0, 0: measured from the font, the default).
PLATUI_API void SetDialogFontUnits(int x, int y);

}  // namespace platui
