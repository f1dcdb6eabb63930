// Headless input: keyboard hooks and key bits, Alt+F4 and F1, typed text, mouse routing with
// hit testing, capture and double clicks, and idle actions of modal loops.
#include "ui_fixture.h"

#include <gtest/gtest.h>

using namespace uitest;

namespace {

// Injects keys, text and mouse events and checks which messages the windows get. Injected input
// waits in a queue until PumpUntilIdle or RunModalLoop dispatches it, so checks on its effects
// follow the pump. The recorder ties the tests together: keep picks the messages it logs, and
// answer sees a message first and replaces default handling by returning true. Focus and
// activation calls send their messages directly and need no pump.
class Input : public WindowTest {};

// A hook procedure gets no user pointer, so it leaves its results in globals.
std::vector<std::pair<WPARAM, LPARAM>> g_hooked;
HHOOK g_hook;
// Records the key before refusing F1, so a swallowed press is still listed. A non-zero return
// drops the key; other calls go on to the next hook.
LRESULT CALLBACK KeyHook(int code, WPARAM vk, LPARAM lp) {
  if (code == HC_ACTION) g_hooked.emplace_back(vk, lp);
  if (code == HC_ACTION && vk == VK_F1) return 1;  // swallowed
  return CallNextHookEx(g_hook, code, vk, lp);
}

TEST_F(Input, KeyboardHookSeesAltF4WithBit29AndSwallowsF1) {
  HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND child = Child(top, 300, 0, 0, 20, 20);
  SetFocus(child);
  g_hooked.clear();
  g_hook = SetWindowsHookExW(WH_KEYBOARD, KeyHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(g_hook, nullptr);
  recorder().keep = [](UINT m) { return m == WM_HELP || m == WM_KEYDOWN; };
  platui::PressKey(VK_F1);
  platui::PumpUntilIdle();
  EXPECT_EQ(recorder().count(top, WM_HELP), 0u);
  EXPECT_EQ(recorder().count(child, WM_KEYDOWN), 0u);
  platui::KeyDown(VK_MENU);
  platui::PressKey(VK_F4);
  platui::KeyUp(VK_MENU);
  // Set before the pump, which is when WM_SYSCOMMAND arises. The system uses the low four bits of
  // wParam itself, so they are masked off before the comparison.
  recorder().answer = [](HWND, UINT m, WPARAM wp, LPARAM, LRESULT *) {
    return m == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_CLOSE;  // kept open for the next part
  };
  platui::PumpUntilIdle();
  bool saw_f4 = false;
  // Bit 31 marks a release, so only presses of F4 are checked.
  for (auto &k : g_hooked)
    if (k.first == VK_F4 && !(k.second & (LPARAM(1) << 31))) {
      saw_f4 = true;
      EXPECT_TRUE(k.second & (1 << 29)) << "Alt is down";
      EXPECT_EQ((k.second >> 16) & 0xFF, 0x3E) << "scan code";
      EXPECT_EQ(k.second & 0xFFFF, 1) << "repeat count";
    }
  EXPECT_TRUE(saw_f4);
  EXPECT_TRUE(IsWindow(top));
  // Left installed, the hook would swallow the F1 whose WM_HELP the next test waits for.
  UnhookWindowsHookEx(g_hook);
}

// Default handling passes the child's WM_HELP up to top, and HELPINFO still names the control
// where it began, hence 300.
TEST_F(Input, WithoutAHookAltF4ClosesAndF1AsksTheParentForHelp) {
  HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND child = Child(top, 300, 0, 0, 20, 20);
  SetFocus(child);
  int help_id = -1;
  recorder().answer = [&](HWND h, UINT m, WPARAM, LPARAM lp, LRESULT *) {
    if (m == WM_HELP && h == top) help_id = reinterpret_cast<HELPINFO *>(lp)->iCtrlId;
    return false;
  };
  platui::PressKey(VK_F1);
  platui::PumpUntilIdle();
  EXPECT_EQ(help_id, 300);
  platui::KeyDown(VK_MENU);
  platui::PressKey(VK_F4);
  platui::KeyUp(VK_MENU);
  platui::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(top));
}

// Alt alone, F10 and Alt+X give one SC_KEYMENU each. A fourth would mean that releasing Alt after
// X had opened the menu too.
TEST_F(Input, AltAloneAndF10EnterTheMenu) {
  HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  SetFocus(top);
  std::vector<WPARAM> commands;
  recorder().answer = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT *) {
    if (m == WM_SYSCOMMAND) commands.push_back(wp & 0xFFF0);
    return false;
  };
  platui::PressKey(VK_MENU);
  platui::PressKey(VK_F10);
  platui::KeyDown(VK_MENU);
  platui::PressKey('X');  // Alt+X: a menu key, then no menu at Alt's release
  platui::KeyUp(VK_MENU);
  platui::PumpUntilIdle();
  EXPECT_EQ(commands, (std::vector<WPARAM>{SC_KEYMENU, SC_KEYMENU, SC_KEYMENU}));
}

