// File dialogs: the scripted name comes back with the default extension and the record's
// offsets; a buffer too small, Cancel and a wrong record size give their documented answers;
// the checks ask through scriptable message boxes and keep the dialog open; the hook sees its
// messages only with OFN_ENABLEHOOK; Help reaches the owner as "commdlg_help".
#include <commdlg.h>
#include <machine_test.h>
#include <platform_dialogs.h>
#include <platform_ui.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ui_fixture.h"

namespace {

using Step = plattest::FileDialogStep;

const WCHAR kFilter[] = u"Text files (*.txt)\0*.txt\0Printer files (*.prn;*.pcl)\0*.prn;*.pcl\0All files\0*.*\0";

class FileDialogTest : public uitest::WindowTest {
 protected:
  void SetUp() override {
    uitest::WindowTest::SetUp();
    ASSERT_TRUE(CreateDirectoryW(u"C:\\docs", nullptr));
    for (const char16_t *n : {u"C:\\docs\\a.txt", u"C:\\docs\\b.prn", u"C:\\docs\\c.pcl", u"C:\\docs\\ro.prn"}) {
      HANDLE f = CreateFileW(n, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      ASSERT_NE(f, INVALID_HANDLE_VALUE);
      CloseHandle(f);
    }
    SetFileAttributesW(u"C:\\docs\\ro.prn", FILE_ATTRIBUTE_READONLY);
  }
  void TearDown() override {
    SetFileAttributesW(u"C:\\docs\\ro.prn", FILE_ATTRIBUTE_NORMAL);
    uitest::WindowTest::TearDown();
  }
  OPENFILENAMEW Record(DWORD flags) {
    OPENFILENAMEW o{};
    o.lStructSize = sizeof o;
    o.lpstrFilter = kFilter;
    o.nFilterIndex = 2;
    o.lpstrFile = file_;
    o.nMaxFile = 260;
    o.lpstrFileTitle = title_;
    o.nMaxFileTitle = 64;
    o.lpstrInitialDir = u"C:\\docs";
    o.lpstrDefExt = u"prn";
    o.Flags = flags;
    file_[0] = 0;
    title_[0] = 0;
    return o;
  }
  WCHAR file_[260] = {};
  WCHAR title_[64] = {};
};

void script(std::vector<Step> steps) {
  plattest::ScriptFileDialog([steps](const OPENFILENAMEW &, int attempt) {
    return static_cast<size_t>(attempt) < steps.size() ? steps[static_cast<size_t>(attempt)] : Step{};
  });
}

Step ok(const char16_t *name, DWORD type = 0) { return Step{Step::Ok, name, type}; }

TEST_F(FileDialogTest, ANameComesBackWithTheDefaultExtensionAndTheOffsets) {
  OPENFILENAMEW o = Record(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                           OFN_NOREADONLYRETURN | OFN_EXPLORER | OFN_LONGNAMES);
  script({ok(u"out", 3)});
  ASSERT_TRUE(GetSaveFileNameW(&o));
  EXPECT_EQ(std::u16string(file_), u"C:\\docs\\out.prn");
  EXPECT_EQ(o.nFileOffset, 8);
  EXPECT_EQ(o.nFileExtension, 12);
  EXPECT_EQ(std::u16string(title_), u"out.prn");
  EXPECT_EQ(o.nFilterIndex, 3u);
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  auto calls = plattest::FileDialogCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(calls[0].save);
  EXPECT_EQ(calls[0].filter.size(), 3u);
  EXPECT_EQ(calls[0].filter[1].second, u"*.prn;*.pcl");
  EXPECT_EQ(calls[0].filter_index, 2u);
  EXPECT_EQ(calls[0].folder, u"C:\\docs");
  EXPECT_EQ(calls[0].title, u"Save As");
  EXPECT_EQ(calls[0].listed.size(), 3u);  // b.prn, ro.prn, c.pcl: the first type's files
  EXPECT_EQ(calls[0].result, u"C:\\docs\\out.prn");
}

TEST_F(FileDialogTest, BufferTooSmallCancelAndRecordSize) {
  OPENFILENAMEW o = Record(0);
  o.nMaxFile = 10;
  script({ok(u"longer-name.prn")});
  EXPECT_FALSE(GetSaveFileNameW(&o));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
  EXPECT_EQ(file_[0], WCHAR(std::u16string(u"C:\\docs\\longer-name.prn").size() + 1));
  // Cancel leaves the buffer alone and no error.
  o = Record(0);
  std::u16string before = u"keep me";
  before.copy(file_, before.size());
  file_[before.size()] = 0;
  script({Step{}});
  EXPECT_FALSE(GetOpenFileNameW(&o));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(std::u16string(file_), before);
  // The two documented sizes only; the 32-bit size is refused.
  for (DWORD size : {88u, 0u, 200u}) {
    o = Record(0);
    o.lStructSize = size;
    EXPECT_FALSE(GetOpenFileNameW(&o)) << size;
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
  }
  o = Record(0);
  o.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
  script({ok(u"a.txt")});
  EXPECT_TRUE(GetOpenFileNameW(&o));
  EXPECT_EQ(std::u16string(file_), u"C:\\docs\\a.txt");
  // A real failure on demand.
  plattest::FailCall("GetSaveFileNameW", 0, 1, CDERR_MEMALLOCFAILURE);
  o = Record(0);
  EXPECT_FALSE(GetSaveFileNameW(&o));
  EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_MEMALLOCFAILURE));
}

