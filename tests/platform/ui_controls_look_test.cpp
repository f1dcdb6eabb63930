// The controls' look and the headless helpers: a gallery of every control enabled, disabled
// and focused against a golden picture (placeholder text), and the helpers that type, choose
// and scroll through real input.
#include "ui_controls_fixture.h"

using namespace uitest;

namespace {

std::string golden(const char *name) { return std::string(VARKO_TEST_SRC_DIR) + "/golden/" + name; }
std::string out_dir() { return std::string(VARKO_TEST_BIN_DIR) + "/ui_controls_out"; }

class Look : public ControlTest {
 protected:
  // One column of controls at x; returns them in creation order.
  std::vector<HWND> Column(int x, int base_id) {
    std::vector<HWND> v;
    int y = 5, id = base_id;
    auto add = [&](const char16_t *cls, DWORD style, int h, const char16_t *text) {
      v.push_back(Make(cls, style, id++, x, y, 120, h, text));
      y += h + 4;
    };
    add(u"button", BS_PUSHBUTTON, 22, u"Push");
    add(u"button", BS_DEFPUSHBUTTON, 22, u"Default");
    add(u"button", BS_AUTOCHECKBOX, 18, u"Check");
    add(u"button", BS_AUTORADIOBUTTON | WS_GROUP, 18, u"Radio");
    add(u"static", SS_LEFT, 16, u"Label");
    add(u"static", SS_ETCHEDHORZ, 2, u"");
    add(u"edit", WS_BORDER | ES_AUTOHSCROLL, 22, u"Text");
    add(u"listbox", WS_BORDER | LBS_NOINTEGRALHEIGHT, 44, u"");
    add(u"combobox", CBS_DROPDOWNLIST, 80, u"");
    add(u"scrollbar", SBS_HORZ, 16, u"");
    add(u"button", BS_GROUPBOX, 30, u"Group");
    for (const char16_t *t : {u"One", u"Two"}) {
      SendMessageW(v[7], LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
      SendMessageW(v[8], CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    }
    SendMessageW(v[2], BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(v[3], BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(v[7], LB_SETCURSEL, 1, 0);
    SendMessageW(v[8], CB_SETCURSEL, 0, 0);
    SetScrollRange(v[9], SB_CTL, 0, 10, TRUE);
    SetScrollPos(v[9], SB_CTL, 4, TRUE);
    return v;
  }
};

TEST_F(Look, EveryControlEnabledDisabledAndFocused) {
  SetWindowPos(parent_, nullptr, 0, 0, 420, 400, SWP_NOMOVE | SWP_NOZORDER);
  std::vector<HWND> enabled = Column(5, 100);
  std::vector<HWND> disabled = Column(135, 200);
  for (HWND h : disabled) EnableWindow(h, FALSE);
  std::vector<HWND> focused = Column(265, 300);
  // Each control of the third column is captured with the focus on it, into one picture.
  platui::Picture whole = platui::CaptureWindow(parent_, false);
  for (HWND h : focused) {
    SetFocus(h);
    platui::Picture p = platui::CaptureWindow(parent_, false);
    RECT r;
    GetWindowRect(h, &r);
    POINT tl{r.left, r.top}, br{r.right, r.bottom};
    ScreenToClient(parent_, &tl);
    ScreenToClient(parent_, &br);
    for (int y = std::max<LONG>(0, tl.y); y < std::min<LONG>(br.y, p.height); ++y)
      for (int x = std::max<LONG>(0, tl.x); x < std::min<LONG>(br.x, p.width); ++x)
        whole.pixels[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)] = p.at(x, y);
  }
  EXPECT_TRUE(plattest::ComparePng(whole, golden("controls_gallery.png"), out_dir()));
}

TEST_F(Look, HelpersTypeChooseAndScroll) {
  HWND e = Make(u"edit", WS_BORDER | ES_AUTOHSCROLL, 10, 5, 5, 150, 22, u"old");
  EXPECT_TRUE(platui::TypeInto(e, u"new text"));
  EXPECT_EQ(Text(e), u"new text");
  HWND l = Make(u"listbox", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 11, 5, 35, 150, 60);
  for (int i = 0; i < 20; ++i) SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"row"));
  recorder().clear();
  EXPECT_TRUE(platui::ChooseListItem(l, 15));
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 15);
  std::vector<WORD> codes = Codes(11);
  EXPECT_NE(std::find(codes.begin(), codes.end(), static_cast<WORD>(LBN_SELCHANGE)), codes.end());
  HWND c = Make(u"combobox", CBS_DROPDOWNLIST, 12, 5, 100, 150, 100);
  for (auto t : {u"a", u"b", u"c"}) SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  recorder().clear();
  EXPECT_TRUE(platui::ChooseComboItem(c, 2));
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 2);
  codes = Codes(12);
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(std::vector<WORD>(codes.end() - 3, codes.end()),
            (std::vector<WORD>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  HWND sb = Make(u"scrollbar", SBS_VERT, 13, 200, 5, 16, 100);
  recorder().clear();
  EXPECT_TRUE(platui::ScrollBy(sb, SB_PAGEDOWN));
  ASSERT_FALSE(Of(WM_VSCROLL).empty());
  EXPECT_EQ(LOWORD(Of(WM_VSCROLL)[0].wp), SB_PAGEDOWN);
  // Hidden or disabled controls are refused.
  EnableWindow(e, FALSE);
  EXPECT_FALSE(platui::TypeInto(e, u"x"));
  ShowWindow(l, SW_HIDE);
  EXPECT_FALSE(platui::ChooseListItem(l, 0));
}

}  // namespace