TEST_F(Input, TypedTextGivesDownCharUpPerCharacterAndASubclassMaySwallowChars) {
  HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  SetFocus(top);
  recorder().keep = [](UINT m) { return m == WM_KEYDOWN || m == WM_CHAR || m == WM_KEYUP; };
  recorder().clear();
  platui::TypeText(u"a1");
  platui::PumpUntilIdle();
  std::vector<std::pair<UINT, WPARAM>> got;
  for (auto &s : recorder().log) got.emplace_back(s.msg, s.wp);
  std::vector<std::pair<UINT, WPARAM>> want = {{WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'},
                                               {WM_KEYDOWN, '1'}, {WM_CHAR, '1'}, {WM_KEYUP, '1'}};
  EXPECT_EQ(got, want);
  ASSERT_EQ(recorder().log.size(), 6u);
  // Masked to 32 bits because a set bit 31 may be sign-extended in a 64-bit LPARAM. A release adds
  // bits 30 and 31, 0xC0000000, to the scan code 0x1E and the repeat count 1.
  EXPECT_EQ(recorder().log[0].lp & 0xFFFFFFFF, 0x001E0001) << "down: scan 0x1E, repeat 1";
  EXPECT_EQ(recorder().log[2].lp & 0xFFFFFFFF, 0xC01E0001) << "up: previous state and transition";
  // Static because a member function of a local class cannot reach the test's automatic variables.
  static WNDPROC previous;
  static int swallowed;
  swallowed = 0;
  struct Sub {
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
      if (m == WM_CHAR) {
        ++swallowed;
        return 0;
      }
      return CallWindowProcW(previous, h, m, wp, lp);
    }
  };
  // The recording procedure now runs behind Sub::Proc, so a WM_CHAR answered there never reaches
  // the log.
  previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Sub::Proc)));
  recorder().clear();
  platui::TypeText(u"B");
  platui::PumpUntilIdle();
  EXPECT_EQ(swallowed, 1);
  EXPECT_EQ(recorder().count(top, WM_CHAR), 0u);
  EXPECT_EQ(recorder().count(top, WM_KEYDOWN), 2u) << "Shift and B";
}

