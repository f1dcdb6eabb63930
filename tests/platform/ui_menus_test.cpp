// Menus: templates of both forms load with their items and states, a truncated one fails; the
// language module's menu 300 and the answers for an item it lacks; a system menu extended with
// a pop-up delivers its items as WM_SYSCOMMAND, a disabled item nothing; a menu bar takes its
// height from the client area, delivers WM_COMMAND and goes with its window.
#include <machine_test.h>
#include <platform_dialogs.h>
#include <platform_ui.h>
#include <windows.h>

#include <string>
#include <vector>

#include "dialog_fixture.h"

namespace {

using MenuTest = uitest::DialogFixture;

std::u16string item_text(HMENU m, UINT pos) {
  WCHAR b[64];
  int n = GetMenuStringW(m, pos, b, 64, MF_BYPOSITION);
  return std::u16string(b, static_cast<size_t>(n));
}

TEST_F(MenuTest, TemplatesOfBothFormsLoadTheirItems) {
  for (int id : {IDM_BAR, IDM_BAREX}) {
    SCOPED_TRACE(id);
    HMENU bar = LoadMenuW(mod_, MAKEINTRESOURCEW(id));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(item_text(bar, 0), u"&File");
    EXPECT_EQ(GetMenuItemID(bar, 0), UINT(-1));  // a pop-up
    EXPECT_EQ(GetMenuItemID(bar, 1), UINT(IDM_ABOUT));
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), UINT(MF_POPUP | (4 << 8)));
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuItemID(file, 0), UINT(IDM_OPEN));
    EXPECT_NE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, 0u);
    EXPECT_EQ(GetMenuState(bar, IDM_SAVE, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));  // found in the pop-up
    EXPECT_NE(GetMenuState(bar, IDM_GREY, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(item_text(file, 2), u"&Save");
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(file));  // the pop-ups go with it
  }
  EXPECT_EQ(LoadMenuW(mod_, MAKEINTRESOURCEW(IDM_TRUNC)), nullptr);
  EXPECT_EQ(LoadMenuW(mod_, MAKEINTRESOURCEW(4711)), nullptr);
  plattest::FailCall("LoadMenuW");
  EXPECT_EQ(LoadMenuW(mod_, MAKEINTRESOURCEW(IDM_BAR)), nullptr);
}

