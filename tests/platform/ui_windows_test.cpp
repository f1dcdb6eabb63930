// The window manager's windows: message sequences of creation, showing, moving and
// destruction, the tree and z-order, deferred positions, window data and classes.
#include "ui_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace uitest;

namespace {

struct Roles {
  HWND top = nullptr, child = nullptr, popup = nullptr;
};

struct Scenario {
  const char *name;
  std::function<void(WindowTest &, Roles &)> prepare;  // not recorded
  std::function<void(Roles &)> act;                     // recorded
  std::vector<UINT> top, child, popup;                  // what each window sees
  std::function<void(const Roles &)> verify;            // their key parameters
};

// The first time `h` saw `msg`.
const Seen &first(HWND h, UINT msg) {
  static const Seen none{nullptr, 0, 0, 0};
  for (auto &s : recorder().log)
    if (s.hwnd == h && s.msg == msg) return s;
  ADD_FAILURE() << "message " << msg << " not seen";
  return none;
}

class Sequences : public WindowTest {
 public:
  HWND MakeTop(DWORD style) { return Top(style); }
  HWND MakeChild(HWND p, DWORD style) { return Child(p, 7, 5, 6, 50, 40, style); }
};

TEST_F(Sequences, EachScenarioSendsTheDocumentedMessagesInOrder) {
  const DWORD hidden_child = WS_CHILD;
  std::vector<Scenario> table = {
      {"create a top-level window", nullptr, [this](Roles &r) { r.top = MakeTop(WS_OVERLAPPEDWINDOW); },
       {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}, {}, {},
       [](const Roles &r) {
         RECT c;
         GetClientRect(r.top, &c);
         POINT o{0, 0};
         ClientToScreen(r.top, &o);
         EXPECT_EQ(first(r.top, WM_SIZE).wp, static_cast<WPARAM>(SIZE_RESTORED));
         EXPECT_EQ(first(r.top, WM_SIZE).lp, MAKELPARAM(c.right, c.bottom));
         EXPECT_EQ(first(r.top, WM_MOVE).lp, MAKELPARAM(o.x, o.y));
         EXPECT_EQ(first(r.top, WM_NCCALCSIZE).wp, static_cast<WPARAM>(FALSE));
       }},
      {"create a visible child", [](WindowTest &, Roles &r) { r.top = nullptr; },
       [this](Roles &r) {
         r.top = MakeTop(WS_OVERLAPPEDWINDOW);
         recorder().clear();
         r.child = MakeChild(r.top, WS_CHILD | WS_VISIBLE);
       },
       {WM_PARENTNOTIFY},
       {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
        WM_WINDOWPOSCHANGED},
       {},
       [](const Roles &r) {
         EXPECT_EQ(first(r.top, WM_PARENTNOTIFY).wp, MAKEWPARAM(WM_CREATE, 7));
         EXPECT_EQ(first(r.top, WM_PARENTNOTIFY).lp, reinterpret_cast<LPARAM>(r.child));
         EXPECT_EQ(first(r.child, WM_SHOWWINDOW).wp, static_cast<WPARAM>(TRUE));
         EXPECT_EQ(first(r.child, WM_SIZE).lp, MAKELPARAM(50, 40));
         EXPECT_EQ(first(r.child, WM_MOVE).lp, MAKELPARAM(5, 6));
         auto *pos = reinterpret_cast<WINDOWPOS *>(first(r.child, WM_WINDOWPOSCHANGED).lp);
         (void)pos;  // the record lived on the caller's stack; only its presence is checked
       }},
      {"show a top-level window",
       [this](WindowTest &, Roles &r) { r.top = MakeTop(WS_OVERLAPPEDWINDOW); },
       [](Roles &r) { ShowWindow(r.top, SW_SHOW); },
       {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE,
        WM_SETFOCUS},
       {}, {},
       [](const Roles &r) {
         EXPECT_EQ(first(r.top, WM_SHOWWINDOW).wp, static_cast<WPARAM>(TRUE));
         EXPECT_EQ(first(r.top, WM_ACTIVATEAPP).wp, static_cast<WPARAM>(TRUE));
         EXPECT_EQ(first(r.top, WM_NCACTIVATE).wp, static_cast<WPARAM>(TRUE));
         EXPECT_EQ(LOWORD(first(r.top, WM_ACTIVATE).wp), WA_ACTIVE);
         EXPECT_EQ(first(r.top, WM_SETFOCUS).wp, 0u);
       }},
      {"hide a child",
       [this](WindowTest &, Roles &r) {
         r.top = MakeTop(WS_OVERLAPPEDWINDOW);
         r.child = MakeChild(r.top, WS_CHILD | WS_VISIBLE);
       },
       [](Roles &r) { ShowWindow(r.child, SW_HIDE); }, {}, {WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED},
       {}, [](const Roles &r) { EXPECT_EQ(first(r.child, WM_SHOWWINDOW).wp, static_cast<WPARAM>(FALSE)); }},
      {"move a child",
       [this](WindowTest &, Roles &r) {
         r.top = MakeTop(WS_OVERLAPPEDWINDOW);
         r.child = MakeChild(r.top, hidden_child);
       },
       [](Roles &r) { SetWindowPos(r.child, nullptr, 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }, {},
       {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE}, {},
       [](const Roles &r) {
         EXPECT_EQ(first(r.child, WM_MOVE).lp, MAKELPARAM(20, 30));
         EXPECT_EQ(first(r.child, WM_NCCALCSIZE).wp, static_cast<WPARAM>(TRUE));
       }},
      {"resize a child",
       [this](WindowTest &, Roles &r) {
         r.top = MakeTop(WS_OVERLAPPEDWINDOW);
         r.child = MakeChild(r.top, hidden_child);
       },
       [](Roles &r) { SetWindowPos(r.child, nullptr, 0, 0, 70, 80, SWP_NOMOVE | SWP_NOZORDER); }, {},
       {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE}, {},
       [](const Roles &r) { EXPECT_EQ(first(r.child, WM_SIZE).lp, MAKELPARAM(70, 80)); }},
      {"destroy a tree with an owned pop-up",
       [this](WindowTest &, Roles &r) {
         r.top = MakeTop(WS_OVERLAPPEDWINDOW);
         r.child = MakeChild(r.top, hidden_child);
         r.popup = CreateWindowExW(0, kClass, u"P", WS_POPUP, 0, 0, 10, 10, r.top, nullptr, nullptr, nullptr);
       },
       [](Roles &r) { DestroyWindow(r.top); }, {WM_DESTROY, WM_NCDESTROY}, {WM_DESTROY, WM_NCDESTROY},
       {WM_DESTROY, WM_NCDESTROY}, [](const Roles &r) { EXPECT_FALSE(IsWindow(r.child)); }},
  };
  for (Scenario &s : table) {
    SCOPED_TRACE(s.name);
    Roles r;
    if (s.prepare) s.prepare(*this, r);
    recorder().clear();
    s.act(r);
    EXPECT_EQ(recorder().messages_of(r.top), s.top);
    if (r.child) {
      EXPECT_EQ(recorder().messages_of(r.child), s.child);
    }
    if (r.popup) {
      EXPECT_EQ(recorder().messages_of(r.popup), s.popup);
    }
    if (s.verify) s.verify(r);
    if (IsWindow(r.top)) DestroyWindow(r.top);
  }
}

TEST_F(Sequences, DestructionOrderIsOwnedFirstThenDestroyParentFirstAndNcDestroyChildrenFirst) {
  HWND top = MakeTop(WS_OVERLAPPEDWINDOW);
  HWND child = MakeChild(top, WS_CHILD);
  HWND grand = Child(child, 9, 0, 0, 5, 5, WS_CHILD);
  HWND popup = CreateWindowExW(0, kClass, u"P", WS_POPUP, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
  recorder().clear();
  ASSERT_TRUE(DestroyWindow(top));
  std::vector<std::pair<HWND, UINT>> seen;
  for (auto &s : recorder().log)
    if (s.msg == WM_DESTROY || s.msg == WM_NCDESTROY) seen.emplace_back(s.hwnd, s.msg);
  std::vector<std::pair<HWND, UINT>> want = {{popup, WM_DESTROY}, {popup, WM_NCDESTROY}, {top, WM_DESTROY},
                                             {child, WM_DESTROY}, {grand, WM_DESTROY},   {grand, WM_NCDESTROY},
                                             {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
  EXPECT_EQ(seen, want);
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(grand));
  EXPECT_FALSE(IsWindow(popup));
}

TEST_F(Sequences, CreationParameterAndTextAreReadableAtCreate) {
  int param = 42;
  std::u16string text_at_create;
  LPVOID param_at_create = nullptr;
  recorder().answer = [&](HWND h, UINT m, WPARAM, LPARAM lp, LRESULT *) {
    if (m == WM_CREATE) {
      WCHAR buf[32];
      GetWindowTextW(h, buf, 32);
      text_at_create = buf;
      param_at_create = reinterpret_cast<CREATESTRUCTW *>(lp)->lpCreateParams;
    }
    return false;
  };
  HWND h = CreateWindowExW(0, kClass, u"Hello", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                           &param);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(text_at_create, u"Hello");
  EXPECT_EQ(param_at_create, &param);
}

TEST_F(Sequences, NcCreateAnsweringFalseLeavesNoWindow) {
  size_t before = plattest::WindowCount();
  recorder().answer = [](HWND, UINT m, WPARAM, LPARAM, LRESULT *r) {
    if (m != WM_NCCREATE) return false;
    *r = FALSE;
    return true;
  };
  EXPECT_EQ(Top(), nullptr);
  EXPECT_EQ(plattest::WindowCount(), before);
  recorder().answer = nullptr;
  recorder().answer = [](HWND, UINT m, WPARAM, LPARAM, LRESULT *r) {
    if (m != WM_CREATE) return false;
    *r = -1;
    return true;
  };
  EXPECT_EQ(Top(), nullptr);
  EXPECT_EQ(plattest::WindowCount(), before);
}

TEST_F(Sequences, SubclassSeesMessagesFirstAndCanBeRemoved) {
  HWND h = Top();
  static std::vector<UINT> sub_seen;
  static WNDPROC previous;
  sub_seen.clear();
  struct Sub {
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
      if (m >= WM_USER) sub_seen.push_back(m);
      if (m == WM_USER + 2) return 77;  // swallowed
      return CallWindowProcW(previous, w, m, wp, lp);
    }
  };
  previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Sub::Proc)));
  EXPECT_EQ(previous, &RecordingProc);
  recorder().clear();
  SendMessageW(h, WM_USER + 1, 0, 0);
  EXPECT_EQ(SendMessageW(h, WM_USER + 2, 0, 0), 77);
  UINT registered = RegisterWindowMessageW(u"QL4400EDITSUBCLASS");
  SendMessageW(h, registered, 5, 6);
  EXPECT_EQ(sub_seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, registered}));
  EXPECT_EQ(recorder().messages_of(h), (std::vector<UINT>{WM_USER + 1, registered}));
  SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  SendMessageW(h, WM_USER + 3, 0, 0);
  EXPECT_EQ(sub_seen.size(), 3u);
  EXPECT_EQ(recorder().count(h, WM_USER + 3), 1u);
}

