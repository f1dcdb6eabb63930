// The dialog manager: templates in both forms become windows of the template's classes, ids,
// styles, texts and rectangles; broken templates fail without leaks; every dialog of the
// language module builds; modal dialogs return their EndDialog value with the owner disabled
// exactly while they run, nested innermost first; the dialog procedure protocol.
#include <machine_test.h>
#include <platform_dialogs.h>
#include <platform_ui.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialog_fixture.h"

namespace {

std::u16string win(const std::string &posix) { return plattest::MapToWindows(posix); }

std::u16string class_of(HWND h) {
  WCHAR b[128];
  int n = GetClassNameW(h, b, 128);
  return std::u16string(b, static_cast<size_t>(n > 0 ? n : 0));
}

std::u16string text_of(HWND h) {
  WCHAR b[256];
  int n = GetWindowTextW(h, b, 256);
  return std::u16string(b, static_cast<size_t>(n > 0 ? n : 0));
}

std::u16string lower(std::u16string s) {
  for (auto &c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return s;
}

RECT child_rect(HWND dlg, HWND c) {
  RECT r;
  GetWindowRect(c, &r);
  MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT *>(&r), 2);
  return r;
}

struct Trace {
  std::vector<std::string> events;
  std::vector<int> commands;
  LPARAM init_param = -1;
  std::vector<LPVOID> create_params;
};
Trace g_trace;

LRESULT CALLBACK PlainControlProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_CREATE) g_trace.create_params.push_back(reinterpret_cast<CREATESTRUCTW *>(lp)->lpCreateParams);
  return DefWindowProcW(h, m, wp, lp);
}

INT_PTR CALLBACK RecordingDlgProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_INITDIALOG: g_trace.init_param = lp; return TRUE;
    case WM_COMMAND:
      g_trace.commands.push_back(LOWORD(wp));
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) EndDialog(h, LOWORD(wp));
      return TRUE;
    case WM_ENABLE: {
      WCHAR b[64];
      int n = GetWindowTextW(h, b, 64);
      std::string t;
      for (int i = 0; i < n; ++i) t.push_back(static_cast<char>(b[i]));
      g_trace.events.push_back(t + (wp ? " enabled" : " disabled"));
      return TRUE;
    }
    default: return FALSE;
  }
}

// Controls that answer WM_GETDLGCODE as the standard ones do, by class name.
LRESULT CALLBACK KeyControlProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_GETDLGCODE) {
    WCHAR b[32];
    GetClassNameW(h, b, 32);
    std::u16string c(b);
    if (c == u"KeyStatic") return DLGC_STATIC;
    if (c == u"KeyEdit") return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (c == u"KeyRadio") return DLGC_BUTTON | DLGC_RADIOBUTTON;
    if (c == u"KeyCheck") return DLGC_BUTTON;
    if (c == u"KeyButton")
      return DLGC_BUTTON | ((GetWindowLongW(h, GWL_STYLE) & 0xF) == 1 ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    return 0;
  }
  if (m == BM_SETSTYLE) {
    SetWindowLongW(h, GWL_STYLE, static_cast<LONG>((GetWindowLongW(h, GWL_STYLE) & ~0xFL) | (wp & 0xF)));
    return 0;
  }
  return DefWindowProcW(h, m, wp, lp);
}

const char16_t *const kKeyClasses[] = {u"KeyStatic", u"KeyEdit", u"KeyRadio", u"KeyCheck", u"KeyButton"};

// A dialog template parsed independently of the layer: the controls' ids, classes and styles.
struct Item {
  DWORD style;
  int id;
  std::u16string cls;
};

std::u16string ordinal_name(WORD o) {
  switch (o) {
    case 0x80: return u"button";
    case 0x81: return u"edit";
    case 0x82: return u"static";
    case 0x83: return u"listbox";
    case 0x84: return u"scrollbar";
    case 0x85: return u"combobox";
    default: return u"?";
  }
}

