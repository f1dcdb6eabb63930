// Control-test fixtures: a recording parent window, controls made on it by class name, and the
// WM_COMMAND notifications the parent heard, in order.
#pragma once

#include "ui_fixture.h"

#include <utility>
#include <vector>

namespace uitest {

inline bool control_messages(UINT m) {
  switch (m) {
    case WM_COMMAND: case WM_DRAWITEM: case WM_MEASUREITEM: case WM_DELETEITEM: case WM_HSCROLL:
    case WM_VSCROLL: case WM_CTLCOLORSTATIC: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN: case WM_CTLCOLORSCROLLBAR:
      return true;
    default: return false;
  }
}

class ControlTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    recorder().keep = control_messages;
    parent_ = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300);
    ASSERT_NE(parent_, nullptr);
  }
  HWND Make(const char16_t *cls, DWORD style, int id, int x, int y, int w, int h, const char16_t *text = u"") {
    HWND c = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    EXPECT_NE(c, nullptr) << "class " << std::string(cls, cls + std::char_traits<char16_t>::length(cls));
    return c;
  }
  // The parent's WM_COMMAND notifications from control `id` (all when 0): codes in order.
  std::vector<WORD> Codes(int id = 0) const {
    std::vector<WORD> v;
    for (auto &s : recorder().log)
      if (s.hwnd == parent_ && s.msg == WM_COMMAND && (id == 0 || LOWORD(s.wp) == id)) v.push_back(HIWORD(s.wp));
    return v;
  }
  std::vector<Seen> Of(UINT msg) const {
    std::vector<Seen> v;
    for (auto &s : recorder().log)
      if (s.msg == msg) v.push_back(s);
    return v;
  }
  static POINT Centre(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    return POINT{r.right / 2, r.bottom / 2};
  }
  static void ClickCentre(HWND h) {
    POINT c = Centre(h);
    platui::Click(h, c.x, c.y);
    platui::PumpUntilIdle();
  }
  static std::u16string Text(HWND h) {
    char16_t buf[512] = {};
    GetWindowTextW(h, reinterpret_cast<LPWSTR>(buf), 512);
    return buf;
  }
  HWND parent_ = nullptr;
};

}  // namespace uitest