TEST_F(WindowTest, ParentsOwnersAndSiblingOrder) {
  HWND top = Top();
  HWND a = Child(top, 1, 0, 0, 10, 10), b = Child(top, 2, 0, 0, 10, 10), c = Child(top, 3, 0, 0, 10, 10);
  HWND popup = CreateWindowExW(0, kClass, u"P", WS_POPUP, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
  HWND owned_by_child = CreateWindowExW(0, kClass, u"Q", WS_POPUP, 0, 0, 10, 10, b, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetParent(a), top);
  EXPECT_EQ(GetParent(popup), top);
  EXPECT_EQ(GetParent(owned_by_child), top) << "the owner is normalised to the top-level window";
  EXPECT_EQ(GetWindow(owned_by_child, GW_OWNER), top);
  EXPECT_EQ(GetParent(top), nullptr);
  EXPECT_EQ(GetAncestor(a, GA_PARENT), top);
  EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
  // Creation order is z-order: the first child on top.
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
  EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
  SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetTopWindow(top), c);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_TRUE(IsChild(top, a));
  EXPECT_FALSE(IsChild(top, popup));
  EXPECT_EQ(GetDlgItem(top, 2), b);
  EXPECT_EQ(GetDlgCtrlID(b), 2);
  EXPECT_EQ(FindWindowW(kClass, u"P"), popup);
  WCHAR name[64];
  EXPECT_EQ(GetClassNameW(a, name, 64), 15);
  EXPECT_EQ(std::u16string(name), kClass);
}