std::vector<Item> read_items(const BYTE *p, size_t n) {
  std::vector<Item> out;
  size_t at = 0;
  auto w = [&]() {
    WORD v = 0;
    if (at + 2 <= n) std::memcpy(&v, p + at, 2);
    at += 2;
    return v;
  };
  auto dw = [&]() { return static_cast<DWORD>(w()) | (static_cast<DWORD>(w()) << 16); };
  auto sz = [&]() {
    std::u16string s;
    for (WORD c = w(); c && at <= n; c = w()) s.push_back(static_cast<char16_t>(c));
    return s;
  };
  auto name = [&]() -> std::u16string {
    WORD f = w();
    if (f == 0) return u"";
    if (f == 0xFFFF) return ordinal_name(w());
    std::u16string s(1, static_cast<char16_t>(f));
    return s + sz();
  };
  bool ex = n >= 4 && p[0] == 1 && p[1] == 0 && p[2] == 0xFF && p[3] == 0xFF;
  DWORD style;
  if (ex) {
    at = 8;
    dw();
    style = dw();
  } else {
    style = dw();
    dw();
  }
  WORD count = w();
  at += 8;
  name();
  name();
  sz();
  if (style & DS_SETFONT) {
    w();
    if (ex) at += 4;
    sz();
  }
  for (WORD i = 0; i < count; ++i) {
    at = (at + 3) & ~size_t(3);
    Item it;
    if (ex) {
      dw();
      dw();
      it.style = dw();
    } else {
      it.style = dw();
      dw();
    }
    at += 8;
    it.id = ex ? static_cast<int>(dw()) : static_cast<short>(w());
    it.cls = name();
    name();
    at += w();
    out.push_back(it);
  }
  return out;
}

class DialogTest : public uitest::DialogFixture {
 protected:
  void SetUp() override {
    g_trace = Trace();
    custom_proc_ = PlainControlProc;
    uitest::DialogFixture::SetUp();
    WNDCLASSW wc{};
    wc.style = CS_GLOBALCLASS;  // the templates live in another module
    wc.lpfnWndProc = KeyControlProc;
    for (const char16_t *n : kKeyClasses) {
      wc.lpszClassName = n;
      ASSERT_NE(RegisterClassW(&wc), 0);
    }
  }
  void TearDown() override {
    uitest::DialogFixture::TearDown();
    for (const char16_t *n : kKeyClasses) UnregisterClassW(n, nullptr);
    g_trace = Trace();
  }
};

TEST_F(DialogTest, TemplatesInBothFormsMakeTheirControls) {
  platui::SetDialogFontUnits(6, 13);
  struct Expect {
    int id;
    const char16_t *cls;
    const char16_t *text;
    RECT du;
  } expect[] = {
      {IDC_PUSH, u"button", u"&Push", {5, 5, 55, 19}},
      {IDC_EDIT, u"edit", u"#123", {60, 5, 120, 17}},
      {IDC_LABEL, u"static", u"Label", {5, 25, 45, 33}},
      {IDC_LIST, u"listbox", u"", {5, 40, 65, 80}},
      {IDC_SCROLL, u"scrollbar", u"", {70, 40, 80, 80}},
      {IDC_COMBO, u"combobox", u"", {90, 40, 150, 90}},
      {IDC_CUSTOM, u"DlgTestCustom", u"1,999,1,0,0,1003", {5, 90, 75, 102}},
  };
  for (int tid : {IDD_CLASSIC, IDD_EXTENDED}) {
    SCOPED_TRACE(tid);
    HWND dlg = CreateDialogParamW(mod_, MAKEINTRESOURCEW(tid), nullptr, RecordingDlgProc, 77);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(g_trace.init_param, 77);
    EXPECT_EQ(text_of(dlg), tid == IDD_CLASSIC ? u"Classic" : u"Extended");
    EXPECT_EQ(class_of(dlg), u"#32770");
    RECT client;
    GetClientRect(dlg, &client);
    RECT want{0, 0, 200, 120};
    MapDialogRect(dlg, &want);
    EXPECT_EQ(client.right, want.right);
    EXPECT_EQ(client.bottom, want.bottom);
    EXPECT_EQ(want.right, 300);  // 200 * 6 / 4
    EXPECT_NE(SendMessageW(dlg, WM_GETFONT, 0, 0), 0);
    HWND c = GetWindow(dlg, GW_CHILD);
    for (const Expect &e : expect) {
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(GetDlgCtrlID(c), e.id);
      EXPECT_EQ(class_of(c), e.cls);
      EXPECT_EQ(text_of(c), e.text);
      RECT r = e.du;
      MapDialogRect(dlg, &r);
      RECT got = child_rect(dlg, c);
      // A combo box is as high as its selection field; the template's height is its list's.
      bool combo = std::u16string(e.cls) == u"combobox";
      if (combo) {
        EXPECT_LT(got.bottom, r.bottom);
        r.bottom = got.bottom;
      }
      // A list box without LBS_NOINTEGRALHEIGHT shrinks to whole items.
      if (std::u16string(e.cls) == u"listbox") {
        EXPECT_LT(r.bottom - got.bottom, SendMessageW(c, LB_GETITEMHEIGHT, 0, 0));
        r.bottom = got.bottom;
      }
      EXPECT_TRUE(EqualRect(&got, &r)) << e.id << ": " << got.left << "," << got.top << "," << got.right << ","
                                       << got.bottom;
      // The standard controls with text keep the font the dialog gave them; a scroll bar and a
      // plain window keep none.
      bool standard = std::u16string(e.cls) != u"DlgTestCustom" && std::u16string(e.cls) != u"scrollbar";
      EXPECT_EQ(SendMessageW(c, WM_GETFONT, 0, 0), standard ? SendMessageW(dlg, WM_GETFONT, 0, 0) : 0);
      c = GetWindow(c, GW_HWNDNEXT);
    }
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(GetDlgItem(dlg, IDC_PUSH), GWL_STYLE)),
              DWORD(WS_CHILD | WS_VISIBLE | WS_TABSTOP | 0x1));
    if (tid == IDD_EXTENDED) {
      EXPECT_EQ(GetWindowLongW(GetDlgItem(dlg, IDC_EDIT), GWL_EXSTYLE) & 0x200, 0x200);
    }
    EXPECT_FALSE(IsWindowVisible(dlg));  // the template has no WS_VISIBLE
    DestroyWindow(dlg);
    g_trace = Trace();
  }
}

