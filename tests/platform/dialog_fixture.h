// Dialog-test fixture: a window test with the dialog test module loaded and the custom class
// its templates name registered (globally, since the templates live in another module).
#pragma once

#include <platform_dialogs.h>

#include <string>

#include "modules/dlgres.h"
#include "ui_fixture.h"

namespace uitest {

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
