// The handlers of the engine's own control classes in the standard dispatch table.
#pragma once

#include "dispatch.h"

// Type 21: a spinner bound to a setting.
LONG InitSpinner(HWND page, const Control *, DI *, BOOL first);
LONG UpdateSpinner(HWND page, const Control *, DI *);
LONG CheckSpinner(HWND page, const Control *, DI *, LONG id, LONG code, LONG position);
BOOL RegisterSpinnerClass(HMODULE module, const WCHAR *baseName);
BOOL UnRegisterSpinnerClass(HMODULE module, const WCHAR *baseName);

// Type 12: the image selection control.
BOOL RegisterImageCtrlClass(HMODULE module, const WCHAR *baseName);
BOOL UnRegisterImageCtrlClass(HMODULE module, const WCHAR *baseName);
LONG InitImageCtrl(HWND page, const Control *, DI *, BOOL first);
LONG UpdateImageCtrl(HWND page, const Control *, DI *);
LONG NotifyImageCtrl(HWND page, const Control *, DI *, NMHDR *);
BOOL HasImageCtrlChanged(const Control *, DI *);
const WCHAR *GetImageCtrlTooltipText(HWND page, const Control *, DI *, LONG id, POINT);
