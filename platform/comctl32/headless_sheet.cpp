// Headless helpers for property sheets and the common controls: real clicks on the strip, the
// buttons and the arrows.
#include <commctrl.h>
#include <platform_ui.h>

namespace platui {

bool SelectTab(HWND sheet, int n) {
  HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  RECT r;
  if (!tab || !SendMessageW(tab, TCM_GETITEMRECT, WPARAM(n), reinterpret_cast<LPARAM>(&r))) return false;
  Click(tab, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  PumpUntilIdle();
  return true;
}

bool PressSheetButton(HWND sheet, int button) {
  int id = button == PSBTN_OK ? IDOK
           : button == PSBTN_CANCEL ? IDCANCEL
           : button == PSBTN_APPLYNOW ? ID_APPLY_NOW
           : button == PSBTN_HELP ? IDHELP
                                  : 0;
  HWND b = id ? GetDlgItem(sheet, id) : nullptr;
  if (!b || !IsWindowVisible(b) || !IsWindowEnabled(b)) return false;
  RECT r;
  GetClientRect(b, &r);
  Click(b, r.right / 2, r.bottom / 2);
  PumpUntilIdle();
  return true;
}

std::vector<HWND> SheetPages(HWND sheet) {
  std::vector<HWND> v;
  HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  for (HWND c = GetWindow(sheet, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (c == tab || GetDlgCtrlID(c) == IDOK || GetDlgCtrlID(c) == IDCANCEL || GetDlgCtrlID(c) == ID_APPLY_NOW ||
        GetDlgCtrlID(c) == IDHELP)
      continue;
    v.push_back(c);
  }
  return v;
}

bool ClickUpDown(HWND updown, bool up) {
  RECT r;
  if (!IsWindowVisible(updown) || !GetClientRect(updown, &r)) return false;
  bool horz = (GetWindowLongW(updown, GWL_STYLE) & UDS_HORZ) != 0;
  int x = horz ? (up ? r.right * 3 / 4 : r.right / 4) : r.right / 2;
  int y = horz ? r.bottom / 2 : (up ? r.bottom / 4 : r.bottom * 3 / 4);
  Click(updown, x, y);
  PumpUntilIdle();
  return true;
}

}  // namespace platui
