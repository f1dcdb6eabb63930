// Headless helpers for property sheets: real clicks on the strip and the buttons.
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

}  // namespace platui