// overlay and beneath cover the same square. HTTRANSPARENT sends the search on to windows of the
// same thread under the one that gave it.
TEST_F(Input, WindowFromPointSkipsTransparentAndDisabledWindows) {
  HWND top = Top(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND overlay = Child(top, 1, 0, 0, 50, 50);
  HWND beneath = Child(top, 2, 0, 0, 50, 50);
  HWND disabled = Child(top, 3, 60, 0, 20, 20, WS_CHILD | WS_VISIBLE | WS_DISABLED);
  recorder().answer = [overlay](HWND h, UINT m, WPARAM, LPARAM, LRESULT *r) {
    if (m != WM_NCHITTEST || h != overlay) return false;
    *r = HTTRANSPARENT;
    return true;
  };
  EXPECT_EQ(WindowFromPoint(POINT{10, 10}), beneath);
  EXPECT_EQ(WindowFromPoint(POINT{65, 5}), top);
  EXPECT_EQ(ChildWindowFromPoint(top, POINT{65, 5}), top);
  (void)disabled;
}

// top has no frame, so its client point (-20, -5) is (80, 95) on the screen, outside the window.
TEST_F(Input, CaptureGetsMovesOutsideWithNegativeCoordinates) {
  HWND top = Top(WS_POPUP | WS_VISIBLE, 100, 100, 100, 100);
  HWND other = Top(WS_POPUP | WS_VISIBLE, 300, 300, 50, 50);
  (void)other;
  recorder().keep = [](UINT m) { return m == WM_MOUSEMOVE || m == WM_CAPTURECHANGED; };
  SetCapture(top);
  EXPECT_EQ(GetCapture(), top);
  platui::MouseMove(top, -20, -5);
  platui::PumpUntilIdle();
  ASSERT_EQ(recorder().count(top, WM_MOUSEMOVE), 1u);
  LPARAM lp = recorder().log.back().lp;
  // The halves are signed: LOWORD would give 65516 instead of -20.
  EXPECT_EQ(GET_X_LPARAM(lp), -20);
  EXPECT_EQ(GET_Y_LPARAM(lp), -5);
  ReleaseCapture();
  EXPECT_EQ(recorder().count(top, WM_CAPTURECHANGED), 1u);
  POINT pt;
  GetCursorPos(&pt);
  EXPECT_EQ(pt.x, 80);
}

TEST_F(Input, DoubleClickNeedsTheClassStyleAndTheTime) {
  // WM_LBUTTONDBLCLK needs CS_DBLCLKS in the window's class; without it the second press stays a
  // WM_LBUTTONDOWN.
  ASSERT_NE(RegisterRecordingClass(0, 0, u"NoDouble"), 0);
  HWND dbl = Top(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  HWND plain =
      CreateWindowExW(0, u"NoDouble", u"", WS_POPUP | WS_VISIBLE, 100, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  recorder().keep = [](UINT m) { return m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK; };
  recorder().clear();
  platui::DoubleClick(dbl, 5, 5);
  platui::DoubleClick(plain, 5, 5);
  platui::PumpUntilIdle();
  EXPECT_EQ(recorder().messages_of(dbl), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));
  EXPECT_EQ(recorder().messages_of(plain), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
  recorder().clear();
  platui::Click(dbl, 5, 5);
  platui::PumpUntilIdle();
  // One millisecond past the limit, so the next press starts a new click.
  platui::AdvanceClock(GetDoubleClickTime() + 1);
  platui::Click(dbl, 5, 5);
  platui::PumpUntilIdle();
  EXPECT_EQ(recorder().messages_of(dbl), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
  // A class cannot be unregistered while a window of it exists.
  DestroyWindow(plain);
  UnregisterClassW(u"NoDouble", nullptr);
}

TEST_F(Input, AModalLoopRunsItsIdleActionAndEnds) {
  HWND dlg = Top(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, u"Job review");
  bool ended = false;
  recorder().answer = [&](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT *) {
    if (h == dlg && m == WM_COMMAND && LOWORD(wp) == IDOK) ended = true;
    return false;
  };
  // Runs once the loop has no message left. The posted IDOK is dispatched by the loop, sets ended,
  // and so makes the predicate let the loop return.
  platui::OnModalIdle(platui::ByCaption(u"Job review"),
                      [](HWND top) { PostMessageW(top, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0); });
  platui::RunModalLoop(dlg, [&] { return ended; });
  EXPECT_TRUE(ended);
  EXPECT_EQ(platui::PendingIdleActions(), 0u);
}

TEST_F(Input, AnIdleLoopWithNoActionReportsTheTreeAndEndsAsEscape) {
  HWND dlg = Top(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, u"Stuck");
  Child(dlg, 77, 0, 0, 10, 10, WS_CHILD | WS_VISIBLE, u"child text");
  std::string diagnostic;
  // With no action registered the loop could not end by itself. The handler gets a text naming the
  // windows, then the dialog receives IDCANCEL, which the predicate waits for.
  platui::SetIdleFailureHandler([&](const std::string &d) { diagnostic = d; });
  bool cancelled = false;
  recorder().answer = [&](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT *) {
    if (h == dlg && m == WM_COMMAND && LOWORD(wp) == IDCANCEL) cancelled = true;
    return false;
  };
  platui::RunModalLoop(dlg, [&] { return cancelled; });
  EXPECT_TRUE(cancelled);
  EXPECT_NE(diagnostic.find("Stuck"), std::string::npos) << diagnostic;
  EXPECT_NE(diagnostic.find("id=77"), std::string::npos) << diagnostic;
  EXPECT_NE(diagnostic.find("child text"), std::string::npos) << diagnostic;
}

TEST_F(Input, FocusMovesWithKillFocusThenSetFocus) {
  HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND a = Child(top, 1, 0, 0, 10, 10), b = Child(top, 2, 20, 0, 10, 10);
  SetFocus(a);
  // Removes the messages of SetFocus(a), so that front() below is the WM_KILLFOCUS.
  recorder().clear();
  EXPECT_EQ(SetFocus(b), a);
  std::vector<std::pair<HWND, UINT>> seen;
  for (auto &x : recorder().log)
    if (x.msg == WM_KILLFOCUS || x.msg == WM_SETFOCUS) seen.emplace_back(x.hwnd, x.msg);
  EXPECT_EQ(seen, (std::vector<std::pair<HWND, UINT>>{{a, WM_KILLFOCUS}, {b, WM_SETFOCUS}}));
  EXPECT_EQ(recorder().log.front().wp, reinterpret_cast<WPARAM>(b)) << "WM_KILLFOCUS names the new focus";
  EXPECT_EQ(GetFocus(), b);
  EnableWindow(b, FALSE);
  EXPECT_EQ(GetFocus(), nullptr) << "a disabled window loses the focus";
  DestroyWindow(a);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Input, ActivationMessagesAndTheAppActivatesOnce) {
  HWND one = Top(WS_OVERLAPPEDWINDOW);
  HWND two = Top(WS_OVERLAPPEDWINDOW);
  recorder().clear();
  ShowWindow(one, SW_SHOW);
  ShowWindow(two, SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), two);
  EXPECT_EQ(GetForegroundWindow(), two);
  // Both windows exist before the first is shown, so one activation of the application reaches
  // both. Showing the second stays within the process and adds none.
  size_t app = 0;
  for (auto &x : recorder().log) app += x.msg == WM_ACTIVATEAPP ? 1 : 0;
  EXPECT_EQ(app, 2u) << "once per process: each top-level window hears it once";
  EXPECT_EQ(recorder().count(one, WM_ACTIVATE), 2u) << "activated, then deactivated";
  ShowWindow(one, SW_SHOWMINNOACTIVE);
  EXPECT_EQ(GetActiveWindow(), two);
  EXPECT_TRUE(IsIconic(one));
  HWND popup = CreateWindowExW(0, kClass, u"P", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, two, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetLastActivePopup(two), popup);
  EXPECT_TRUE(SetForegroundWindow(two));
  EXPECT_EQ(GetActiveWindow(), two);
  std::vector<HWND> mine;
  // A callback without captures gets the vector through lParam; the three are one, two and popup.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM lp) {
        reinterpret_cast<std::vector<HWND> *>(lp)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&mine));
  EXPECT_EQ(mine.size(), 3u);
}

// other was active just before the popup, so getting owner back shows that ownership outweighs
// recent use.
TEST_F(Input, ClosingTheActivePopupActivatesItsOwner) {
  HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND other = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND popup = CreateWindowExW(0, kClass, u"P", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, owner, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetActiveWindow(), popup);
  DestroyWindow(popup);
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(GetFocus(), owner);
  ShowWindow(owner, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), other) << "the next window of the thread";
  ShowWindow(other, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Input, AnIconicWindowMayRefuseToOpen) {
  HWND h = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ShowWindow(h, SW_MINIMIZE);
  // WM_QUERYOPEN asks whether an iconic window may open; zero refuses.
  recorder().answer = [](HWND, UINT m, WPARAM, LPARAM, LRESULT *r) {
    if (m != WM_QUERYOPEN) return false;
    *r = 0;  // as the journal player stays minimised
    return true;
  };
  ShowWindow(h, SW_RESTORE);
  EXPECT_TRUE(IsIconic(h));
  recorder().answer = nullptr;
  ShowWindow(h, SW_RESTORE);
  EXPECT_FALSE(IsIconic(h));
}

TEST_F(Input, CancelModeReleasesTheCaptureAndTheRightButtonAsksForAContextMenu) {
  HWND top = Top(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND child = Child(top, 5, 10, 10, 30, 30);
  SetCapture(child);
  SendMessageW(child, WM_CANCELMODE, 0, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  recorder().keep = [](UINT m) { return m == WM_CONTEXTMENU || m == WM_SETCURSOR; };
  recorder().clear();
  // Default handling of the button's release raises WM_CONTEXTMENU and passes it from child to
  // parent, so each logs one.
  platui::RightClick(child, 5, 5);
  platui::PumpUntilIdle();
  EXPECT_EQ(recorder().count(child, WM_CONTEXTMENU), 1u);
  EXPECT_EQ(recorder().count(top, WM_CONTEXTMENU), 1u) << "passed up when not handled";
  EXPECT_GE(recorder().count(top, WM_SETCURSOR), 1u) << "the parent is asked first";
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW)) << "the class cursor";
  EXPECT_GE(GetKeyState(VK_RBUTTON), 0) << "released";
}

TEST_F(Input, KeyStateFollowsTheRetrievedKeysAndTheInjectedState) {
  HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  SetFocus(top);
  // A key that is down sets the top bit, which makes the SHORT negative. The asynchronous state
  // changes at injection, the other when the message is retrieved.
  platui::KeyDown(VK_CONTROL);
  EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
  EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "not yet retrieved";
  platui::PumpUntilIdle();
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  platui::KeyUp(VK_CONTROL);
  platui::PumpUntilIdle();
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  // Sets the state directly, so no pump is needed.
  platui::SetKeyState(VK_SHIFT, true);
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  BYTE keys[256];
  GetKeyboardState(keys);
  EXPECT_TRUE(keys[VK_SHIFT] & 0x80);
}

TEST_F(Input, OutsideTestsAnIdleLoopWaitsABoundedTimeThenWritesTheDebugOutput) {
  HWND dlg = Top(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, u"Unattended");
  // Outside strict mode the loop waits, here 30 ms, then tries IDCANCEL and after it WM_CLOSE,
  // which alone sets closed.
  platui::SetStrictIdle(false);
  setenv("VARKO_UI_IDLE_MS", "30", 1);
  // Empties the output so far, so that the final search covers this loop.
  plattest::TakeDebugOutput();
  bool closed = false;
  recorder().answer = [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT *) {
    if (h == dlg && m == WM_CLOSE) closed = true;
    return false;
  };
  platui::RunModalLoop(dlg, [&] { return closed; });
  // Later tests must not inherit the short wait.
  unsetenv("VARKO_UI_IDLE_MS");
  EXPECT_TRUE(closed) << "IDCANCEL unanswered, then WM_CLOSE";
  EXPECT_NE(plattest::TakeDebugOutput().find("Unattended"), std::string::npos);
}

}  // namespace
