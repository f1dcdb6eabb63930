// Control type 21: a spinner bound to a setting through the engine's dispatch table. Init
// shows the setting, a user's step reaches the parent as the spinner's command, and Check
// stores the new value and marks the sheet changed.
#include <custom_controls.h>
#include <dispatch.h>
#include <platform_ui.h>
#include <spinner.h>

#include "engine_fixture.h"

using namespace enginetest;

namespace {

class SpinnerType : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    platui::ResetUi();
    platui::SetClockMode(platui::ClockMode::Manual);
    ASSERT_TRUE(RegisterControls(nullptr, u"VARKO5C"));
  }
  void TearDown() override {
    if (page_) DestroyWindow(page_);
    page_ = nullptr;
    UnRegisterControls(nullptr, u"VARKO5C");
    platui::ResetUi();
    EngineTest::TearDown();
  }
};

TEST_F(SpinnerType, InitShowsTheSettingAndAUserStepIsStoredByCheck) {
  const SETTINGREF ref = MakeSettingRef(SREF_SECTION_DOC, 40);
  SetDICurrent(di_, ref, 7);
  page_ = CreateWindowExW(0, u"static", u"page", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                          nullptr);
  HWND spinner = CreateWindowExW(0, u"VARKO5C_SPINNER", u"1,99,1,0,0,0", WS_CHILD | WS_VISIBLE, 10, 10, 13, 20,
                                 page_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(300)), nullptr, nullptr);
  ASSERT_NE(spinner, nullptr);
  Control c = MakeControl(UICT_SPINNER, 300);
  c.setting = ref;
  const MessageDispatch *d = StandardFindDispatch(UICT_SPINNER);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->Init, nullptr);
  EXPECT_EQ(d->Init(page_, &c, di_, TRUE), 0);  // nothing on the first-time pass
  EXPECT_EQ(SendMessageW(spinner, SPM_GETVALUE, 0, 0), 1);
  d->Init(page_, &c, di_, FALSE);
  EXPECT_EQ(SendMessageW(spinner, SPM_GETVALUE, 0, 0), 7);
  // No change yet: Check answers 0.
  EXPECT_EQ(d->Check(page_, &c, di_, 300, 0, 0), 0);
  platui::Click(spinner, 6, 3);
  platui::PumpUntilIdle();
  EXPECT_EQ(SendMessageW(spinner, SPM_GETVALUE, 0, 0), 8);
  di_->dwFlags &= ~DIF_CHANGED;
  EXPECT_EQ(d->Check(page_, &c, di_, 301, 0, 0), 0);  // another control's command
  EXPECT_EQ(d->Check(page_, &c, di_, 300, 0, 0), 1);
  EXPECT_EQ(GetDICurrent(di_, ref), 8);
  EXPECT_NE(di_->dwFlags & DIF_CHANGED, 0u);
  EXPECT_EQ(d->Check(page_, &c, di_, 300, 0, 0), 0);  // stored already
}

}  // namespace
