#include "spinner_edit_text.h"

#include "decimal_text.h"

void EditFirstLine(HWND edit, WCHAR *out, int room) {
  out[0] = 0;
  if (room < 2) return;
  *reinterpret_cast<WORD *>(out) = static_cast<WORD>(room - 1);
  const LRESULT n = SendMessageW(edit, EM_GETLINE, 0, reinterpret_cast<LPARAM>(out));
  out[(n > 0 && n < room) ? n : 0] = 0;
}

WNDPROC EditPreviousProc(HWND edit) {
  if (SpinnerCtrl *s = EditSpinner(edit))
    if (s->editProc) return s->editProc;
  return reinterpret_cast<WNDPROC>(GetPropW(edit, kPreviousProcProp));
}

void EditSetTextDirect(HWND edit, WNDPROC next, const WCHAR *text) {
  CallWindowProcW(next, edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void ToggleSign(HWND edit, SpinnerCtrl *s, WNDPROC next) {
  WCHAR line[64];
  EditFirstLine(edit, line, 64);
  const bool hadSign = line[0] == u'-';
  const LONG value = GetDecimalInt(line, s->decimals);
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  WCHAR text[32];
  if (value == 0) {
    // A zero keeps its digits: only the sign mark comes or goes.
    int i = 0;
    if (!hadSign) text[i++] = u'-';
    for (const WCHAR *p = hadSign ? line + 1 : line; *p && i < 31; ++p) text[i++] = *p;
    text[i] = 0;
  } else {
    FormatDecimalInt(-value, s->decimals, text, 32);
  }
  EditSetTextDirect(edit, next, text);
  if (hadSign) {
    start = start ? start - 1 : 0;
    end = end ? end - 1 : 0;
  } else {
    ++start;
    ++end;
  }
  SendMessageW(edit, EM_SETSEL, start, end);
}

void TellSpinnerValue(HWND edit, SpinnerCtrl *s) {
  WCHAR line[64];
  EditFirstLine(edit, line, 64);
  if (!line[0] || !s->self || !IsWindow(s->self)) return;
  const LONG value = GetDecimalInt(line, s->decimals);
  if (value >= s->minimum && value <= s->maximum) SendMessageW(s->self, SPM_SETVALUE, static_cast<WPARAM>(value), 0);
}