TEST_F(MenuTest, LanguageModuleMenuAndAnItemItLacks) {
  HMODULE lang = LoadLibraryW(plattest::MapToWindows(plattest::DriverDir() + "/VARKO5L.DLL").c_str());
  ASSERT_NE(lang, nullptr);
  HMENU menu = LoadMenuW(lang, MAKEINTRESOURCEW(300));
  ASSERT_NE(menu, nullptr);
  // The options pop-up: the template's only pop-up holds 301 and 302.
  HMENU pop = GetSubMenu(menu, 0) ? GetSubMenu(menu, 0) : menu;
  std::vector<UINT> ids;
  for (int i = 0; i < GetMenuItemCount(pop); ++i) ids.push_back(GetMenuItemID(pop, i));
  EXPECT_EQ(ids, (std::vector<UINT>{301, 302}));
  EXPECT_EQ(CheckMenuItem(pop, 303, MF_BYCOMMAND | MF_CHECKED), DWORD(-1));
  EXPECT_EQ(EnableMenuItem(pop, 303, MF_BYCOMMAND | MF_GRAYED), -1);
  EXPECT_EQ(GetMenuState(pop, 303, MF_BYCOMMAND), UINT(-1));
  EXPECT_EQ(CheckMenuItem(pop, 301, MF_BYCOMMAND | MF_CHECKED), DWORD(MF_UNCHECKED));
  EXPECT_EQ(CheckMenuItem(pop, 301, MF_BYCOMMAND | MF_UNCHECKED), DWORD(MF_CHECKED));
  EXPECT_EQ(EnableMenuItem(pop, 302, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(EnableMenuItem(pop, 302, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
  DestroyMenu(menu);
  FreeLibrary(lang);
}

TEST_F(MenuTest, SystemMenuExtendedWithAPopupDeliversSysCommands) {
  HWND w = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HMENU sys = GetSystemMenu(w, FALSE);
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(GetSystemMenu(w, FALSE), sys);  // the window's one copy
  EXPECT_EQ(GetMenuItemID(sys, GetMenuItemCount(sys) - 1), UINT(SC_CLOSE));
  HMENU options = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(options, MF_STRING, 301, u"Help H&ints"));
  ASSERT_TRUE(AppendMenuW(options, MF_STRING | MF_GRAYED, 302, u"&Messages"));
  ASSERT_TRUE(AppendMenuW(sys, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuW(sys, MF_POPUP, reinterpret_cast<UINT_PTR>(options), u"&Options"));
  std::vector<std::pair<UINT, WPARAM>> seen;
  uitest::recorder().keep = [](UINT m) {
    return m == WM_INITMENU || m == WM_INITMENUPOPUP || m == WM_SYSCOMMAND || m == WM_COMMAND;
  };
  uitest::recorder().answer = [&](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT *r) {
    if (h != w) return false;
    seen.push_back({m, wp});
    *r = 0;
    return m == WM_SYSCOMMAND;  // swallowed, as the job-control dialog swallows SC_CLOSE
  };
  EXPECT_TRUE(platui::ChooseMenuItem(w, 301));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().first, UINT(WM_INITMENU));
  EXPECT_EQ(seen.back(), (std::pair<UINT, WPARAM>{WM_SYSCOMMAND, 301}));
  seen.clear();
  EXPECT_FALSE(platui::ChooseMenuItem(w, 302));  // greyed: nothing is delivered
  for (auto &s : seen) EXPECT_NE(s.first, UINT(WM_SYSCOMMAND));
  EXPECT_FALSE(platui::ChooseMenuItem(w, 4711));
  // Reverting drops the copy and the pop-up with it.
  EXPECT_EQ(GetSystemMenu(w, TRUE), nullptr);
  EXPECT_FALSE(IsMenu(sys));
  EXPECT_FALSE(IsMenu(options));
  HMENU fresh = GetSystemMenu(w, FALSE);
  EXPECT_EQ(GetMenuState(fresh, 301, MF_BYCOMMAND), UINT(-1));
}

TEST_F(MenuTest, MenuBarTakesItsHeightAndGoesWithItsWindow) {
  HWND w = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  RECT before, after;
  GetClientRect(w, &before);
  HMENU bar = LoadMenuW(mod_, MAKEINTRESOURCEW(IDM_BAR));
  ASSERT_TRUE(SetMenu(w, bar));
  EXPECT_EQ(GetMenu(w), bar);
  GetClientRect(w, &after);
  EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
  EXPECT_TRUE(DrawMenuBar(w));
  std::vector<WPARAM> commands;
  uitest::recorder().answer = [&](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT *) {
    if (h == w && m == WM_COMMAND) commands.push_back(wp);
    return false;
  };
  EXPECT_TRUE(platui::ChooseMenuItem(w, IDM_OPEN));
  EXPECT_TRUE(platui::ChooseMenuItem(w, IDM_ABOUT));
  EXPECT_FALSE(platui::ChooseMenuItem(w, IDM_GREY));
  EXPECT_EQ(commands, (std::vector<WPARAM>{IDM_OPEN, IDM_ABOUT}));
  // Editing by command and by position.
  HMENU file = GetSubMenu(bar, 0);
  EXPECT_TRUE(InsertMenuW(file, IDM_SAVE, MF_BYCOMMAND | MF_STRING, 520, u"Save &as"));
  EXPECT_EQ(GetMenuItemID(file, 2), 520u);
  EXPECT_TRUE(RemoveMenu(file, 520, MF_BYCOMMAND));
  EXPECT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(file));
  EXPECT_FALSE(RemoveMenu(bar, 4711, MF_BYCOMMAND));
  DestroyWindow(w);
  EXPECT_FALSE(IsMenu(bar));
}

}  // namespace
