// The headless helpers that drive the standard controls through real input: clicks at the
// places a person would click and keys a person would press.
#include <windows.h>

#include <platform_ui.h>

#include "user32/ctl_common.h"

using namespace plat::ui::ctl;

namespace {

std::u16string class_of(HWND h) {
  char16_t cls[32] = {};
  GetClassNameW(h, reinterpret_cast<LPWSTR>(cls), 32);
  return cls;
}

bool usable(HWND h) { return h && IsWindow(h) && IsWindowVisible(h) && IsWindowEnabled(h); }

bool click_item(HWND list, int index) {
  if (index < 0 || index >= static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0))) return false;
  RECT r{};
  RECT c;
  GetClientRect(list, &c);
  SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  RECT x;
  if (!IntersectRect(&x, &r, &c) || r.bottom > c.bottom || r.right > c.right) {
    SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  }
  platui::Click(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  platui::PumpUntilIdle();
  return true;
}

}  // namespace

namespace platui {

bool TypeInto(HWND edit, const std::u16string &text) {
  if (!usable(edit)) return false;
  std::u16string cls = class_of(edit);
  if (iequal(cls, u"combobox")) {
    HWND inner = GetDlgItem(edit, 1001);
    if (!inner) return false;
    edit = inner;
  } else if (!iequal(cls, u"edit")) {
    return false;
  }
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  TypeText(text);
  PumpUntilIdle();
  return true;
}

bool ChooseListItem(HWND list, int index) {
  if (!usable(list) || !iequal(class_of(list), u"listbox")) return false;
  return click_item(list, index);
}

bool ChooseComboItem(HWND combo, int index) {
  if (!usable(combo) || !iequal(class_of(combo), u"combobox")) return false;
  if (!SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) {
    RECT c;
    GetClientRect(combo, &c);
    Click(combo, c.right - GetSystemMetrics(SM_CXVSCROLL) / 2 - 2, c.bottom / 2);
    PumpUntilIdle();
  }
  HWND list = combo_list(combo);
  if (!list || !IsWindowVisible(list)) return false;
  return click_item(list, index);
}

bool ScrollBy(HWND bar, UINT code) {
  if (!usable(bar) || !iequal(class_of(bar), u"scrollbar")) return false;
  UINT vk;
  switch (code) {
    case SB_LINEUP: vk = VK_UP; break;
    case SB_LINEDOWN: vk = VK_DOWN; break;
    case SB_PAGEUP: vk = VK_PRIOR; break;
    case SB_PAGEDOWN: vk = VK_NEXT; break;
    case SB_TOP: vk = VK_HOME; break;
    case SB_BOTTOM: vk = VK_END; break;
    default: return false;
  }
  SetFocus(bar);
  PressKey(vk);
  PumpUntilIdle();
  return true;
}

}  // namespace platui
