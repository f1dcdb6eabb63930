// Control type 21: a spinner bound to a setting. Init shows the setting; a user's step writes
// the value into the spinner's window text and sends the parent the spinner's command, which
// Check reads back into the setting.
#include "custom_controls.h"
#include "engine_strings.h"
#include "show_hide.h"
#include "spinner.h"
#include "value_store.h"

LONG InitSpinner(HWND page, const Control *control, DI *di, BOOL first) {
  if (first || !control) return 0;
  ControlHideDisable(page, control, di);
  HWND spinner = GetDlgItem(page, control->iControlId);
  if (!spinner) return 0;
  const LONG value = GetDICurrent(di, control->setting);
  // Written and read back as an unsigned number.
  WCHAR digits[12], text[12];
  UINT u = static_cast<UINT>(value);
  int n = 0;
  do {
    digits[n++] = static_cast<WCHAR>(u'0' + u % 10u);
    u /= 10u;
  } while (u);
  for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  text[n] = 0;
  SetWindowTextW(spinner, text);
  SendMessageW(spinner, SPM_SETVALUE, static_cast<WPARAM>(value), 0);
  return 0;
}

LONG UpdateSpinner(HWND page, const Control *control, DI *di) { return InitSpinner(page, control, di, FALSE); }

LONG CheckSpinner(HWND page, const Control *control, DI *di, LONG id, LONG, LONG) {
  if (!control || id != control->iControlId) return 0;
  HWND spinner = GetDlgItem(page, id);
  if (!spinner) return 0;
  WCHAR text[32];
  text[0] = 0;
  GetWindowTextW(spinner, text, 32);
  if (text[0] < u'0' || text[0] > u'9') return 0;
  const WCHAR *p = text;
  const LONG value = static_cast<LONG>(GetUInt(&p, 0));
  if (value == GetDICurrent(di, control->setting)) return 0;
  SetDICurrent(di, control->setting, value);
  if (di) di->dwFlags |= DIF_CHANGED;
  return 1;
}
