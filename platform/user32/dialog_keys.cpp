// Keyboard handling of dialogs: Tab and Shift+Tab over WS_TABSTOP controls, arrows within a
// WS_GROUP run, Enter to the default button, Escape to IDCANCEL and mnemonics, each consulting
// the control's WM_GETDLGCODE. Pages (children with WS_EX_CONTROLPARENT) lend their controls
// to the order of the dialog they sit in.
#include <windows.h>

#include <vector>

#include "user32/dialogs.h"

using namespace plat::ui;

namespace {

// A control takes part by its own style bits, so the order is the same before the dialog shows.
bool usable(HWND w) {
  LONG s = GetWindowLongW(w, GWL_STYLE);
  return (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

bool control_parent(HWND w) { return (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0; }

// Every control of the dialog in order, the controls of pages in place of the page.
void collect(HWND parent, std::vector<HWND> *out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (control_parent(c)) {
      if (usable(c)) collect(c, out);
      continue;
    }
    out->push_back(c);
  }
}

// The dialog whose order a control belongs to: the outermost of nested pages.
HWND order_root(HWND dlg) {
  HWND root = dlg;
  while (control_parent(root) && (GetWindowLongW(root, GWL_STYLE) & WS_CHILD)) {
    HWND p = GetParent(root);
    if (!p) break;
    root = p;
  }
  return root;
}

UINT dlg_code(HWND w, const MSG *m) {
  return static_cast<UINT>(SendMessageW(w, WM_GETDLGCODE, m ? m->wParam : 0, reinterpret_cast<LPARAM>(m)));
}

bool is_tab_candidate(HWND w) { return usable(w) && (GetWindowLongW(w, GWL_STYLE) & WS_TABSTOP); }

void focus_control(HWND dlg, HWND c) {
  if (!c) return;
  (void)dlg;
  SetFocus(c);
  if (dlg_code(c, nullptr) & DLGC_HASSETSEL) SendMessageW(c, EM_SETSEL, 0, -1);
}

// The text's mnemonic: the character after a single '&', upper-cased; 0 for none.
char16_t mnemonic_of(const std::u16string &s) {
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] != u'&') continue;
    if (s[i + 1] == u'&') {
      ++i;
      continue;
    }
    char16_t c = s[i + 1];
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  }
  return 0;
}

std::u16string text_of(HWND w) {
  WCHAR buf[512];
  int n = GetWindowTextW(w, buf, 512);
  return std::u16string(buf, static_cast<size_t>(n > 0 ? n : 0));
}

void press(HWND c, UINT code) {
  if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
    click_button(c);
    return;
  }
  SetFocus(c);
  click_button(c);
}

// A mnemonic: the control (after the focus, wrapping) whose text marks the character.
bool mnemonic(HWND root, HWND focus, char16_t ch) {
  if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - 32);
  std::vector<HWND> all;
  collect(root, &all);
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == focus) start = i + 1;
  for (size_t k = 0; k < all.size(); ++k) {
    size_t i = (start + k) % all.size();
    HWND c = all[i];
    if (!usable(c)) continue;
    UINT code = dlg_code(c, nullptr);
    if ((code & DLGC_STATIC) && (GetWindowLongW(c, GWL_STYLE) & SS_NOPREFIX)) continue;
    if (mnemonic_of(text_of(c)) != ch) continue;
    if (code & DLGC_STATIC) {
      // A label's mnemonic moves to the control after it.
      for (size_t j = 1; j < all.size(); ++j) {
        HWND n = all[(i + j) % all.size()];
        if (usable(n) && !(dlg_code(n, nullptr) & DLGC_STATIC)) {
          focus_control(root, n);
          return true;
        }
      }
      return true;
    }
    if (code & DLGC_BUTTON)
      press(c, code);
    else
      focus_control(root, c);
    return true;
  }
  return false;
}

