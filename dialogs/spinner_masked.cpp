// The spinner's masked buddy editor: the text stays a valid number of the range while it is
// typed. A corrected text (replaced by a limit and selected whole) is overwritten by the next
// digit, raised to the minimum; the separator is stepped over rather than typed twice.
#include <string>

#include "decimal_text.h"
#include "spinner.h"
#include "spinner_edit_text.h"

namespace {

using Text = std::u16string;

Text Line(HWND edit) {
  WCHAR line[64];
  EditFirstLine(edit, line, 64);
  return Text(line);
}

Text Format(LONG value, LONG decimals) {
  WCHAR text[32];
  FormatDecimalInt(value, decimals, text, 32);
  return Text(text);
}

void Selection(HWND edit, DWORD *start, DWORD *end) {
  *start = *end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(start), reinterpret_cast<LPARAM>(end));
}

void Select(HWND edit, size_t start, size_t end) {
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
}

void SetCorrected(HWND edit, SpinnerCtrl *s, WNDPROC next, LONG value) {
  EditSetTextDirect(edit, next, Format(value, s->decimals).c_str());
  Select(edit, 0, static_cast<size_t>(-1));
  s->corrected = 1;
}

// A scaled value raised by factors of 10 until it reaches target.
LONG RaiseTo(LONG value, LONG target) {
  if (value <= 0) return target;
  while (value < target && value <= 214748364) value *= 10;
  return value;
}

void ValidateControl(HWND edit, SpinnerCtrl *s, WNDPROC next) {
  const Text line = Line(edit);
  const LONG value = GetDecimalInt(line.c_str(), s->decimals);
  if (line.empty() ? s->minimum <= 0 : line == u"-") {
    SetCorrected(edit, s, next, s->maximum < 0 ? s->maximum : 0);
  } else if (value < s->minimum) {
    SetCorrected(edit, s, next, s->minimum);
  } else if (value > s->maximum) {
    SetCorrected(edit, s, next, s->maximum);
  }
}

void InputChar(HWND edit, SpinnerCtrl *s, WNDPROC next, WCHAR c) {
  const Text line = Line(edit);
  DWORD start = 0, end = 0;
  Selection(edit, &start, &end);
  if (start > line.size()) start = static_cast<DWORD>(line.size());
  if (end > line.size()) end = static_cast<DWORD>(line.size());
  if (end < line.size() && line[end] == u'-') return;
  Text typed = line.substr(0, start) + c + line.substr(end);
  LONG value = GetDecimalInt(typed.c_str(), s->decimals);
  size_t selectFrom = end + 1;
  if (value < s->minimum) {
    const Text head = line.substr(0, start) + c;
    value = RaiseTo(GetDecimalInt(head.c_str(), s->decimals), s->minimum);
    if (value > s->maximum) value = s->minimum;
    selectFrom = start + 1;
  }
  const Text text = Format(value, s->decimals);
  EditSetTextDirect(edit, next, text.c_str());
  if (!s->corrected) Select(edit, selectFrom > text.size() ? text.size() : selectFrom, text.size());
}

void CorrectedDigit(HWND edit, SpinnerCtrl *s, WNDPROC next, WCHAR c) {
  const bool wholyNegative = s->maximum < 0;
  const LONG scale = DecimalScale(s->decimals);
  LONG value = static_cast<LONG>(c - u'0') * scale;
  if (c == u'0') {
    size_t from = 0;
    if (s->minimum < 0 && s->maximum >= 0) value = 0;
    else if (wholyNegative) value = 0, from = 1;
    else value = s->minimum;
    const Text text = Format(value, s->decimals);
    EditSetTextDirect(edit, next, text.c_str());
    Select(edit, from, text.size());
    s->corrected = 0;
    return;
  }
  value = RaiseTo(value, s->minimum < 0 ? 0 : s->minimum);
  const LONG limit = wholyNegative ? -s->minimum : s->maximum;
  if (value > limit) value = s->minimum < 0 ? 0 : s->minimum;
  if (wholyNegative) value = -value;
  const Text text = Format(value, s->decimals);
  EditSetTextDirect(edit, next, text.c_str());
  Select(edit, value < 0 ? 2 : 1, text.size());
  s->corrected = 0;
}

