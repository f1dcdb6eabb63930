// Window tests of the engine's spinner: a parent window with a buddy edit and spinners made
// from their template texts, under the layer's manual clock and placeholder text.
#pragma once

#include <custom_controls.h>
#include <gtest/gtest.h>
#include <machine_test.h>
#include <platform_dialogs.h>
#include <platform_ui.h>
#include <spinner.h>
#include <windows.h>

#include <string>
#include <vector>

namespace spintest {

constexpr const char16_t *kSpinnerClass = u"VARKO5C_Spinner";
constexpr int kEditId = 101;
constexpr int kSpinnerId = 102;

// The commands the parent received, as (id, code).
inline std::vector<std::pair<int, int>> &Commands() {
  static std::vector<std::pair<int, int>> c;
  return c;
}

inline LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND) Commands().push_back({LOWORD(wp), HIWORD(wp)});
  return DefWindowProcW(h, m, wp, lp);
}

class SpinnerTest : public plattest::UiTest {
 protected:
  void SetUp() override {
    plattest::UiTest::SetUp();
    Commands().clear();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ParentProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = u"SpinnerParent";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    ASSERT_TRUE(RegisterSpinnerClass(nullptr, u"VARKO5C"));
    parent_ = CreateWindowExW(0, u"SpinnerParent", u"p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    if (parent_) DestroyWindow(parent_);
    UnRegisterSpinnerClass(nullptr, u"VARKO5C");
    UnregisterClassW(u"SpinnerParent", nullptr);
    WriteProfileStringW(u"Intl", u"sDecimal", nullptr);
    plattest::UiTest::TearDown();
  }
  HWND Edit() {
    edit_ = CreateWindowExW(0, u"edit", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 60, 20,
                            parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), nullptr, nullptr);
    return edit_;
  }
  HWND Spinner(const char16_t *text, DWORD style = 0, int x = 72, int id = kSpinnerId) {
    return CreateWindowExW(0, kSpinnerClass, text, WS_CHILD | WS_VISIBLE | style, x, 10, 13, 20, parent_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }
  static std::u16string Text(HWND h) {
    WCHAR b[128];
    b[0] = 0;
    GetWindowTextW(h, b, 128);
    return b;
  }
  static std::pair<DWORD, DWORD> Sel(HWND edit) {
    DWORD s = 0, e = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return {s, e};
  }
  static LRESULT Value(HWND spinner) { return SendMessageW(spinner, SPM_GETVALUE, 0, 0); }

  HWND parent_ = nullptr;
  HWND edit_ = nullptr;
};

}  // namespace spintest