TEST_F(DialogTest, APopupSitsAtItsTemplatePlaceInItsOwner) {
  platui::SetDialogFontUnits(6, 13);
  HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 500, 400);
  HWND dlg = CreateDialogParamW(mod_, MAKEINTRESOURCEW(IDD_CLASSIC), owner, RecordingDlgProc, 0);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(GetWindow(dlg, GW_OWNER), owner);
  POINT o{0, 0}, d{0, 0};
  ClientToScreen(owner, &o);
  ClientToScreen(dlg, &d);
  RECT place{10, 12, 0, 0};
  MapDialogRect(dlg, &place);
  EXPECT_EQ(d.x, o.x + place.left);
  EXPECT_EQ(d.y, o.y + place.top);
  EXPECT_NE(GetWindowLongW(dlg, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0);
  // Focus comes back to the control that had it when the dialog is activated again.
  ShowWindow(dlg, SW_SHOW);
  SetFocus(GetDlgItem(dlg, IDC_LIST));
  SetActiveWindow(owner);
  EXPECT_EQ(GetActiveWindow(), owner);
  SetActiveWindow(dlg);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_LIST);
  SendMessageW(dlg, WM_NEXTDLGCTL, 0, FALSE);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_COMBO);
  SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDC_PUSH)), TRUE);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_PUSH);
  DestroyWindow(dlg);
}

TEST_F(DialogTest, BrokenTemplatesFailWithoutLeaks) {
  // A whole dialog first, so that the objects the layer makes once (the screen's brushes and
  // fonts) exist before counting.
  DestroyWindow(CreateDialogParamW(mod_, MAKEINTRESOURCEW(IDD_CLASSIC), nullptr, RecordingDlgProc, 0));
  g_trace = Trace();
  size_t windows = plattest::WindowCount();
  size_t objects = plattest::GdiObjectCount();
  for (int tid : {IDD_UNKNOWN_CLASS, IDD_TRUNC_ITEMS, IDD_TRUNC_TEXT}) {
    SCOPED_TRACE(tid);
    EXPECT_EQ(CreateDialogParamW(mod_, MAKEINTRESOURCEW(tid), nullptr, RecordingDlgProc, 0), nullptr);
    EXPECT_EQ(DialogBoxParamW(mod_, MAKEINTRESOURCEW(tid), nullptr, RecordingDlgProc, 0), -1);
    EXPECT_EQ(plattest::WindowCount(), windows);
    EXPECT_EQ(plattest::GdiObjectCount(), objects);
  }
  // A control failing half way: the controls made so far and the dialog go again.
  plattest::FailCall("CreateDialog.control", 3);
  EXPECT_EQ(CreateDialogParamW(mod_, MAKEINTRESOURCEW(IDD_CLASSIC), nullptr, RecordingDlgProc, 0), nullptr);
  EXPECT_EQ(plattest::WindowCount(), windows);
  EXPECT_EQ(plattest::GdiObjectCount(), objects);
  EXPECT_EQ(g_trace.init_param, -1);  // no WM_INITDIALOG for a dialog that was never whole
  // A missing template.
  EXPECT_EQ(CreateDialogParamW(mod_, MAKEINTRESOURCEW(999), nullptr, RecordingDlgProc, 0), nullptr);
  EXPECT_EQ(DialogBoxParamW(mod_, MAKEINTRESOURCEW(999), nullptr, RecordingDlgProc, 0), -1);
}