void NewChar(HWND edit, SpinnerCtrl *s, WNDPROC next, WPARAM wp, LPARAM lp) {
  const WCHAR c = static_cast<WCHAR>(wp);
  WCHAR separator[DECIMAL_SEPARATOR_CHARS];
  GetDecimalSeparator(separator);
  const Text line = Line(edit);
  DWORD start = 0, end = 0;
  Selection(edit, &start, &end);
  if (IsDecimalSeparatorChar(c, separator)) {
    if (s->decimals <= 0) return;
    if (end < line.size() && IsDecimalSeparatorChar(line[end], separator)) Select(edit, end + 1, end + 1);
    else InputChar(edit, s, next, c);
    return;
  }
  if (c == u'\b') {
    s->corrected = 0;
    if (start == end && start > 0 && s->decimals > 0 && start <= line.size() &&
        IsDecimalSeparatorChar(line[start - 1], separator)) {
      Select(edit, start - 1, start - 1);
    } else {
      CallWindowProcW(next, edit, WM_CHAR, wp, lp);
    }
    ValidateControl(edit, s, next);
    return;
  }
  if (c == u'-') {
    if (s->minimum < 0) ToggleSign(edit, s, next);
    return;
  }
  if (c >= u'0' && c <= u'9') {
    if (s->corrected) {
      CorrectedDigit(edit, s, next, c);
      return;
    }
    const size_t numberStart = (!line.empty() && line[0] == u'-') ? 1 : 0;
    if (c == u'0' && start == numberStart && end < line.size()) return;  // a leading zero
    InputChar(edit, s, next, c);
    return;
  }
  MessageBeep(MB_OK);
}

// Text from outside: a value beyond a limit becomes that limit, selected and marked.
LRESULT SetText(HWND edit, SpinnerCtrl *s, WNDPROC next, LPARAM lp) {
  const auto *text = reinterpret_cast<const WCHAR *>(lp);
  if (!text) return CallWindowProcW(next, edit, WM_SETTEXT, 0, lp);
  const Text head = Text(text).substr(0, 63);
  const LONG value = GetDecimalInt(head.c_str(), s->decimals);
  if (value < s->minimum || value > s->maximum) {
    SetCorrected(edit, s, next, value < s->minimum ? s->minimum : s->maximum);
    return TRUE;
  }
  return CallWindowProcW(next, edit, WM_SETTEXT, 0, lp);
}

}  // namespace

LRESULT CALLBACK NTEditControlWndProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
  SpinnerCtrl *s = EditSpinner(edit);
  WNDPROC next = EditPreviousProc(edit);
  if (!next) return DefWindowProcW(edit, msg, wp, lp);
  const UINT sub = s ? s->subclassMsg : RegisterWindowMessageW(u"QL4400EDITSUBCLASS");
  if (msg == sub) return EditSubclassMessage(edit, s, wp, lp, nullptr);
  if (!s) return CallWindowProcW(next, edit, msg, wp, lp);
  switch (msg) {
    case WM_LBUTTONDOWN:
      if (GetFocus() != edit) {
        SetFocus(edit);
        return 0;
      }
      return CallWindowProcW(next, edit, msg, wp, lp);
    case WM_SETTEXT: return SetText(edit, s, next, lp);
    case WM_KEYDOWN:
    case WM_KEYUP: {
      if (wp == VK_UP || wp == VK_DOWN || wp == VK_PRIOR || wp == VK_NEXT)
        return s->self ? SendMessageW(s->self, msg, wp, lp) : 0;
      if (wp == VK_END || wp == VK_HOME || wp == VK_LEFT || wp == VK_RIGHT) s->corrected = 0;
      const LRESULT r = CallWindowProcW(next, edit, msg, wp, lp);
      ValidateControl(edit, s, next);
      TellSpinnerValue(edit, s);
      return r;
    }
    case WM_CHAR:
      NewChar(edit, s, next, wp, lp);
      TellSpinnerValue(edit, s);
      return 0;
    case WM_DESTROY: RemovePropW(edit, u"EditControl"); return CallWindowProcW(next, edit, msg, wp, lp);
    default: return CallWindowProcW(next, edit, msg, wp, lp);
  }
}
