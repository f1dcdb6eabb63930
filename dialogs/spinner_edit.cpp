// The spinner's simple buddy editor: a character filter in front of the edit that keeps the
// range after each change, toggles the sign and hands the arrow keys to the spinner.
#include "decimal_text.h"
#include "spinner.h"
#include "spinner_edit_text.h"

namespace {

// The range check after a change of the text.
void CheckRange(HWND edit, SpinnerCtrl *s) {
  WCHAR line[40];
  EditFirstLine(edit, line, 40);
  LONG value = GetDecimalInt(line, s->decimals);
  bool corrected = !line[0];
  if (!corrected && (value < s->minimum || value > s->maximum) && s->rangeValid) {
    const LONG before = value;
    if (value < s->minimum) value = s->minimum;
    if (value > s->maximum) value = s->maximum;
    corrected = value != before;
  }
  if (corrected) {
    if (!line[0]) value = 0;
    SpinnerTakeValue(s, value);
    SendMessageW(edit, EM_SETSEL, 0, -1);
  } else {
    TellSpinnerValue(edit, s);  // the text stays as typed
  }
}

bool IsSpinnerKey(WPARAM vk) { return vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT; }

}  // namespace

SpinnerCtrl *EditSpinner(HWND edit) { return static_cast<SpinnerCtrl *>(GetPropW(edit, u"EditControl")); }

LRESULT EditSubclassMessage(HWND edit, SpinnerCtrl *s, WPARAM wp, LPARAM lp, void (*changed)(HWND, SpinnerCtrl *)) {
  switch (wp) {
    case EDITSUB_ATTACH: SetPropW(edit, u"EditControl", reinterpret_cast<HANDLE>(lp)); return 1;
    case EDITSUB_DETACH: RemovePropW(edit, u"EditControl"); return 1;
    case EDITSUB_TEXTCHANGED:
      if (s && changed) changed(edit, s);
      return 1;
    default: return 0;
  }
}

LRESULT CALLBACK EditControlWndProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
  SpinnerCtrl *s = EditSpinner(edit);
  WNDPROC next = EditPreviousProc(edit);
  if (!next) return DefWindowProcW(edit, msg, wp, lp);
  const UINT sub = s ? s->subclassMsg : RegisterWindowMessageW(u"QL4400EDITSUBCLASS");
  if (msg == sub) {
    return EditSubclassMessage(edit, s, wp, lp, [](HWND e, SpinnerCtrl *sp) {
      if (!sp->freeTyping) CheckRange(e, sp);
    });
  }
  if (!s) return CallWindowProcW(next, edit, msg, wp, lp);
  switch (msg) {
    case WM_KEYDOWN:
    case WM_KEYUP: {
      if (IsSpinnerKey(wp)) return s->self ? SendMessageW(s->self, msg, wp, lp) : 0;
      const LRESULT r = CallWindowProcW(next, edit, msg, wp, lp);
      if (wp != VK_END && wp != VK_HOME && wp != VK_LEFT && wp != VK_RIGHT)
        SendMessageW(edit, s->subclassMsg, EDITSUB_TEXTCHANGED, 0);
      return r;
    }
    case WM_CHAR: {
      if (!s->rangeValid) return CallWindowProcW(next, edit, msg, wp, lp);
      const WCHAR c = static_cast<WCHAR>(wp);
      if (c == u'-') {
        if (s->minimum < 0) ToggleSign(edit, s, next);
        else MessageBeep(MB_OK);
        return 0;
      }
      WCHAR separator[DECIMAL_SEPARATOR_CHARS];
      GetDecimalSeparator(separator);
      const bool allowed = (c >= u'0' && c <= u'9') || c == u'\b' ||
                           (s->decimals > 0 && IsDecimalSeparatorChar(c, separator));
      if (!allowed) {
        MessageBeep(MB_OK);
        return 0;
      }
      return CallWindowProcW(next, edit, msg, wp, lp);
    }
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR: {
      const LRESULT r = CallWindowProcW(next, edit, msg, wp, lp);
      SendMessageW(edit, s->subclassMsg, EDITSUB_TEXTCHANGED, 0);
      return r;
    }
    case WM_CANCELMODE: {
      const LRESULT r = CallWindowProcW(next, edit, msg, wp, lp);
      if (s->self) SendMessageW(s->self, WM_CANCELMODE, 0, 0);
      return r;
    }
    case WM_DESTROY: RemovePropW(edit, u"EditControl"); return CallWindowProcW(next, edit, msg, wp, lp);
    default: return CallWindowProcW(next, edit, msg, wp, lp);
  }
}