TEST_F(DialogTest, EveryLanguageModuleDialogBuilds) {
  HMODULE lang = LoadLibraryW(win(plattest::DriverDir() + "/VARKO5L.DLL").c_str());
  ASSERT_NE(lang, nullptr) << GetLastError() << " " << plattest::DriverDir();
  std::vector<const char16_t *> registered = uitest::RegisterStandInClasses();
  struct Name {
    WORD id;
    std::u16string text;
  };
  std::vector<Name> names;
  EnumResourceNamesW(
      lang, RT_DIALOG,
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR p) -> BOOL {
        auto *v = reinterpret_cast<std::vector<Name> *>(p);
        if (IS_INTRESOURCE(name))
          v->push_back(Name{static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)), u""});
        else
          v->push_back(Name{0, name});
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&names));
  ASSERT_GT(names.size(), 10u);
  HWND host = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  for (const Name &n : names) {
    LPCWSTR name = n.id ? MAKEINTRESOURCEW(n.id) : n.text.c_str();
    SCOPED_TRACE(n.id ? std::to_string(n.id) : std::string(n.text.begin(), n.text.end()));
    HRSRC r = FindResourceW(lang, name, RT_DIALOG);
    ASSERT_NE(r, nullptr);
    const BYTE *bytes = static_cast<const BYTE *>(LockResource(LoadResource(lang, r)));
    std::vector<Item> items = read_items(bytes, SizeofResource(lang, r));
    HWND dlg = CreateDialogParamW(lang, name, host, nullptr, 0);  // pages need a parent
    ASSERT_NE(dlg, nullptr) << GetLastError() << plattest::TakeDebugOutput();
    HWND c = GetWindow(dlg, GW_CHILD);
    for (const Item &it : items) {
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(static_cast<WORD>(GetDlgCtrlID(c)), static_cast<WORD>(it.id));
      EXPECT_TRUE(lower(class_of(c)) == lower(it.cls)) << std::string(it.cls.begin(), it.cls.end());
      EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(c, GWL_STYLE)), it.style | WS_CHILD);
      c = GetWindow(c, GW_HWNDNEXT);
    }
    EXPECT_EQ(c, nullptr);
    DestroyWindow(dlg);
  }
  for (const char16_t *n : registered) UnregisterClassW(n, nullptr);
  FreeLibrary(lang);
}

TEST_F(DialogTest, ModalDialogReturnsItsEndDialogValueAndDisablesItsOwner) {
  HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_NE(owner, nullptr);
  bool owner_enabled_inside = true;
  platui::OnModalIdle(platui::ByTemplateName(u"ABOUTBOX"), [&](HWND top) {
    owner_enabled_inside = IsWindowEnabled(owner) != FALSE;
    EXPECT_EQ(GetWindow(top, GW_OWNER), owner);
    EndDialog(top, 42);
  });
  EXPECT_EQ(DialogBoxParamW(mod_, u"aboutbox", owner, RecordingDlgProc, 5), 42);
  EXPECT_EQ(g_trace.init_param, 5);
  EXPECT_FALSE(owner_enabled_inside);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(platui::PendingIdleActions(), 0u);
}

TEST_F(DialogTest, TheOwnerHearsEnterIdle) {
  HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  std::vector<LPARAM> idle;
  uitest::recorder().answer = [&](HWND h, UINT m, WPARAM wp, LPARAM lp, LRESULT *) {
    if (h == owner && m == WM_ENTERIDLE && wp == 0 /* MSGF_DIALOGBOX */) idle.push_back(lp);
    return false;
  };
  HWND seen = nullptr;
  platui::OnModalIdle(platui::ByTemplateId(IDD_CLASSIC), [&](HWND dlg) {
    seen = dlg;
    EndDialog(dlg, 3);
  });
  EXPECT_EQ(DialogBoxParamW(mod_, MAKEINTRESOURCEW(IDD_CLASSIC), owner, RecordingDlgProc, 0), 3);
  ASSERT_FALSE(idle.empty());
  EXPECT_EQ(idle.front(), reinterpret_cast<LPARAM>(seen));
}

