// The standard controls inside dialogs: Tab into an edit selects its text, message boxes answer
// through real buttons, and the language module's templates come alive: typed into, their
// owner-drawn buttons drawn by the dialog, and every pop-up shown in a picture.
#include <machine_test.h>
#include <platform_dialogs.h>
#include <platform_ui.h>
#include <windows.h>

#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "modules/dlgres.h"

namespace {

std::string golden(const char *name) { return std::string(VARKO_TEST_SRC_DIR) + "/golden/" + name; }
std::string out_dir() { return std::string(VARKO_TEST_BIN_DIR) + "/ui_controls_dialog_out"; }

INT_PTR CALLBACK PlainProc(HWND, UINT m, WPARAM, LPARAM) { return m == WM_INITDIALOG; }

std::u16string text_of(HWND h) {
  char16_t buf[256] = {};
  GetWindowTextW(h, reinterpret_cast<LPWSTR>(buf), 256);
  return buf;
}

class ControlsInDialogs : public uitest::DialogFixture {
 protected:
  void SetUp() override {
    uitest::DialogFixture::SetUp();
    lang_ = LoadLibraryW(plattest::MapToWindows(plattest::DriverDir() + "/VARKO5L.DLL").c_str());
    ASSERT_NE(lang_, nullptr);
    registered_ = uitest::RegisterStandInClasses();
  }
  void TearDown() override {
    uitest::DialogFixture::TearDown();
    for (const char16_t *n : registered_) UnregisterClassW(n, nullptr);
    if (lang_) FreeLibrary(lang_);
  }
  HMODULE lang_ = nullptr;
  std::vector<const char16_t *> registered_;
};

TEST_F(ControlsInDialogs, TabIntoAnEditSelectsItsText) {
  HWND dlg = CreateDialogParamW(mod_, MAKEINTRESOURCEW(IDD_KEYS_REAL), nullptr, PlainProc, 0);
  ASSERT_NE(dlg, nullptr);
  ShowWindow(dlg, SW_SHOW);
  platui::PumpUntilIdle();
  HWND edit = GetDlgItem(dlg, IDC_NAME);
  SendMessageW(edit, EM_SETSEL, 1, 1);
  platui::KeyDown(VK_SHIFT);
  platui::PressKey(VK_TAB);
  platui::KeyUp(VK_SHIFT);
  platui::PressKey(VK_TAB);
  uitest::PumpDialog(dlg);
  ASSERT_EQ(GetFocus(), edit);
  EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELONG(0, 4));
  // Typing replaces the selected text.
  platui::TypeText(u"new");
  uitest::PumpDialog(dlg);
  EXPECT_EQ(text_of(edit), u"new");
  DestroyWindow(dlg);
}

TEST_F(ControlsInDialogs, MessageBoxIsAnsweredThroughItsRealButtons) {
  platui::Picture shown;
  platui::OnModalIdle(platui::ByClass(u"#32770"), [&](HWND box) {
    shown = platui::CaptureWindow(box, true);
    EXPECT_TRUE(platui::PressButton(box, IDNO));
  });
  EXPECT_EQ(MessageBoxW(nullptr, u"Replace the file?", u"Save", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_TRUE(plattest::ComparePng(shown, golden("msgbox_yesno.png"), out_dir()));
}

TEST_F(ControlsInDialogs, JobControlDialogTakesTypedTextAndDrawsItsOwnerDrawnButtons) {
  static std::vector<UINT> drawn;
  drawn.clear();
  auto proc = [](HWND, UINT m, WPARAM, LPARAM lp) -> INT_PTR {
    if (m == WM_INITDIALOG) return TRUE;
    if (m == WM_DRAWITEM) {
      auto *d = reinterpret_cast<DRAWITEMSTRUCT *>(lp);
      drawn.push_back(d->CtlID);
      FillRect(d->hDC, &d->rcItem, GetSysColorBrush(COLOR_HIGHLIGHT));
      return TRUE;
    }
    return FALSE;
  };
  HWND host = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND dlg = CreateDialogParamW(lang_, MAKEINTRESOURCEW(8600), host, proc, 0);
  ASSERT_NE(dlg, nullptr) << plattest::TakeDebugOutput();
  ShowWindow(dlg, SW_SHOW);
  EXPECT_TRUE(platui::TypeInto(GetDlgItem(dlg, 8607), u"12a34"));
  EXPECT_EQ(text_of(GetDlgItem(dlg, 8607)), u"1234") << "the PIN takes digits only";
  EXPECT_TRUE(platui::TypeInto(GetDlgItem(dlg, 8613), u"someone"));
  EXPECT_TRUE(platui::PressButton(dlg, 8608));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 8608), static_cast<UINT>(BST_CHECKED));
  EXPECT_TRUE(platui::PressButton(dlg, 8605));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 8605), static_cast<UINT>(BST_CHECKED));
  platui::Picture p = platui::CaptureWindow(dlg, true);
  for (UINT id : {8617u, 8618u, 8619u})
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), id), drawn.end()) << id;
  EXPECT_TRUE(plattest::ComparePng(p, golden("lang_8600_typed.png"), out_dir()));
  DestroyWindow(dlg);
}

// Every pop-up template of the language module shows its controls; the pictures are written
// with real glyphs beside the build, and the wait dialog is compared in placeholder text.
TEST_F(ControlsInDialogs, EveryPopupTemplateShowsItsControls) {
  HWND host = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  CreateDirectoryW(plattest::MapToWindows(out_dir()).c_str(), nullptr);
  for (int id : {1500, 2500, 3500, 4500, 5500, 6500, 7500, 8500, 8600, 8700}) {
    SCOPED_TRACE(id);
    for (platui::TextMode mode : {platui::TextMode::Glyphs, platui::TextMode::Boxes}) {
      platui::SetTextMode(mode);
      HWND dlg = CreateDialogParamW(lang_, MAKEINTRESOURCEW(id), host, nullptr, 0);
      ASSERT_NE(dlg, nullptr) << plattest::TakeDebugOutput();
      ShowWindow(dlg, SW_SHOWNA);
      platui::Picture p = platui::CaptureWindow(dlg, true);
      // Some pixel of the client is neither the dialog face nor white: the controls drew.
      bool drawn = false;
      for (uint32_t px : p.pixels) drawn = drawn || (px != 0xD4D0C8u && px != 0xFFFFFFu);
      EXPECT_TRUE(drawn);
      if (mode == platui::TextMode::Glyphs) {
        EXPECT_TRUE(platui::SavePng(p, out_dir() + "/popup_" + std::to_string(id) + ".png"));
      } else if (id == 8700) {
        EXPECT_TRUE(plattest::ComparePng(p, golden("lang_8700.png"), out_dir()));
      }
      DestroyWindow(dlg);
    }
  }
}

}  // namespace