TEST_F(FileDialogTest, ChecksAskAndKeepTheDialogOpen) {
  struct Row {
    const char *what;
    bool save;
    DWORD flags;
    std::vector<Step> steps;
    std::vector<int> answers;  // of the message boxes
    size_t boxes;
    bool ok;
    const char16_t *result;
  } rows[] = {
      {"missing file must exist", false, OFN_FILEMUSTEXIST, {ok(u"none.txt"), Step{}}, {}, 1, false, u""},
      {"missing file, then an existing one", false, OFN_FILEMUSTEXIST, {ok(u"none.txt"), ok(u"a.txt")}, {}, 1, true,
       u"C:\\docs\\a.txt"},
      {"missing folder", true, OFN_PATHMUSTEXIST, {ok(u"C:\\nowhere\\x.prn"), Step{}}, {}, 1, false, u""},
      {"overwrite: No keeps the dialog", true, OFN_OVERWRITEPROMPT, {ok(u"b.prn"), Step{}}, {IDNO}, 1, false, u""},
      {"overwrite: Yes", true, OFN_OVERWRITEPROMPT, {ok(u"b.prn")}, {IDYES}, 1, true, u"C:\\docs\\b.prn"},
      {"no prompt without the flag", true, 0, {ok(u"b.prn")}, {}, 0, true, u"C:\\docs\\b.prn"},
      {"read-only refused", true, OFN_NOREADONLYRETURN, {ok(u"ro.prn"), Step{}}, {}, 1, false, u""},
      {"empty name stays", false, 0, {ok(u""), Step{}}, {}, 0, false, u""},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    plattest::ClearMessageBoxCalls();
    plattest::ClearFileDialogCalls();
    plattest::ScriptMessageBoxes(r.answers);
    script(r.steps);
    OPENFILENAMEW o = Record(r.flags);
    BOOL got = r.save ? GetSaveFileNameW(&o) : GetOpenFileNameW(&o);
    EXPECT_EQ(got != FALSE, r.ok);
    EXPECT_EQ(plattest::MessageBoxCalls().size(), r.boxes);
    if (r.ok) {
      EXPECT_EQ(std::u16string(file_), r.result);
    }
    for (auto &c : plattest::MessageBoxCalls()) EXPECT_EQ(c.caption, r.save ? u"Save As" : u"Open");
  }
}

struct HookLog {
  std::vector<UINT> messages;
  LPARAM init_lparam = 0;
  std::vector<WPARAM> commands;
};
HookLog g_hook;