TEST_F(DialogTest, NestedDialogsEndInnermostFirst) {
  HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150, u"Owner");
  std::vector<std::string> &ev = g_trace.events;
  uitest::recorder().answer = [&](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT *) {
    if (h == owner && m == WM_ENABLE) ev.push_back(std::string("Owner") + (wp ? " enabled" : " disabled"));
    return false;
  };
  HMODULE mod = mod_;
  platui::OnModalIdle(platui::ByTemplateId(IDD_CLASSIC), [&](HWND outer) {
    ev.push_back("outer idle");
    INT_PTR inner = DialogBoxParamW(mod, MAKEINTRESOURCEW(IDD_EXTENDED), outer, RecordingDlgProc, 0);
    ev.push_back("inner returned " + std::to_string(inner));
    EndDialog(outer, 1);
  });
  platui::OnModalIdle(platui::ByTemplateId(IDD_EXTENDED), [&](HWND inner) {
    ev.push_back("inner idle");
    EndDialog(inner, 2);
  });
  EXPECT_EQ(DialogBoxParamW(mod_, MAKEINTRESOURCEW(IDD_CLASSIC), owner, RecordingDlgProc, 0), 1);
  std::vector<std::string> want = {"Owner disabled",   "outer idle",       "Classic disabled", "inner idle",
                                   "Classic enabled",  "inner returned 2", "Owner enabled"};
  EXPECT_EQ(ev, want);
}

TEST_F(DialogTest, CloseBecomesCancelAndEscapeEndsAModalDialog) {
  platui::OnModalIdle(platui::AnyWindow(), [](HWND top) { SendMessageW(top, WM_CLOSE, 0, 0); });
  EXPECT_EQ(DialogBoxParamW(mod_, MAKEINTRESOURCEW(IDD_CLASSIC), nullptr, RecordingDlgProc, 0), IDCANCEL);
  EXPECT_EQ(g_trace.commands, std::vector<int>{IDCANCEL});
  // Escape through the modal loop's keyboard handling.
  g_trace = Trace();
  platui::OnModalIdle(platui::AnyWindow(), [](HWND) { platui::PressKey(VK_ESCAPE); });
  EXPECT_EQ(DialogBoxParamW(mod_, MAKEINTRESOURCEW(IDD_CLASSIC), nullptr, RecordingDlgProc, 0), IDCANCEL);
  // PressButton: a hidden or disabled button cannot be pressed.
  g_trace = Trace();
  platui::OnModalIdle(platui::AnyWindow(), [](HWND top) {
    ShowWindow(GetDlgItem(top, IDC_PUSH), SW_HIDE);
    EXPECT_FALSE(platui::PressButton(top, IDC_PUSH));
    EXPECT_FALSE(platui::PressButton(top, 4711));
    ShowWindow(GetDlgItem(top, IDC_PUSH), SW_SHOW);
    EXPECT_TRUE(platui::PressButton(top, IDC_PUSH));
    EndDialog(top, 9);
  });
  EXPECT_EQ(DialogBoxParamW(mod_, MAKEINTRESOURCEW(IDD_CLASSIC), nullptr, RecordingDlgProc, 0), 9);
  EXPECT_EQ(g_trace.commands, std::vector<int>{IDC_PUSH});
  plattest::TakeDebugOutput();
}

// A page's answer goes through DWLP_MSGRESULT; the procedure's BOOL says whether it handled it.
INT_PTR CALLBACK ResultProc(HWND h, UINT m, WPARAM, LPARAM) {
  if (m == WM_USER + 7) {
    SetWindowLongPtrW(h, DWLP_MSGRESULT, 1234);
    return TRUE;
  }
  if (m == WM_USER + 8) return 99;  // handled, no result set: 0
  if (m == WM_CTLCOLORDLG) return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
  return FALSE;
}

