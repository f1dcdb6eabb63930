// Text helpers shared by the spinner's two buddy editors.
#pragma once

#include "spinner.h"

// The edit property that keeps the edit's own procedure while it is subclassed.
inline constexpr const WCHAR *kPreviousProcProp = u"VarkoEditPreviousProc";
// The edit's first line (at most room - 1 units).
void EditFirstLine(HWND edit, WCHAR *out, int room);
// The procedure the spinner replaced on this edit, or null when it has no spinner.
WNDPROC EditPreviousProc(HWND edit);
// Sets the text through the edit's own procedure, past the subclass.
void EditSetTextDirect(HWND edit, WNDPROC next, const WCHAR *text);
// The sign of the whole number toggled; the caret keeps its place among the digits.
void ToggleSign(HWND edit, SpinnerCtrl *, WNDPROC next);
// The registered buddy message: 1113 attach, 1120 detach, 1102 runs `changed`.
LRESULT EditSubclassMessage(HWND edit, SpinnerCtrl *, WPARAM, LPARAM, void (*changed)(HWND, SpinnerCtrl *));
// The edit's number given to the spinner (without a text rewrite) when it lies in the range,
// so that stepping goes on from what was typed.
void TellSpinnerValue(HWND edit, SpinnerCtrl *);
