// Dependency-triggered pop-up dialogs with the model's dialog list and the model's evaluator:
// a click counter that differs between the copies opens its dialog from the language
// module's template, modally, owned by the DI's owner window, with its record as parameter
// and the current copy already copied over the old one; only the first record that holds
// runs; an empty list does nothing.
#include <platform_ui.h>
#include <platform_test.h>

#include "engine_fixture.h"
#include "evaluator.h"

using namespace enginetest;

namespace {

const void *ModelDialogs(DO_UI_DATA *) { return &ModelDialogList; }
const DialogList kNoDialogs = {0, nullptr, 0, nullptr};
const void *NoDialogs(DO_UI_DATA *) { return &kNoDialogs; }

class Popups : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    block_.assign(DIBlockSize(sizeof(CDEVMODE)) + 16, 0);
    di_ = DIFormat(Aligned(), sizeof(CDEVMODE));
    g_di = di_;
    config_.MdlEvaluateDependencies = MdlEvaluateDependencies;
    config_.DoUIGetDialogList = ModelDialogs;
    di_->pConfig = &config_;
    lang_ = LoadLibraryW(plattest::MapToWindows(std::string(VARKO_DRIVER_DIR) + "/VARKO5L.DLL").c_str());
    ASSERT_NE(lang_, nullptr);
    di_->hLangInstance = lang_;
    // The spinner of the template is a later control type; a plain class stands in for it.
    WNDCLASSW wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"VARKO5C_SPINNER";
    RegisterClassW(&wc);
    frame_ = CreateWindowExW(0, u"static", u"frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    di_->hOwner = frame_;
  }
  void TearDown() override {
    platui::ClearIdleActions();
    if (frame_) DestroyWindow(frame_);
    UnregisterClassW(u"VARKO5C_SPINNER", nullptr);
    if (lang_) FreeLibrary(lang_);
    EngineTest::TearDown();
  }
  DWORD *Counter(CDEVMODE *record, DWORD CDEVMODE_SS::*field) { return &(record->ss.*field); }
  HMODULE lang_ = nullptr;
  HWND frame_ = nullptr;
};

}  // namespace

TEST_F(Popups, TheFirstHoldingRecordRunsItsDialog) {
  *Counter(di_->pCurrent, &CDEVMODE_SS::CustomButton) = 1;          // clicked once
  *Counter(di_->pCurrent, &CDEVMODE_SS::SetPaperDetailButton) = 3;  // this one holds too
  int runs = 0;
  HWND owner = nullptr;
  LONG_PTR parameter = 0;
  bool copiesEqual = false;
  platui::OnModalIdle(platui::AnyWindow(), [&](HWND top) {
    ++runs;
    owner = GetWindow(top, GW_OWNER);
    parameter = GetWindowLongPtrW(top, DWLP_USER);
    copiesEqual = std::memcmp(di_->pOld, di_->pCurrent, sizeof(CDEVMODE)) == 0;
    EXPECT_EQ(GetPropW(top, u"VarkoTemplateId"), reinterpret_cast<HANDLE>(static_cast<INT_PTR>(2500)));
    SendMessageW(top, WM_COMMAND, IDOK, 0);
  });
  EvaluateDIChangedDependencies(di_);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(platui::PendingIdleActions(), 0u);
  EXPECT_EQ(owner, frame_);
  const Dialogs *custom = nullptr;
  for (LONG i = 0; i < ModelDialogList.iNumDialogs; ++i)
    if (ModelDialogList.pDialogs[i].tab.iTemplateId == 2500) custom = &ModelDialogList.pDialogs[i];
  EXPECT_EQ(parameter, reinterpret_cast<LONG_PTR>(custom)) << "the record's address";
  EXPECT_TRUE(copiesEqual) << "the present state counts as accepted";
  // Nothing differs any more: a second pass opens nothing.
  platui::OnModalIdle(platui::AnyWindow(), [&](HWND top) {
    ++runs;
    SendMessageW(top, WM_COMMAND, IDOK, 0);
  });
  EvaluateDIChangedDependencies(di_);
  EXPECT_EQ(runs, 1);
  platui::ClearIdleActions();
}

TEST_F(Popups, AnEmptyListOrNoChangeDoesNothing) {
  int runs = 0;
  platui::OnModalIdle(platui::AnyWindow(), [&](HWND top) {
    ++runs;
    SendMessageW(top, WM_COMMAND, IDCANCEL, 0);
  });
  EvaluateDIChangedDependencies(di_);  // both copies equal
  config_.DoUIGetDialogList = NoDialogs;
  *Counter(di_->pCurrent, &CDEVMODE_SS::CustomButton) = 1;
  EvaluateDIChangedDependencies(di_);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(*Counter(di_->pOld, &CDEVMODE_SS::CustomButton), 0u) << "nothing was accepted";
  EvaluateDIChangedDependencies(nullptr);
}

// Entry 20 from any window of the sheet runs the same pass on the sheet's DI.
TEST_F(Popups, Entry20FromAWindowOfTheSheet) {
  HGLOBAL handle = GlobalAlloc(GHND, DIBlockSize(sizeof(CDEVMODE)));
  ASSERT_NE(handle, nullptr);
  DI *sheet = DIFormat(GlobalLock(handle), sizeof(CDEVMODE));
  sheet->pConfig = &config_;
  sheet->hLangInstance = lang_;
  sheet->hOwner = frame_;
  g_di = sheet;
  ASSERT_TRUE(SetPropW(frame_, u"QL_UI_PS", handle));
  HWND child = CreateWindowExW(0, u"static", u"page", WS_CHILD, 0, 0, 10, 10, frame_, nullptr, nullptr, nullptr);
  *Counter(sheet->pCurrent, &CDEVMODE_SS::CustomButton) = 2;
  int runs = 0;
  platui::OnModalIdle(platui::AnyWindow(), [&](HWND top) {
    ++runs;
    SendMessageW(top, WM_COMMAND, IDCANCEL, 0);
  });
  infEvaluateChangedDependencies(child);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(*Counter(sheet->pOld, &CDEVMODE_SS::CustomButton), 2u);
  RemovePropW(frame_, u"QL_UI_PS");
  GlobalUnlock(handle);
  GlobalFree(handle);
}