UINT_PTR CALLBACK Hook(HWND, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_INITDIALOG) g_hook.init_lparam = lp;
  if (m == WM_INITDIALOG || m == WM_DESTROY) g_hook.messages.push_back(m);
  if (m == WM_COMMAND) g_hook.commands.push_back(wp);
  return 0;
}

TEST_F(FileDialogTest, TheHookSeesItsMessagesOnlyWhenEnabled) {
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    g_hook = HookLog();
    OPENFILENAMEW o = Record(enabled ? OFN_ENABLEHOOK : 0);
    o.lpfnHook = Hook;
    script({Step{Step::Cancel, u"", 1}});
    EXPECT_FALSE(GetOpenFileNameW(&o));
    if (enabled) {
      EXPECT_EQ(g_hook.messages, (std::vector<UINT>{WM_INITDIALOG, WM_DESTROY}));
      EXPECT_EQ(g_hook.init_lparam, reinterpret_cast<LPARAM>(&o));
      bool selchange = false;
      for (WPARAM c : g_hook.commands) selchange |= c == MAKEWPARAM(cmb1, CBN_SELCHANGE);
      EXPECT_TRUE(selchange);
    } else {
      EXPECT_TRUE(g_hook.messages.empty());
      EXPECT_TRUE(g_hook.commands.empty());
    }
  }
}

TEST_F(FileDialogTest, HelpReachesTheOwner) {
  HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  UINT help = RegisterWindowMessageW(u"commdlg_help");
  int asked = 0;
  LPARAM record = 0;
  uitest::recorder().answer = [&](HWND h, UINT m, WPARAM, LPARAM lp, LRESULT *) {
    if (h == owner && m == help) {
      ++asked;
      record = lp;
    }
    return false;
  };
  OPENFILENAMEW o = Record(OFN_SHOWHELP);
  o.hwndOwner = owner;
  script({Step{Step::Help, u"", 0}, Step{}});
  EXPECT_FALSE(GetOpenFileNameW(&o));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(record, reinterpret_cast<LPARAM>(&o));
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(FileDialogTest, WithoutAScriptTheDialogCancels) {
  OPENFILENAMEW o = Record(0);
  EXPECT_FALSE(GetSaveFileNameW(&o));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  HMODULE mod = LoadLibraryW(u"COMDLG32.DLL");
  ASSERT_NE(mod, nullptr);
  EXPECT_NE(GetProcAddress(mod, "GetSaveFileNameW"), nullptr);
  FreeLibrary(mod);
}

// The script types the name into the edit 1152 and chooses the type in the combo 1136 through
// the real controls: the hook hears the controls' own notifications, and the picture shows the
// dialog's real controls.
TEST_F(FileDialogTest, TheScriptTypesAndChoosesThroughTheRealControls) {
  g_hook = HookLog();
  OPENFILENAMEW o = Record(OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_EXPLORER);
  o.lpfnHook = Hook;
  platui::Picture shown;
  plattest::ScriptFileDialog([&](const OPENFILENAMEW &, int) {
    shown = platui::CaptureWindow(GetActiveWindow(), true);
    return Step{Step::Ok, u"notes", 1};
  });
  ASSERT_TRUE(GetSaveFileNameW(&o));
  EXPECT_EQ(o.nFilterIndex, 1u);
  EXPECT_EQ(std::u16string(file_), u"C:\\docs\\notes.prn");
  bool typed = false, chose = false;
  for (WPARAM c : g_hook.commands) {
    typed |= c == MAKEWPARAM(edt1, EN_CHANGE);
    chose |= c == MAKEWPARAM(cmb1, CBN_SELENDOK);
  }
  EXPECT_TRUE(typed) << "the name edit heard the keys";
  EXPECT_TRUE(chose) << "the type was chosen in the dropped list";
  EXPECT_TRUE(plattest::ComparePng(shown, std::string(VARKO_TEST_SRC_DIR) + "/golden/filedlg_save.png",
                                   std::string(VARKO_TEST_BIN_DIR) + "/ui_pictures"));
}

}  // namespace
