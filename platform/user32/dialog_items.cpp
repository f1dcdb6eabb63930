// The dialog item helpers: texts and numbers of controls by id, messages by id, and the
// check states of buttons (which the button controls keep once they have their procedure).
#include <windows.h>

#include <string>

WINUSERAPI BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowTextW(c, text) : FALSE;
}

WINUSERAPI UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int count) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    if (text && count > 0) text[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(c, text, count));
}

WINUSERAPI LRESULT WINAPI SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessageW(c, msg, wp, lp) : 0;
}

WINUSERAPI BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
  std::string s = is_signed ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  std::u16string w(s.begin(), s.end());
  return SetDlgItemTextW(dialog, id, w.c_str());
}

// The number in a control's text: leading blanks, an optional sign when signed, decimal digits
// to the end (trailing blanks allowed). Anything else, or a value out of range, fails.
WINUSERAPI UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL *translated, BOOL is_signed) {
  if (translated) *translated = FALSE;
  WCHAR buf[64];
  HWND c = GetDlgItem(dialog, id);
  if (!c) return 0;
  int n = GetWindowTextW(c, buf, 64);
  if (n <= 0) return 0;
  int i = 0;
  while (i < n && buf[i] == u' ') ++i;
  bool neg = false;
  if (is_signed && i < n && (buf[i] == u'-' || buf[i] == u'+')) neg = buf[i++] == u'-';
  if (i >= n || buf[i] < u'0' || buf[i] > u'9') return 0;
  unsigned long long v = 0;
  for (; i < n && buf[i] >= u'0' && buf[i] <= u'9'; ++i) {
    v = v * 10 + static_cast<unsigned>(buf[i] - u'0');
    if (v > 0xFFFFFFFFull) return 0;
  }
  while (i < n && buf[i] == u' ') ++i;
  if (i != n) return 0;
  if (is_signed) {
    if ((!neg && v > 0x7FFFFFFFull) || (neg && v > 0x80000000ull)) return 0;
    if (translated) *translated = TRUE;
    long long sv = neg ? -static_cast<long long>(v) : static_cast<long long>(v);
    return static_cast<UINT>(static_cast<int>(sv));
  }
  if (translated) *translated = TRUE;
  return static_cast<UINT>(v);
}

WINUSERAPI BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return FALSE;
  SendMessageW(c, BM_SETCHECK, check, 0);
  return TRUE;
}

WINUSERAPI UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  return c ? static_cast<UINT>(SendMessageW(c, BM_GETCHECK, 0, 0)) : 0;
}

// Checks `check` and clears the others of first..last; a `check` outside the range (0) leaves
// all of them cleared.
WINUSERAPI BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (!IsWindow(dialog) || first > last) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (int id = first; id <= last; ++id)
    if (HWND c = GetDlgItem(dialog, id)) SendMessageW(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}