TEST_F(WindowTest, VisibilityIncludesTheAncestorsUnlikeTheStyleBit) {
  HWND top = Top();  // not shown
  HWND child = Child(top, 1, 0, 0, 10, 10);
  EXPECT_TRUE(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(IsWindowVisible(child));
  ShowWindow(top, SW_SHOWNA);
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_EQ(GetActiveWindow(), nullptr) << "SW_SHOWNA does not activate";
  EXPECT_FALSE(EnableWindow(child, FALSE));
  EXPECT_FALSE(IsWindowEnabled(child));
  EXPECT_TRUE(EnableWindow(child, TRUE)) << "answers that it was disabled";
  EXPECT_EQ(recorder().count(child, WM_ENABLE), 2u);
}

TEST_F(WindowTest, DeferredBatchKeepsTheOldStateUntilItEnds) {
  HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND shown = Child(top, 1, 0, 0, 10, 10);
  HWND hidden = Child(top, 2, 0, 0, 10, 10, WS_CHILD);
  HDWP dwp = BeginDeferWindowPos(2);
  dwp = DeferWindowPos(dwp, shown, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  ASSERT_NE(dwp, nullptr);
  dwp = DeferWindowPos(dwp, hidden, nullptr, 40, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOZORDER);
  ASSERT_NE(dwp, nullptr);
  EXPECT_TRUE(IsWindowVisible(shown));
  EXPECT_TRUE(GetWindowLongW(shown, GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(IsWindowVisible(hidden));
  EXPECT_FALSE(GetWindowLongW(hidden, GWL_STYLE) & WS_VISIBLE);
  ASSERT_TRUE(EndDeferWindowPos(dwp));
  EXPECT_FALSE(IsWindowVisible(shown));
  EXPECT_TRUE(IsWindowVisible(hidden));
  RECT r;
  GetWindowRect(hidden, &r);
  POINT p{r.left, r.top};
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 40);
}

TEST_F(WindowTest, FailedDeferWindowPosMovesNothing) {
  HWND top = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND a = Child(top, 1, 0, 0, 10, 10), b = Child(top, 2, 0, 0, 10, 10);
  HDWP dwp = BeginDeferWindowPos(2);
  dwp = DeferWindowPos(dwp, a, nullptr, 30, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ASSERT_NE(dwp, nullptr);
  plattest::FailCall("DeferWindowPos");
  EXPECT_EQ(DeferWindowPos(dwp, b, nullptr, 30, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER), nullptr);
  EXPECT_FALSE(EndDeferWindowPos(dwp)) << "the batch is gone";
  RECT ra, rt;
  GetWindowRect(a, &ra);
  GetClientRect(top, &rt);
  POINT p{ra.left, ra.top};
  ScreenToClient(top, &p);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
}

TEST_F(WindowTest, ExtraBytesHoldPointersAndRefuseIndicesPastTheirEnd) {
  ASSERT_NE(RegisterRecordingClass(0, sizeof(void *), u"PtrClass"), 0);
  ASSERT_NE(RegisterRecordingClass(0, 4, u"FourBytes"), 0);
  HWND p = CreateWindowExW(0, u"PTRCLASS", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  HWND f = CreateWindowExW(0, u"fourbytes", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(p, 0), 0) << "zeroed";
  auto big = static_cast<LONG_PTR>(0x123456789ABCDEF0ll);
  SetWindowLongPtrW(p, 0, big);
  EXPECT_EQ(GetWindowLongPtrW(p, 0), big);
  SetLastError(0);
  EXPECT_EQ(SetWindowLongPtrW(f, 0, big), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  EXPECT_EQ(GetWindowLongW(f, 0), 0) << "nothing written";
  SetWindowLongW(f, 0, 0x1234);
  EXPECT_EQ(GetWindowLongW(f, 0), 0x1234);
  SetLastError(0);
  EXPECT_EQ(GetWindowLongW(f, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  SetWindowLongPtrW(p, GWLP_USERDATA, big);
  EXPECT_EQ(GetWindowLongPtrW(p, GWLP_USERDATA), big);
  DestroyWindow(p);
  DestroyWindow(f);
  UnregisterClassW(u"PtrClass", nullptr);
  UnregisterClassW(u"FourBytes", nullptr);
}

TEST_F(WindowTest, DialogClassReservesItsSlots) {
  HWND d = CreateWindowExW(0, MAKEINTATOM(32770), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(d, nullptr);
  int x = 5;
  SetWindowLongPtrW(d, DWLP_USER, reinterpret_cast<LONG_PTR>(&x));
  SetWindowLongPtrW(d, DWLP_MSGRESULT, 3);
  EXPECT_EQ(GetWindowLongPtrW(d, DWLP_USER), reinterpret_cast<LONG_PTR>(&x));
  EXPECT_EQ(GetWindowLongPtrW(d, DWLP_MSGRESULT), 3);
  WCHAR name[16];
  GetClassNameW(d, name, 16);
  EXPECT_EQ(std::u16string(name), u"#32770");
}

TEST_F(WindowTest, ClassesMatchWithoutCaseAndGlobalClassesServeEveryModule) {
  EXPECT_EQ(RegisterRecordingClass(), 0) << "a second registration";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  EXPECT_TRUE(GetClassInfoExW(nullptr, u"recordingwindow", &wc));
  auto module_a = reinterpret_cast<HINSTANCE>(0x1000), module_b = reinterpret_cast<HINSTANCE>(0x2000);
  WNDCLASSW g{};
  g.style = CS_GLOBALCLASS;
  g.lpfnWndProc = RecordingProc;
  g.hInstance = module_a;
  g.lpszClassName = u"VARKO5C_Spinner";
  ASSERT_NE(RegisterClassW(&g), 0);
  HWND s = CreateWindowExW(0, u"VARKO5C_SPINNER", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, module_b, nullptr);
  EXPECT_NE(s, nullptr);
  WNDCLASSW local = g;
  local.style = 0;
  local.lpszClassName = u"LocalOnly";
  ASSERT_NE(RegisterClassW(&local), 0);
  EXPECT_EQ(CreateWindowExW(0, u"LocalOnly", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, module_b, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  EXPECT_FALSE(UnregisterClassW(u"VARKO5C_Spinner", module_a)) << "a window still uses it";
  DestroyWindow(s);
  EXPECT_TRUE(UnregisterClassW(u"varko5c_spinner", module_a));
  EXPECT_TRUE(UnregisterClassW(u"LocalOnly", module_a));
  // The system classes exist from the start.
  for (const char16_t *n : {u"button", u"edit", u"static", u"listbox", u"combobox", u"scrollbar", u"#32770"})
    EXPECT_TRUE(GetClassInfoW(nullptr, n, reinterpret_cast<WNDCLASSW *>(&wc)));
}

TEST_F(WindowTest, PropertiesByNameAndAtom) {
  HWND h = Top();
  int a = 1, b = 2;
  EXPECT_TRUE(SetPropW(h, u"QL_UI_PS", &a));
  EXPECT_TRUE(SetPropW(h, MAKEINTATOM(1000), &b));
  EXPECT_EQ(GetPropW(h, u"ql_ui_ps"), &a);
  EXPECT_EQ(GetPropW(h, MAKEINTATOM(1000)), &b);
  EXPECT_EQ(RemovePropW(h, u"QL_UI_PS"), &a);
  EXPECT_EQ(GetPropW(h, u"QL_UI_PS"), nullptr);
}

TEST_F(WindowTest, TextIsBoundedByTheCallersCount) {
  HWND h = Top(WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, u"Settings");
  WCHAR buf[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(GetWindowTextW(h, buf, 4), 3);
  EXPECT_EQ(std::u16string(buf), u"Set");
  EXPECT_EQ(GetWindowTextLengthW(h), 8);
  EXPECT_TRUE(SetWindowTextW(h, u"New"));
  WCHAR all[16];
  GetWindowTextW(h, all, 16);
  EXPECT_EQ(std::u16string(all), u"New");
}

TEST_F(WindowTest, ClientAndWindowRectanglesFollowTheFrameMetrics) {
  HWND h = Top(WS_OVERLAPPEDWINDOW, 100, 50, 300, 200);
  RECT w, c;
  GetWindowRect(h, &w);
  GetClientRect(h, &c);
  EXPECT_EQ(w.left, 100);
  EXPECT_EQ(w.right - w.left, 300);
  RECT adjusted = c;
  AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_WINDOWEDGE);
  EXPECT_EQ(adjusted.right - adjusted.left, 300);
  EXPECT_EQ(adjusted.bottom - adjusted.top, 200);
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  EXPECT_EQ(origin.x, 100 + GetSystemMetrics(SM_CXFRAME));
  EXPECT_EQ(origin.y, 50 + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION));
  HWND child = Child(h, 1, 10, 20, 30, 40, WS_CHILD | WS_BORDER);
  POINT p{0, 0};
  MapWindowPoints(child, h, &p, 1);
  EXPECT_EQ(p.x, 11);
  EXPECT_EQ(p.y, 21);
}

TEST_F(WindowTest, InspectionFindsWindowsAndDumpsTheTree) {
  HWND top = Top(WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 20, 100, 60, u"Job review");
  HWND ok = Child(top, 1, 5, 5, 40, 20, WS_CHILD | WS_VISIBLE | WS_TABSTOP, u"OK");
  HWND hidden = Child(top, 2, 50, 5, 40, 20, WS_CHILD | WS_DISABLED, u"Cancel");
  EXPECT_EQ(platui::FindWindowByText(u"Job review"), top);
  EXPECT_EQ(platui::FindWindowByText(u"Cancel", top), hidden);
  EXPECT_EQ(platui::FindChildById(top, 1), ok);
  EXPECT_EQ(platui::FindChildById(top, 9), nullptr);
  std::string dump = platui::DumpWindowTree(top);
  EXPECT_EQ(dump,
            "RecordingWindow id=0 WS_POPUP|WS_VISIBLE|WS_CAPTION (10,20)-(110,80) visible enabled \"Job review\"\n"
            "  RecordingWindow id=1 WS_CHILD|WS_VISIBLE|WS_TABSTOP (18,47)-(58,67) visible enabled \"OK\"\n"
            "  RecordingWindow id=2 WS_CHILD|WS_DISABLED (63,47)-(103,67) hidden disabled \"Cancel\"\n");
}

TEST_F(WindowTest, EnumerationsWalkTheTree) {
  HWND top = Top();
  HWND a = Child(top, 1, 0, 0, 10, 10);
  HWND aa = Child(a, 2, 0, 0, 5, 5);
  HWND b = Child(top, 3, 0, 0, 10, 10);
  std::vector<HWND> seen;
  auto collect = [](HWND h, LPARAM lp) -> BOOL {
    reinterpret_cast<std::vector<HWND> *>(lp)->push_back(h);
    return TRUE;
  };
  EnumChildWindows(top, collect, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, (std::vector<HWND>{a, aa, b}));
  seen.clear();
  EnumWindows(collect, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), top), 1);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), a), 0) << "top-level windows only";
  EXPECT_EQ(GetAncestor(aa, GA_ROOT), top);
}

TEST_F(WindowTest, SetParentMovesAWindowBetweenParents) {
  HWND a = Top(), b = Top();
  HWND child = Child(a, 1, 0, 0, 10, 10);
  EXPECT_EQ(SetParent(child, b), a);
  EXPECT_EQ(GetParent(child), b);
  EXPECT_TRUE(IsChild(b, child));
  EXPECT_FALSE(IsChild(a, child));
  EXPECT_EQ(SetParent(b, child), nullptr) << "a window cannot go below its own child";
}

TEST_F(WindowTest, DefaultProcedureAnswers) {
  HWND h = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
  RECT w;
  GetWindowRect(h, &w);
  auto hit = [h](LONG x, LONG y) { return DefWindowProcW(h, WM_NCHITTEST, 0, MAKELPARAM(x, y)); };
  int frame = GetSystemMetrics(SM_CXFRAME), cap = GetSystemMetrics(SM_CYCAPTION);
  EXPECT_EQ(hit(w.left + 100, w.top + frame + cap / 2), HTCAPTION);
  EXPECT_EQ(hit(w.left + frame + 3, w.top + frame + cap / 2), HTSYSMENU);
  EXPECT_EQ(hit(w.right - frame - 3, w.top + frame + cap / 2), HTCLOSE);
  EXPECT_EQ(hit(w.left + 1, w.top + 50), HTLEFT);
  EXPECT_EQ(hit(w.right - 1, w.bottom - 1), HTBOTTOMRIGHT);
  EXPECT_EQ(hit(w.left + 100, w.top + 80), HTCLIENT);
  EXPECT_EQ(hit(w.left - 5, w.top), HTNOWHERE);
  HDC dc = GetDC(h);
  EXPECT_EQ(DefWindowProcW(h, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0),
            reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE)));
  EXPECT_EQ(DefWindowProcW(h, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), 0),
            reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW)));
  EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_WINDOW));
  ReleaseDC(h, dc);
  HICON icon = LoadIconW(nullptr, IDI_INFORMATION);
  EXPECT_EQ(SendMessageW(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), 0);
  EXPECT_EQ(SendMessageW(h, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(icon));
  EXPECT_EQ(SendMessageW(h, WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_EQ(DefWindowProcW(h, WM_QUERYOPEN, 0, 0), TRUE);
  SendMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(h)) << "SC_CLOSE, then WM_CLOSE, then DestroyWindow";
}

TEST(Rectangles, ArithmeticWithExclusiveEdges) {
  RECT a{0, 0, 10, 10}, b{5, 5, 15, 15}, r;
  EXPECT_TRUE(IntersectRect(&r, &a, &b));
  EXPECT_TRUE(EqualRect(&r, std::array<RECT, 1>{RECT{5, 5, 10, 10}}.data()));
  EXPECT_TRUE(UnionRect(&r, &a, &b));
  EXPECT_EQ(r.right, 15);
  RECT c{10, 0, 20, 10};
  EXPECT_FALSE(IntersectRect(&r, &a, &c)) << "touching edges do not overlap";
  EXPECT_TRUE(PtInRect(&a, POINT{9, 9}));
  EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));
  RECT left_half{0, 0, 5, 10};
  EXPECT_TRUE(SubtractRect(&r, &a, &left_half));
  EXPECT_EQ(r.left, 5);
  RECT middle{3, 3, 6, 6};
  EXPECT_TRUE(SubtractRect(&r, &a, &middle));
  EXPECT_TRUE(EqualRect(&r, &a));
  InflateRect(&r, -2, -3);
  EXPECT_EQ(r.top, 3);
  OffsetRect(&r, 1, 1);
  EXPECT_EQ(r.left, 3);
  SetRectEmpty(&r);
  EXPECT_TRUE(IsRectEmpty(&r));
}

}  // namespace