void command(HWND dlg, int id) {
  HWND c = GetDlgItem(dlg, id);
  if (c && !IsWindowEnabled(c)) {
    MessageBeep(0);
    return;
  }
  SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(c));
}

}  // namespace

WINUSERAPI HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  if (!IsWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  std::vector<HWND> all;
  collect(order_root(dialog), &all);
  if (all.empty()) return nullptr;
  size_t n = all.size();
  size_t at = n;
  for (size_t i = 0; i < n; ++i)
    if (all[i] == control) at = i;
  if (at == n) {
    // No starting control: the first (or last) tab stop.
    for (size_t k = 0; k < n; ++k) {
      HWND c = all[previous ? n - 1 - k : k];
      if (is_tab_candidate(c)) return c;
    }
    return nullptr;
  }
  for (size_t k = 1; k <= n; ++k) {
    size_t i = previous ? (at + n - k) % n : (at + k) % n;
    if (is_tab_candidate(all[i])) return all[i];
  }
  return control;
}

WINUSERAPI HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  if (!IsWindow(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HWND parent = control ? GetParent(control) : dialog;
  if (!parent) return nullptr;
  std::vector<HWND> sib;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) sib.push_back(c);
  if (sib.empty()) return nullptr;
  size_t at = 0;
  for (size_t i = 0; i < sib.size(); ++i)
    if (sib[i] == control) at = i;
  // The group: from the nearest WS_GROUP at or before the control to the next WS_GROUP.
  size_t first = at;
  while (first > 0 && !(GetWindowLongW(sib[first], GWL_STYLE) & WS_GROUP)) --first;
  size_t last = at;
  while (last + 1 < sib.size() && !(GetWindowLongW(sib[last + 1], GWL_STYLE) & WS_GROUP)) ++last;
  size_t len = last - first + 1;
  for (size_t k = 1; k <= len; ++k) {
    size_t off = at - first;
    size_t i = first + (previous ? (off + len - k) % len : (off + k) % len);
    if (usable(sib[i])) return sib[i];
  }
  return control;
}

WINUSERAPI BOOL WINAPI IsDialogMessageW(HWND dialog, LPMSG msg) {
  if (!msg || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  HWND root = order_root(dialog);
  HWND target = msg->hwnd;
  UINT code = dlg_code(target, msg);
  if (!(code & DLGC_WANTMESSAGE)) {
    if (msg->message == WM_KEYDOWN) {
      bool shift = GetKeyState(VK_SHIFT) < 0;
      switch (msg->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) break;
          focus_control(root, GetNextDlgTabItem(root, GetFocus(), shift ? TRUE : FALSE));
          return TRUE;
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
          HWND f = GetFocus();
          HWND n = GetNextDlgGroupItem(root, f, back ? TRUE : FALSE);
          if (n && n != f) {
            UINT ncode = dlg_code(n, nullptr);
            SetFocus(n);
            if (ncode & DLGC_RADIOBUTTON) click_button(n);
          }
          return TRUE;
        }
        case VK_RETURN: {
          HWND f = GetFocus();
          UINT fcode = f ? dlg_code(f, nullptr) : 0;
          if (f && IsChild(root, f) && (fcode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && IsWindowEnabled(f)) {
            command(GetParent(f), GetDlgCtrlID(f));
            return TRUE;
          }
          LRESULT def = SendMessageW(root, DM_GETDEFID, 0, 0);
          command(root, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
          return TRUE;
        }
        case VK_ESCAPE:
          command(root, IDCANCEL);
          return TRUE;
        default: break;
      }
    } else if (msg->message == WM_SYSCHAR) {
      if (mnemonic(root, GetFocus(), static_cast<char16_t>(msg->wParam))) return TRUE;
    } else if (msg->message == WM_CHAR && !(code & DLGC_WANTCHARS)) {
      if (mnemonic(root, GetFocus(), static_cast<char16_t>(msg->wParam))) return TRUE;
    }
  }
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}