TEST_F(DialogTest, DialogProcedureProtocol) {
  HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND page = CreateDialogParamW(mod_, MAKEINTRESOURCEW(IDD_PAGE), owner, ResultProc, 0);
  ASSERT_NE(page, nullptr) << plattest::TakeDebugOutput();
  EXPECT_EQ(GetParent(page), owner);
  EXPECT_TRUE(IsWindowVisible(page));
  EXPECT_NE(GetWindowLongW(page, GWL_EXSTYLE) & WS_EX_CONTROLPARENT, 0);
  EXPECT_EQ(SendMessageW(page, WM_USER + 7, 0, 0), 1234);
  EXPECT_EQ(SendMessageW(page, WM_USER + 8, 0, 0), 0);
  EXPECT_EQ(SendMessageW(page, WM_CTLCOLORDLG, 0, 0), reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetWindowLongPtrW(page, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(ResultProc));
  // The default id.
  EXPECT_EQ(SendMessageW(page, DM_GETDEFID, 0, 0), 0);
  SendMessageW(page, DM_SETDEFID, IDC_CHECK, 0);
  EXPECT_EQ(SendMessageW(page, DM_GETDEFID, 0, 0), MAKELRESULT(IDC_CHECK, DC_HASDEFID));
  DestroyWindow(page);
}

TEST_F(DialogTest, ItemHelpers) {
  HWND dlg = CreateDialogParamW(mod_, MAKEINTRESOURCEW(IDD_CLASSIC), nullptr, RecordingDlgProc, 0);
  ASSERT_NE(dlg, nullptr) << GetLastError() << plattest::TakeDebugOutput();
  struct Row {
    const char16_t *text;
    BOOL is_signed;
    UINT value;
    BOOL ok;
  } rows[] = {
      {u"123", FALSE, 123, TRUE},          {u"  42  ", FALSE, 42, TRUE},     {u"-5", TRUE, UINT(-5), TRUE},
      {u"-5", FALSE, 0, FALSE},            {u"4294967295", FALSE, 4294967295u, TRUE},
      {u"4294967296", FALSE, 0, FALSE},    {u"2147483648", TRUE, 0, FALSE},  {u"-2147483648", TRUE, 0x80000000u, TRUE},
      {u"12a", FALSE, 0, FALSE},           {u"", FALSE, 0, FALSE},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.text, r.text + std::char_traits<char16_t>::length(r.text)));
    ASSERT_TRUE(SetDlgItemTextW(dlg, IDC_EDIT, r.text));
    BOOL ok = 2;
    EXPECT_EQ(GetDlgItemInt(dlg, IDC_EDIT, &ok, r.is_signed), r.value);
    EXPECT_EQ(ok, r.ok);
  }
  SetDlgItemInt(dlg, IDC_EDIT, UINT(-17), TRUE);
  WCHAR buf[32];
  EXPECT_EQ(GetDlgItemTextW(dlg, IDC_EDIT, buf, 32), 3u);
  EXPECT_EQ(std::u16string(buf), u"-17");
  SetDlgItemInt(dlg, IDC_EDIT, UINT(-17), FALSE);
  GetDlgItemTextW(dlg, IDC_EDIT, buf, 32);
  EXPECT_EQ(std::u16string(buf), u"4294967279");
  EXPECT_EQ(GetDlgItemTextW(dlg, 4711, buf, 32), 0u);
  EXPECT_EQ(buf[0], 0);
  EXPECT_FALSE(CheckRadioButton(dlg, 5, 4, 0));
  EXPECT_TRUE(CheckRadioButton(dlg, IDC_PUSH, IDC_EDIT, 0));
  DestroyWindow(dlg);
}

// Keys on a shown modeless dialog, pumped through IsDialogMessageW as a program's loop does.
void pump_dialog(HWND dlg) { uitest::PumpDialog(dlg); }

struct Key {
  UINT vk;
  UINT mod;  // VK_SHIFT or VK_MENU held, or 0
};

void send_keys(const std::vector<Key> &keys) {
  for (const Key &k : keys) {
    if (k.mod) platui::KeyDown(k.mod);
    platui::PressKey(k.vk);
    if (k.mod) platui::KeyUp(k.mod);
  }
}

