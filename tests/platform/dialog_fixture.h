// Dialog-test fixture: a window test with the dialog test module loaded and the custom class
// its templates name registered (globally, since the templates live in another module).
#pragma once

#include <platform_dialogs.h>

#include <string>
#include <vector>

#include "modules/dlgres.h"
#include "ui_fixture.h"

namespace uitest {

// Placeholders for the classes the dialog engine and the common controls register, so that the
// language module's templates build; returns the names it registered (to unregister after).
inline std::vector<const char16_t *> RegisterStandInClasses() {
  std::vector<const char16_t *> registered;
  for (const char16_t *n : {u"VARKO5C_SPINNER", u"VARKO5C_IMAGE", u"msctls_trackbar32", u"SysTreeView32",
                            u"msctls_updown32"}) {
    WNDCLASSW have;
    if (GetClassInfoW(nullptr, n, &have)) continue;
    WNDCLASSW wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = n;
    if (RegisterClassW(&wc)) registered.push_back(n);
  }
  return registered;
}

// A modeless dialog's loop: its keys go through IsDialogMessageW.
inline void PumpDialog(HWND dlg) {
  MSG m;
  for (int guard = 0; guard < 1000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++guard)
    if (!IsDialogMessageW(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
}

class DialogFixture : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    mod_ = LoadLibraryW(plattest::MapToWindows(std::string(LDRTEST_DIR) + "/DLGRES.DLL").c_str());
    ASSERT_NE(mod_, nullptr);
    WNDCLASSW wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = custom_proc_;
    wc.lpszClassName = u"DlgTestCustom";
    ASSERT_NE(RegisterClassW(&wc), 0);
  }
  void TearDown() override {
    WindowTest::TearDown();
    UnregisterClassW(u"DlgTestCustom", nullptr);
    if (mod_) FreeLibrary(mod_);
    mod_ = nullptr;
  }
  HMODULE mod_ = nullptr;
  WNDPROC custom_proc_ = DefWindowProcW;  // set before SetUp to watch the custom control
};

}  // namespace uitest
