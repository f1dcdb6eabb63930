// Buttons and statics: check and radio state changed before BN_CLICKED, automatic radio
// groups, BM_CLICK on a hidden button, disabled buttons, owner-drawn states, statics' colours,
// mouse transparency and icons.
#include "ui_controls_fixture.h"

using namespace uitest;

namespace {

class Buttons : public ControlTest {};

TEST_F(Buttons, MessageTable) {
  struct Row {
    DWORD style;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    LRESULT answer;
    UINT check_after;
  } rows[] = {
      {BS_CHECKBOX, BM_SETCHECK, BST_CHECKED, 0, 0, BST_CHECKED},
      {BS_CHECKBOX, BM_SETCHECK, BST_INDETERMINATE, 0, 0, BST_CHECKED},  // two states only
      {BS_3STATE, BM_SETCHECK, BST_INDETERMINATE, 0, 0, BST_INDETERMINATE},
      {BS_AUTO3STATE, BM_SETCHECK, BST_INDETERMINATE, 0, 0, BST_INDETERMINATE},
      {BS_PUSHBUTTON, BM_SETCHECK, BST_CHECKED, 0, 0, BST_UNCHECKED},  // a push button has no check
      {BS_RADIOBUTTON, BM_SETCHECK, BST_CHECKED, 0, 0, BST_CHECKED},
      {BS_AUTOCHECKBOX, BM_GETCHECK, 0, 0, BST_UNCHECKED, BST_UNCHECKED},
      {BS_PUSHBUTTON, WM_GETDLGCODE, 0, 0, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON, BST_UNCHECKED},
      {BS_DEFPUSHBUTTON, WM_GETDLGCODE, 0, 0, DLGC_BUTTON | DLGC_DEFPUSHBUTTON, BST_UNCHECKED},
      {BS_AUTORADIOBUTTON, WM_GETDLGCODE, 0, 0, DLGC_BUTTON | DLGC_RADIOBUTTON, BST_UNCHECKED},
      {BS_GROUPBOX, WM_GETDLGCODE, 0, 0, DLGC_STATIC, BST_UNCHECKED},
      {BS_AUTOCHECKBOX, WM_GETDLGCODE, 0, 0, DLGC_BUTTON, BST_UNCHECKED},
  };
  for (auto &r : rows) {
    HWND b = Make(u"button", r.style, 10, 5, 5, 100, 20, u"B");
    recorder().clear();
    EXPECT_EQ(SendMessageW(b, r.msg, r.wp, r.lp), r.answer) << "style " << r.style << " msg " << r.msg;
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), static_cast<LRESULT>(r.check_after)) << "style " << r.style;
    EXPECT_TRUE(Codes().empty()) << "messages notify nothing";
    DestroyWindow(b);
  }
}