INT_PTR CALLBACK KeysProc(HWND, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_INITDIALOG) return TRUE;
  if (m == WM_COMMAND) {
    // Clicks and commands; the edit's focus and change notifications are not commands.
    if (HIWORD(wp) == BN_CLICKED) g_trace.commands.push_back(LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

TEST_F(DialogTest, KeyboardTable) {
  struct Row {
    const char *what;
    bool set_default_apply;
    std::vector<Key> keys;
    int focus;                  // the focused control's id afterwards
    std::vector<int> commands;  // WM_COMMAND ids delivered
  } rows[] = {
      {"first tab stop at start", false, {}, IDC_NAME, {}},
      {"Tab", false, {{VK_TAB, 0}}, IDC_RADIO1, {}},
      {"Tab Tab", false, {{VK_TAB, 0}, {VK_TAB, 0}}, IDC_CHECK, {}},
      {"Shift+Tab wraps", false, {{VK_TAB, VK_SHIFT}}, IDC_APPLY, {}},
      {"Tab round", false, {{VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, 0}}, IDC_NAME, {}},
      {"Down in the group", false, {{VK_TAB, 0}, {VK_DOWN, 0}}, IDC_RADIO2, {IDC_RADIO2}},
      {"Up wraps in the group", false, {{VK_TAB, 0}, {VK_UP, 0}}, IDC_RADIO3, {IDC_RADIO3}},
      {"arrows stay in an edit", false, {{VK_DOWN, 0}}, IDC_NAME, {}},
      {"Enter to the default button", false, {{VK_RETURN, 0}}, IDC_NAME, {IDOK}},
      {"Enter to DM_SETDEFID's button", true, {{VK_RETURN, 0}}, IDC_NAME, {IDC_APPLY}},
      {"Enter on a push button presses it", false, {{VK_TAB, VK_SHIFT}, {VK_RETURN, 0}}, IDC_APPLY, {IDC_APPLY}},
      {"Esc", false, {{VK_ESCAPE, 0}}, IDC_NAME, {IDCANCEL}},
      {"Alt+label moves past it", false, {{VK_TAB, 0}, {VK_TAB, 0}, {'N', VK_MENU}}, IDC_NAME, {}},
      {"Alt+button presses", false, {{'A', VK_MENU}}, IDC_NAME, {IDC_APPLY}},
      {"Alt+check focuses and clicks", false, {{'C', VK_MENU}}, IDC_CHECK, {IDC_CHECK}},
      {"a letter in an edit is text", false, {{'A', 0}}, IDC_NAME, {}},
  };
  // The same keys on stand-in controls and on the standard controls.
  for (int tid : {IDD_KEYS, IDD_KEYS_REAL})
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    SCOPED_TRACE(tid);
    g_trace = Trace();
    HWND dlg = CreateDialogParamW(mod_, MAKEINTRESOURCEW(tid), nullptr, KeysProc, 0);
    ASSERT_NE(dlg, nullptr) << plattest::TakeDebugOutput();
    ShowWindow(dlg, SW_SHOW);
    pump_dialog(dlg);
    if (r.set_default_apply) SendMessageW(dlg, DM_SETDEFID, IDC_APPLY, 0);
    send_keys(r.keys);
    pump_dialog(dlg);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), r.focus);
    EXPECT_EQ(g_trace.commands, r.commands);
    DestroyWindow(dlg);
  }
}

TEST_F(DialogTest, PageControlsJoinTheDialogsTabOrder) {
  HWND dlg = CreateDialogParamW(mod_, MAKEINTRESOURCEW(IDD_NESTED), nullptr, KeysProc, 0);
  ASSERT_NE(dlg, nullptr);
  HWND page = CreateDialogParamW(mod_, MAKEINTRESOURCEW(IDD_PAGE), dlg, KeysProc, 0);
  ASSERT_NE(page, nullptr);
  HWND ok = GetDlgItem(dlg, IDOK);
  HWND edit = GetDlgItem(page, IDC_NAME);
  HWND check = GetDlgItem(page, IDC_CHECK);
  // The page was made after the button, so it follows it.
  EXPECT_EQ(GetNextDlgTabItem(dlg, ok, FALSE), edit);
  EXPECT_EQ(GetNextDlgTabItem(dlg, edit, FALSE), check);
  EXPECT_EQ(GetNextDlgTabItem(dlg, check, FALSE), ok);
  EXPECT_EQ(GetNextDlgTabItem(page, check, FALSE), ok);  // a page answers for its dialog
  EXPECT_EQ(GetNextDlgTabItem(dlg, ok, TRUE), check);
  ShowWindow(dlg, SW_SHOW);
  SetFocus(check);
  platui::PressKey(VK_TAB);
  pump_dialog(dlg);
  EXPECT_EQ(GetFocus(), ok);
  DestroyWindow(dlg);
}

}  // namespace