TEST_F(Buttons, StateBitsAndStyleChange) {
  HWND b = Make(u"button", BS_PUSHBUTTON, 10, 5, 5, 100, 20, u"Push");
  EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0), 0);
  SendMessageW(b, BM_SETSTATE, TRUE, 0);
  EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0), BST_PUSHED);
  SendMessageW(b, BM_SETSTATE, FALSE, 0);
  SetFocus(b);
  EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0), BST_FOCUS);
  SendMessageW(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  EXPECT_EQ(GetWindowLongW(b, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  char16_t cls[32] = {};
  GetClassNameW(b, reinterpret_cast<LPWSTR>(cls), 32);
  EXPECT_EQ(std::u16string(cls), u"button");
}

TEST_F(Buttons, AutomaticCheckBoxHasItsNewStateInsideBnClicked) {
  HWND b = Make(u"button", BS_AUTOCHECKBOX, 11, 5, 5, 120, 20, u"Tick");
  std::vector<LRESULT> seen;
  recorder().answer = [&](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT *) {
    if (m == WM_COMMAND && HIWORD(wp) == BN_CLICKED)
      seen.push_back(SendMessageW(reinterpret_cast<HWND>(lp), BM_GETCHECK, 0, 0));
    return false;
  };
  ClickCentre(b);
  ClickCentre(b);
  EXPECT_EQ(seen, (std::vector<LRESULT>{BST_CHECKED, BST_UNCHECKED}));
  // Space clicks too.
  SetFocus(b);
  platui::PressKey(VK_SPACE);
  platui::PumpUntilIdle();
  EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
  // A three-state box cycles through its three states.
  HWND t = Make(u"button", BS_AUTO3STATE, 12, 5, 30, 120, 20, u"Three");
  std::vector<LRESULT> states;
  for (int i = 0; i < 3; ++i) {
    ClickCentre(t);
    states.push_back(SendMessageW(t, BM_GETCHECK, 0, 0));
  }
  EXPECT_EQ(states, (std::vector<LRESULT>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}));
}

TEST_F(Buttons, AutomaticRadioGroupsEndAtTheNextGroup) {
  HWND r1 = Make(u"button", BS_AUTORADIOBUTTON | WS_GROUP, 21, 5, 5, 100, 18, u"One");
  HWND r2 = Make(u"button", BS_AUTORADIOBUTTON, 22, 5, 25, 100, 18, u"Two");
  HWND r3 = Make(u"button", BS_AUTORADIOBUTTON, 23, 5, 45, 100, 18, u"Three");
  HWND g2 = Make(u"button", BS_AUTORADIOBUTTON | WS_GROUP, 24, 5, 65, 100, 18, u"Other group");
  SendMessageW(r1, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(g2, BM_SETCHECK, BST_CHECKED, 0);
  ClickCentre(r3);
  EXPECT_EQ(SendMessageW(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(r2, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(r3, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(g2, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(Codes(23), (std::vector<WORD>{BN_CLICKED}));
}

TEST_F(Buttons, ClickMessageReachesAHiddenButtonButNotADisabledOne) {
  HWND hidden = Make(u"button", BS_PUSHBUTTON, 31, 5, 5, 80, 20, u"Hidden");
  ShowWindow(hidden, SW_HIDE);
  SendMessageW(hidden, BM_CLICK, 0, 0);
  EXPECT_EQ(Codes(31), (std::vector<WORD>{BN_CLICKED}));
  HWND off = Make(u"button", BS_PUSHBUTTON, 32, 5, 30, 80, 20, u"Off");
  EnableWindow(off, FALSE);
  recorder().clear();
  ClickCentre(off);
  SendMessageW(off, BM_CLICK, 0, 0);
  EXPECT_TRUE(Codes(32).empty());
  // A press that leaves the button before the release is no click.
  HWND on = Make(u"button", BS_PUSHBUTTON, 33, 5, 60, 80, 20, u"On");
  platui::MouseDown(on, 10, 10);
  platui::MouseMove(parent_, 300, 250);
  platui::MouseUp(parent_, 300, 250);
  platui::PumpUntilIdle();
  EXPECT_TRUE(Codes(33).empty());
}

TEST_F(Buttons, OwnerDrawnButtonGetsSelectedWhilePressedAndFocus) {
  HWND b = Make(u"button", BS_OWNERDRAW, 41, 5, 5, 80, 24, u"Owner");
  platui::PumpUntilIdle();
  std::vector<DRAWITEMSTRUCT> draws;
  recorder().answer = [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT *res) {
    if (m != WM_DRAWITEM) return false;
    draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT *>(lp));
    *res = TRUE;
    return true;
  };
  platui::MouseDown(b, 10, 10);
  platui::PumpUntilIdle();
  bool selected_focus = false;
  for (auto &d : draws) {
    EXPECT_EQ(d.CtlType, static_cast<UINT>(ODT_BUTTON));
    EXPECT_EQ(d.CtlID, 41u);
    EXPECT_EQ(d.hwndItem, b);
    if ((d.itemState & ODS_SELECTED) && (d.itemState & ODS_FOCUS) && d.itemAction == ODA_SELECT) selected_focus = true;
  }
  EXPECT_TRUE(selected_focus);
  draws.clear();
  platui::MouseUp(b, 10, 10);
  platui::PumpUntilIdle();
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.back().itemState & ODS_SELECTED, 0u);
  EXPECT_NE(draws.back().itemState & ODS_FOCUS, 0u);
  EXPECT_EQ(Codes(41), (std::vector<WORD>{BN_CLICKED}));
}

class Statics : public ControlTest {};

TEST_F(Statics, ParentBrushColoursTheBackground) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  recorder().answer = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT *res) {
    if (m != WM_CTLCOLORSTATIC) return false;
    SetBkColor(reinterpret_cast<HDC>(wp), RGB(255, 0, 0));
    *res = reinterpret_cast<LRESULT>(red);
    return true;
  };
  HWND s = Make(u"static", SS_LEFT, 51, 20, 20, 100, 30, u"x");
  platui::Picture p = platui::CaptureWindow(parent_, false);
  EXPECT_EQ(p.at(20 + 90, 20 + 25), 0xFF0000u);
  EXPECT_NE(p.at(5, 5), 0xFF0000u) << "the parent around the static keeps its own colour";
  SetWindowTextW(s, u"changed");
  EXPECT_EQ(Text(s), u"changed");
  DestroyWindow(s);
  DeleteObject(red);
}

TEST_F(Statics, TransparentToTheMouseUnlessNotify) {
  HWND plain = Make(u"static", SS_LEFT, 52, 10, 10, 60, 20, u"plain");
  HWND notif = Make(u"static", SS_LEFT | SS_NOTIFY, 53, 10, 40, 60, 20, u"notify");
  POINT p{15, 15};
  ClientToScreen(parent_, &p);
  EXPECT_EQ(WindowFromPoint(p), parent_);
  POINT q{15, 45};
  ClientToScreen(parent_, &q);
  EXPECT_EQ(WindowFromPoint(q), notif);
  ClickCentre(notif);
  EXPECT_EQ(Codes(53), (std::vector<WORD>{STN_CLICKED}));
  EXPECT_EQ(SendMessageW(plain, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(Statics, ImagesAreKeptNotOwned) {
  HWND icon = Make(u"static", SS_ICON, 54, 10, 10, 32, 32);
  HICON i = LoadIconW(nullptr, IDI_WARNING);
  EXPECT_EQ(SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(i), 0), 0);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0)), i);
  HWND bmp = Make(u"static", SS_BITMAP, 55, 50, 10, 8, 8);
  HBITMAP b = CreateBitmap(8, 8, 1, 32, nullptr);
  EXPECT_EQ(SendMessageW(bmp, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(b)), 0);
  EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageW(bmp, STM_GETIMAGE, IMAGE_BITMAP, 0)), b);
  DestroyWindow(bmp);
  BITMAP info{};
  EXPECT_NE(GetObjectW(b, sizeof info, &info), 0) << "the bitmap outlives the control";
  DeleteObject(b);
}

}  // namespace
