// List boxes and combo boxes: the item messages, selection and its notifications, layouts of
// one and more columns, owner-drawn items clipped to their rectangles, redraw control, a
// subclass in front of the list, storage failures, and the combo box's dropped list.
#include "ui_controls_fixture.h"

#include <platform_test.h>

using namespace uitest;

namespace {

// Exercises list boxes, combo boxes and scroll bars by message and by injected input, and checks
// answers, notifications and drawing. Controls are made in parent_ through Make; Codes reads from
// the recorder the notification codes of the control with a given id, and Of the recorded messages
// of one kind. Selecting by message is expected to notify nobody, while clicks and keys do so once
// PumpUntilIdle has dispatched them, so the recorder is often cleared between setup and input. S
// hands text over as a bare pointer in an lParam, so the text has to live through the call, as
// literals do.
LPARAM S(const char16_t *t) { return reinterpret_cast<LPARAM>(t); }

class Lists : public ControlTest {
 protected:
  // Id 200 is what the tests pass to Codes to read this list's notifications.
  HWND List(DWORD style = LBS_NOTIFY, int id = 200, int w = 150, int h = 100) {
    return Make(u"listbox", WS_BORDER | style, id, 10, 10, w, h);
  }
  // LB_GETTEXT takes no buffer size, so an item has to fit in 128 units including its terminator.
  static std::u16string ItemText(HWND l, int i) {
    char16_t buf[128] = {};
    SendMessageW(l, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
    return buf;
  }
};

TEST_F(Lists, MessageTable) {
  HWND l = List();
  // The rows run in order on one list, and each builds on the ones before. After the four
  // insertions it holds alpha, beta, gamma, delta, so GA finds 2 by its prefix without regard to
  // case, while the exact search for bet fails.
  struct Row {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    // For LB_DELETESTRING this is the number of items left: 3 after the first deletion.
    LRESULT answer;
    int count_after;
    // -1 is LB_ERR: nothing selected. An index out of range in LB_SETCURSEL clears the selection,
    // as index 7 shows by taking it from 2 to -1. Deleting item 0 moves the selected item from 3
    // to 2.
    int cursel_after;
  } rows[] = {
      {LB_ADDSTRING, 0, S(u"beta"), 0, 1, -1},
      {LB_ADDSTRING, 0, S(u"gamma"), 1, 2, -1},
      {LB_INSERTSTRING, 0, S(u"alpha"), 0, 3, -1},
      {LB_INSERTSTRING, static_cast<WPARAM>(-1), S(u"delta"), 3, 4, -1},
      {LB_INSERTSTRING, 9, S(u"far"), LB_ERR, 4, -1},
      {LB_GETTEXTLEN, 2, 0, 5, 4, -1},
      {LB_GETTEXT, 4, 0, LB_ERR, 4, -1},  // past the end
      {LB_FINDSTRING, static_cast<WPARAM>(-1), S(u"GA"), 2, 4, -1},
      {LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), S(u"BETA"), 1, 4, -1},
      {LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), S(u"bet"), LB_ERR, 4, -1},
      {LB_SETCURSEL, 2, 0, 2, 4, 2},
      {LB_SETCURSEL, 7, 0, LB_ERR, 4, -1},
      {LB_SELECTSTRING, static_cast<WPARAM>(-1), S(u"del"), 3, 4, 3},
      {LB_SETITEMDATA, 1, 0x1234, LB_OKAY, 4, 3},
      {LB_GETITEMDATA, 1, 0, 0x1234, 4, 3},
      {LB_GETITEMDATA, 8, 0, LB_ERR, 4, 3},
      {LB_DELETESTRING, 0, 0, 3, 3, 2},
      {LB_DELETESTRING, 5, 0, LB_ERR, 3, 2},
      {LB_GETSEL, 2, 0, 1, 3, 2},
      {LB_SETSEL, TRUE, 0, LB_ERR, 3, 2},  // single selection
      {LB_GETSELCOUNT, 0, 0, LB_ERR, 3, 2},
      {LB_RESETCONTENT, 0, 0, LB_OKAY, 0, -1},
      {WM_GETDLGCODE, 0, 0, DLGC_WANTARROWS | DLGC_WANTCHARS, 0, -1},
  };
  recorder().clear();
  for (auto &r : rows) {
    EXPECT_EQ(SendMessageW(l, r.msg, r.wp, r.lp), r.answer) << "msg " << std::hex << r.msg;
    EXPECT_EQ(SendMessageW(l, LB_GETCOUNT, 0, 0), r.count_after) << "msg " << std::hex << r.msg;
    EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), r.cursel_after) << "msg " << std::hex << r.msg;
  }
  EXPECT_TRUE(Codes(200).empty()) << "messages never notify";
}

TEST_F(Lists, MultipleSelectionMessages) {
  HWND l = List(LBS_NOTIFY | LBS_MULTIPLESEL);
  for (auto t : {u"a", u"b", u"c", u"d"}) SendMessageW(l, LB_ADDSTRING, 0, S(t));
  // LB_SETSEL takes the state in wParam and the index in lParam; index -1 means all items.
  EXPECT_EQ(SendMessageW(l, LB_SETSEL, TRUE, -1), LB_OKAY);
  EXPECT_EQ(SendMessageW(l, LB_GETSELCOUNT, 0, 0), 4);
  SendMessageW(l, LB_SETSEL, FALSE, 1);
  INT items[8] = {};
  // The 8 is the room in the array; the answer is how many indices were written, in rising order:
  // 0, 2 and 3 after item 1 was dropped.
  EXPECT_EQ(SendMessageW(l, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(items)), 3);
  EXPECT_EQ(items[0], 0);
  EXPECT_EQ(items[1], 2);
  EXPECT_EQ(items[2], 3);
  EXPECT_EQ(SendMessageW(l, LB_SETCURSEL, 1, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(l, LB_SETCARETINDEX, 2, FALSE), LB_OKAY);
  EXPECT_EQ(SendMessageW(l, LB_GETCARETINDEX, 0, 0), 2);
  // A click toggles one item and notifies.
  recorder().clear();
  RECT r1;
  // The rectangle places the click on item 1, the one left unselected above, so the toggle turns
  // it on.
  SendMessageW(l, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r1));
  platui::Click(l, r1.left + 5, r1.top + 2);
  platui::PumpUntilIdle();
  EXPECT_EQ(SendMessageW(l, LB_GETSEL, 1, 0), 1);
  EXPECT_EQ(Codes(200), (std::vector<WORD>{LBN_SETFOCUS, LBN_SELCHANGE}));
}

TEST_F(Lists, SelChangeComesForAClickAndKeysButNeverForSetCurSel) {
  HWND l = List();
  for (auto t : {u"one", u"two", u"three"}) SendMessageW(l, LB_ADDSTRING, 0, S(t));
  SendMessageW(l, LB_SETCURSEL, 0, 0);
  EXPECT_TRUE(Codes(200).empty());
  int ih = static_cast<int>(SendMessageW(l, LB_GETITEMHEIGHT, 0, 0));
  platui::Click(l, 5, ih * 2 + 1);
  platui::PumpUntilIdle();
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Codes(200), (std::vector<WORD>{LBN_SETFOCUS, LBN_SELCHANGE}));
  recorder().clear();
  platui::PressKey(VK_UP);
  platui::PumpUntilIdle();
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Codes(200), (std::vector<WORD>{LBN_SELCHANGE}));
  recorder().clear();
  // The selection stands at item 1, so the first press moves it to item 0 and notifies; the second
  // press adds LBN_DBLCLK. The focus is already here and gives no code.
  platui::DoubleClick(l, 5, 1);
  platui::PumpUntilIdle();
  EXPECT_EQ(Codes(200), (std::vector<WORD>{LBN_SELCHANGE, LBN_DBLCLK}));
  // Without LBS_NOTIFY the user's selections are silent.
  HWND quiet = Make(u"listbox", 0, 201, 200, 10, 100, 80);
  SendMessageW(quiet, LB_ADDSTRING, 0, S(u"x"));
  recorder().clear();
  platui::Click(quiet, 5, 1);
  platui::PumpUntilIdle();
  EXPECT_EQ(SendMessageW(quiet, LB_GETCURSEL, 0, 0), 0);
  // Here the focus is reported even without LBS_NOTIFY; the selection change is not.
  EXPECT_EQ(Codes(201), (std::vector<WORD>{LBN_SETFOCUS}));
}

TEST_F(Lists, ItemRectanglesFollowHeightAndColumns) {
  HWND l = List(LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 200, 150, 100);
  for (int i = 0; i < 12; ++i) SendMessageW(l, LB_ADDSTRING, 0, S(u"item"));
  EXPECT_EQ(SendMessageW(l, LB_SETITEMHEIGHT, 0, 20), LB_OKAY);
  EXPECT_EQ(SendMessageW(l, LB_GETITEMHEIGHT, 0, 0), 20);
  RECT r;
  SendMessageW(l, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.top, 60);
  EXPECT_EQ(r.bottom, 80);
  // y 65 falls in item 3, since 65 / 20 is 3. The high word of the answer is 0 when the point lies
  // in the client area.
  EXPECT_EQ(SendMessageW(l, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 65)), MAKELONG(3, 0));
  EXPECT_EQ(SendMessageW(l, LB_GETITEMRECT, 12, reinterpret_cast<LPARAM>(&r)), LB_ERR);
  // Columns fill top to bottom, and SB_PAGERIGHT moves by one column.
  HWND m = Make(u"listbox", LBS_MULTICOLUMN | LBS_NOINTEGRALHEIGHT | WS_HSCROLL, 202, 10, 150, 200, 80);
  SendMessageW(m, LB_SETITEMHEIGHT, 0, 20);
  SendMessageW(m, LB_SETCOLUMNWIDTH, 50, 0);
  for (int i = 0; i < 40; ++i) SendMessageW(m, LB_ADDSTRING, 0, S(u"c"));
  RECT c;
  GetClientRect(m, &c);
  // Only whole rows are used, so a column holds client height / 20 items, at most 4 for a list 80
  // high. Forty items then fill at least ten columns of 50, far more than the 200 visible, which
  // leaves room to scroll.
  int rows = c.bottom / 20;
  // Item rows + 1 is the second of the second column, hence left 50 and top 20.
  SendMessageW(m, LB_GETITEMRECT, static_cast<WPARAM>(rows + 1), reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(SendMessageW(m, LB_GETTOPINDEX, 0, 0), 0);
  SendMessageW(m, WM_HSCROLL, SB_PAGERIGHT, 0);
  EXPECT_EQ(SendMessageW(m, LB_GETTOPINDEX, 0, 0), rows);
  SendMessageW(m, WM_HSCROLL, SB_PAGELEFT, 0);
  EXPECT_EQ(SendMessageW(m, LB_GETTOPINDEX, 0, 0), 0);
  // Tab stops in dialog units.
  HWND t = Make(u"listbox", LBS_USETABSTOPS, 203, 220, 10, 150, 60);
  INT stops[2] = {100, 200};
  EXPECT_EQ(SendMessageW(t, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)), TRUE);
  SendMessageW(t, LB_SETHORIZONTALEXTENT, 400, 0);
  EXPECT_EQ(SendMessageW(t, LB_GETHORIZONTALEXTENT, 0, 0), 400);
}

TEST_F(Lists, OwnerDrawnFixedItemsAreMeasuredOnceAndDrawnClipped) {
  int measured = 0;
  std::vector<DRAWITEMSTRUCT> draws;
  // Plays the owner: the list sends measuring and drawing to its parent. Returning true with TRUE
  // in res marks the message as handled.
  recorder().answer = [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT *res) {
    if (m == WM_MEASUREITEM) {
      ++measured;
      reinterpret_cast<MEASUREITEMSTRUCT *>(lp)->itemHeight = 18;
      *res = TRUE;
      return true;
    }
    if (m == WM_DRAWITEM) {
      auto *d = reinterpret_cast<DRAWITEMSTRUCT *>(lp);
      // A copy, since the structure belongs to the sender; its hDC is not to be used after the
      // message.
      draws.push_back(*d);
      // Paints far beyond its item: the DC is clipped to the item rectangle.
      HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
      RECT big{-100, -100, 1000, 1000};
      FillRect(d->hDC, &big, b);
      DeleteObject(b);
      *res = TRUE;
      return true;
    }
    return false;
  };
  HWND l = Make(u"listbox", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, 204, 20, 20, 120, 90);
  // A fixed height is asked for once, when the list is created, so answer has to be set before
  // Make.
  EXPECT_EQ(measured, 1);
  EXPECT_EQ(SendMessageW(l, LB_GETITEMHEIGHT, 0, 0), 18);
  SendMessageW(l, LB_ADDSTRING, 0, S(u"first"));
  SendMessageW(l, LB_ADDSTRING, 0, S(u"second"));
  draws.clear();
  platui::Picture p = platui::CaptureWindow(parent_, false);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].itemID, 0u);
  EXPECT_EQ(draws[1].itemID, 1u);
  EXPECT_EQ(draws[0].itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
  EXPECT_EQ(draws[1].rcItem.top, 18);
  EXPECT_EQ(std::u16string(u"second"), ItemText(l, 1));
  EXPECT_EQ(measured, 1);
  // The list starts at (20, 20) in the parent and its two items end at 20 + 36 = 56, so y 25 is
  // inside the first and y 60 below both.
  POINT in{25, 25}, below{25, 20 + 40};
  // Picture values have blue in the low byte, unlike COLORREF, where RGB(0, 0, 255) is 0xFF0000.
  EXPECT_EQ(p.at(in.x, in.y), 0x0000FFu);
  EXPECT_NE(p.at(below.x, below.y), 0x0000FFu) << "below the two items nothing was painted blue";
  EXPECT_NE(p.at(10, 10), 0x0000FFu);
  // A selection draws the items concerned with ODA_SELECT.
  draws.clear();
  SendMessageW(l, LB_SETCURSEL, 1, 0);
  // The change of selection draws at once, without a pump or a capture.
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.back().itemAction, static_cast<UINT>(ODA_SELECT));
  EXPECT_NE(draws.back().itemState & ODS_SELECTED, 0u);
  // An empty list with the focus draws item -1.
  SendMessageW(l, LB_RESETCONTENT, 0, 0);
  draws.clear();
  SetFocus(l);
  platui::CaptureWindow(parent_, false);
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.front().itemID, static_cast<UINT>(-1));
}

TEST_F(Lists, DeleteStringTellsTheOwnerOfOwnerDrawnItems) {
  HWND l = Make(u"listbox", LBS_OWNERDRAWFIXED, 205, 20, 20, 120, 90);
  // Without LBS_HASSTRINGS the list keeps the lParam itself as item data rather than text, so
  // LB_GETITEMDATA returns 0x66 for item 1.
  SendMessageW(l, LB_ADDSTRING, 0, 0x55);
  SendMessageW(l, LB_ADDSTRING, 0, 0x66);
  std::vector<DELETEITEMSTRUCT> deleted;
  recorder().answer = [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT *) {
    if (m == WM_DELETEITEM) deleted.push_back(*reinterpret_cast<DELETEITEMSTRUCT *>(lp));
    return false;
  };
  EXPECT_EQ(SendMessageW(l, LB_GETITEMDATA, 1, 0), 0x66);
  SendMessageW(l, LB_DELETESTRING, 1, 0);
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].itemData, 0x66u);
  EXPECT_EQ(deleted[0].CtlType, static_cast<UINT>(ODT_LISTBOX));
  DestroyWindow(l);
  ASSERT_EQ(deleted.size(), 2u) << "the rest go with the list";
  EXPECT_EQ(deleted[1].itemData, 0x55u);
}

TEST_F(Lists, SetRedrawFalseSuppressesPaintingUntilTrue) {
  HWND l = List();
  platui::PumpUntilIdle();
  // The window procedure is a lambda without captures, since only such a lambda converts to a
  // function pointer; its state therefore has to be static.
  static int paints;
  static WNDPROC old;
  paints = 0;
  old = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      l, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_PAINT) ++paints;
        return CallWindowProcW(old, h, m, wp, lp);
      })));
  SendMessageW(l, WM_SETREDRAW, FALSE, 0);
  for (int i = 0; i < 5; ++i) {
    SendMessageW(l, LB_ADDSTRING, 0, S(u"x"));
    platui::PumpUntilIdle();
  }
  EXPECT_EQ(paints, 0);
  SendMessageW(l, WM_SETREDRAW, TRUE, 0);
  platui::PumpUntilIdle();
  // Turning redraw on again leaves one invalid region for all five additions, so one WM_PAINT
  // follows.
  EXPECT_EQ(paints, 1);
}

// The list's own procedure, saved when Overlay is put in front of it; Overlay needs it set before
// the first message arrives.
WNDPROC g_list_proc = nullptr;
// Swaps only the text of LB_INSERTSTRING. The index in wParam and the answer pass through
// unchanged, and so do the other messages.
LRESULT CALLBACK Overlay(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == LB_INSERTSTRING) return CallWindowProcW(g_list_proc, h, m, wp, S(u"intercepted"));
  return CallWindowProcW(g_list_proc, h, m, wp, lp);
}

TEST_F(Lists, SubclassInterceptsInsertString) {
  HWND l = List();
  g_list_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(l, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Overlay)));
  SendMessageW(l, LB_INSERTSTRING, 0, S(u"given"));
  EXPECT_EQ(ItemText(l, 0), u"intercepted");
}

TEST_F(Lists, StorageFailureAnswersErrSpaceAndKeepsTheItems) {
  HWND l = List();
  SendMessageW(l, LB_ADDSTRING, 0, S(u"kept"));
  recorder().clear();
  // Forces the named storage step to fail; ClearFailures ends this before the list is queried.
  plattest::FailCall("ListBoxStorage");
  EXPECT_EQ(SendMessageW(l, LB_ADDSTRING, 0, S(u"lost")), LB_ERRSPACE);
  plattest::ClearFailures();
  EXPECT_EQ(SendMessageW(l, LB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(ItemText(l, 0), u"kept");
  EXPECT_TRUE(Codes().empty());
  HWND cb = Make(u"combobox", CBS_DROPDOWNLIST, 300, 200, 10, 120, 100);
  plattest::FailCall("ListBoxStorage");
  EXPECT_EQ(SendMessageW(cb, CB_ADDSTRING, 0, S(u"lost")), CB_ERRSPACE);
  plattest::ClearFailures();
  EXPECT_EQ(SendMessageW(cb, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(Lists, WithoutNoIntegralHeightAListShowsWholeItems) {
  HWND whole = Make(u"listbox", 0, 206, 10, 10, 100, 75);
  HWND any = Make(u"listbox", LBS_NOINTEGRALHEIGHT, 207, 120, 10, 100, 75);
  int ih = static_cast<int>(SendMessageW(whole, LB_GETITEMHEIGHT, 0, 0));
  RECT a, b;
  GetClientRect(whole, &a);
  GetClientRect(any, &b);
  EXPECT_EQ(a.bottom % ih, 0);
  // 75 / ih * ih rounds down to whole items: with items 16 high, 64. Neither list has a border
  // here, so the second keeps all 75 as client height.
  EXPECT_EQ(a.bottom, 75 / ih * ih);
  EXPECT_EQ(b.bottom, 75);
}

TEST_F(Lists, SortedListOrdersWithoutCase) {
  HWND l = List(LBS_SORT);
  // LB_ADDSTRING finds the place by order: banana comes last but lands between the two.
  for (auto t : {u"pear", u"Apple", u"banana"}) SendMessageW(l, LB_ADDSTRING, 0, S(t));
  EXPECT_EQ(ItemText(l, 0), u"Apple");
  EXPECT_EQ(ItemText(l, 1), u"banana");
  EXPECT_EQ(ItemText(l, 2), u"pear");
}

class Combos : public ControlTest {
 protected:
  // The height of 120 given at creation covers the dropped list as well as the field. Each item's
  // text names its index, which makes the checks on text and index easy to compare.
  HWND Combo(DWORD style = CBS_DROPDOWNLIST, int id = 300) {
    HWND c = Make(u"combobox", style | WS_VSCROLL, id, 20, 20, 150, 120);
    for (auto t : {u"zero", u"one", u"two", u"three"}) SendMessageW(c, CB_ADDSTRING, 0, S(t));
    return c;
  }
  // The dropped list is a top-level window, so it is looked up by class and not as a child. With
  // more than one combo box this might find another's list.
  static HWND DroppedList() {
    return FindWindowW(u"ComboLBox", nullptr);
  }
};

TEST_F(Combos, ItemMessagesAndSetCurSelSendsNothing) {
  HWND c = Combo();
  recorder().clear();
  EXPECT_EQ(SendMessageW(c, CB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessageW(c, CB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Text(c), u"two");
  EXPECT_EQ(SendMessageW(c, CB_GETLBTEXTLEN, 3, 0), 5);
  EXPECT_EQ(SendMessageW(c, CB_GETLBTEXTLEN, 9, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(c, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), S(u"ONE")), 1);
  EXPECT_EQ(SendMessageW(c, CB_SELECTSTRING, static_cast<WPARAM>(-1), S(u"th")), 3);
  EXPECT_EQ(SendMessageW(c, CB_SETITEMDATA, 1, 77), CB_OKAY);
  EXPECT_EQ(SendMessageW(c, CB_GETITEMDATA, 1, 0), 77);
  EXPECT_EQ(SendMessageW(c, CB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessageW(c, CB_INSERTSTRING, 0, S(u"first")), 0);
  EXPECT_EQ(SendMessageW(c, CB_LIMITTEXT, 5, 0), CB_ERR) << "a drop-down list has no edit";
  EXPECT_TRUE(Codes(300).empty());
  char16_t cls[32] = {};
  GetClassNameW(c, reinterpret_cast<LPWSTR>(cls), 32);
  EXPECT_EQ(std::u16string(cls), u"combobox");
}

TEST_F(Combos, FieldAndItemHeightsAreSetApart) {
  HWND c = Combo();
  // Index -1 addresses the closed field, 0 the items of the list.
  int field = static_cast<int>(SendMessageW(c, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  int items = static_cast<int>(SendMessageW(c, CB_GETITEMHEIGHT, 0, 0));
  EXPECT_GT(field, 0);
  EXPECT_GT(items, 0);
  RECT before;
  GetWindowRect(c, &before);
  SendMessageW(c, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 30);
  EXPECT_EQ(SendMessageW(c, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 30);
  EXPECT_EQ(SendMessageW(c, CB_GETITEMHEIGHT, 0, 0), items);
  RECT after;
  GetWindowRect(c, &after);
  // The window grows by just the difference in the field's height, since a closed combo box is as
  // high as its field and frame.
  EXPECT_EQ((after.bottom - after.top) - (before.bottom - before.top), 30 - field);
  SendMessageW(c, CB_SETITEMHEIGHT, 0, 25);
  EXPECT_EQ(SendMessageW(c, CB_GETITEMHEIGHT, 0, 0), 25);
  EXPECT_EQ(SendMessageW(c, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 30);
}

TEST_F(Combos, ClickDropsAndAnItemClickClosesInTheFixedOrder) {
  HWND c = Combo();
  SendMessageW(c, CB_SETCURSEL, 0, 0);
  ClickCentre(c);
  EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  HWND list = DroppedList();
  ASSERT_NE(list, nullptr);
  // A pop-up's owner is the top-level window of the child it is given.
  EXPECT_EQ(GetWindow(list, GW_OWNER), GetAncestor(c, GA_ROOT));
  // The list holds the capture while dropped, so a click elsewhere reaches it too and can close
  // it.
  EXPECT_EQ(GetCapture(), list);
  RECT lr;
  GetWindowRect(list, &lr);
  RECT cr;
  GetWindowRect(c, &cr);
  EXPECT_EQ(WindowFromPoint(POINT{lr.left + 5, lr.top + 5}), list) << lr.top << " combo " << cr.top << "-" << cr.bottom;
  RECT dr;
  SendMessageW(c, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dr));
  EXPECT_EQ(dr.bottom, lr.bottom);
  std::vector<WORD> codes = Codes(300);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.back(), CBN_DROPDOWN);
  recorder().clear();
  int ih = static_cast<int>(SendMessageW(c, CB_GETITEMHEIGHT, 0, 0));
  platui::Click(list, 5, ih * 2 + 2);
  platui::PumpUntilIdle();
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 2);
  // The choice is reported and confirmed before the closing.
  EXPECT_EQ(Codes(300), (std::vector<WORD>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
  EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(Text(c), u"two");
}

TEST_F(Combos, EscapeCancelsAndKeepsTheOldSelection) {
  HWND c = Combo();
  SendMessageW(c, CB_SETCURSEL, 1, 0);
  SetFocus(c);
  platui::PressKey(VK_F4);
  platui::PumpUntilIdle();
  ASSERT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  recorder().clear();
  // Down moves the selection from 1 to 2 and notifies; Escape then brings back the 1 held when the
  // list dropped.
  platui::PressKey(VK_DOWN);
  platui::PressKey(VK_ESCAPE);
  platui::PumpUntilIdle();
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 1);
  std::vector<WORD> codes = Codes(300);
  EXPECT_EQ(codes, (std::vector<WORD>{CBN_SELCHANGE, CBN_SELENDCANCEL, CBN_CLOSEUP}));
  // Closed, the arrows move the selection; Alt+Down drops it.
  recorder().clear();
  platui::PressKey(VK_DOWN);
  platui::PumpUntilIdle();
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(Codes(300), (std::vector<WORD>{CBN_SELCHANGE}));
  platui::KeyDown(VK_MENU);
  platui::PressKey(VK_DOWN);
  platui::KeyUp(VK_MENU);
  platui::PumpUntilIdle();
  EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  platui::PressKey(VK_RETURN);
  platui::PumpUntilIdle();
  EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
}

TEST_F(Combos, ClickOutsideClosesTheList) {
  HWND c = Combo();
  ClickCentre(c);
  ASSERT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  recorder().clear();
  // The press goes to the list by capture although it lies over the parent. Nothing was picked, so
  // there is no CBN_SELCHANGE, and the capture has to be gone afterwards.
  platui::Click(parent_, 380, 250);
  platui::PumpUntilIdle();
  EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  EXPECT_EQ(Codes(300), (std::vector<WORD>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Combos, DropDownHasAnEditThatNotifiesThroughTheCombo) {
  HWND c = Combo(CBS_DROPDOWN);
  // 1001 is the id of the edit within the combo box, which makes it reachable through GetDlgItem.
  HWND edit = GetDlgItem(c, 1001);
  ASSERT_NE(edit, nullptr);
  SendMessageW(c, CB_LIMITTEXT, 4, 0);
  recorder().clear();
  SetFocus(c);
  EXPECT_EQ(GetFocus(), edit);
  platui::TypeText(u"abcdef");
  platui::PumpUntilIdle();
  EXPECT_EQ(Text(c), u"abcd");
  std::vector<WORD> codes = Codes(300);
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes[0], CBN_SETFOCUS);
  EXPECT_EQ(codes[1], CBN_EDITUPDATE);
  EXPECT_EQ(codes[2], CBN_EDITCHANGE);
  // lParam holds the start in the low half and the end in the high half; the answer is packed the
  // same way.
  SendMessageW(c, CB_SETEDITSEL, 0, MAKELPARAM(1, 3));
  EXPECT_EQ(SendMessageW(c, CB_GETEDITSEL, 0, 0), MAKELONG(1, 3));
  recorder().clear();
  SendMessageW(c, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(Text(c), u"one");
  EXPECT_TRUE(Codes(300).empty());
}

TEST_F(Combos, OwnerDrawnComboMeasuresFieldAndItemsApart) {
  std::vector<MEASUREITEMSTRUCT> measured;
  std::vector<DRAWITEMSTRUCT> draws;
  recorder().answer = [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT *res) {
    if (m == WM_MEASUREITEM) {
      auto *mi = reinterpret_cast<MEASUREITEMSTRUCT *>(lp);
      // -1 asks about the field, anything else about the list's items. The two heights differ so
      // that a mix-up would show.
      mi->itemHeight = mi->itemID == static_cast<UINT>(-1) ? 22 : 17;
      measured.push_back(*mi);
      *res = TRUE;
      return true;
    }
    if (m == WM_DRAWITEM) {
      draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT *>(lp));
      *res = TRUE;
      return true;
    }
    return false;
  };
  HWND c = Combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS);
  // With a fixed height the four items share one question, and the field has its own.
  ASSERT_EQ(measured.size(), 2u);
  EXPECT_EQ(measured[0].CtlType, static_cast<UINT>(ODT_COMBOBOX));
  EXPECT_EQ(SendMessageW(c, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 22);
  EXPECT_EQ(SendMessageW(c, CB_GETITEMHEIGHT, 0, 0), 17);
  SendMessageW(c, CB_SETCURSEL, 1, 0);
  draws.clear();
  platui::CaptureWindow(parent_, false);
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws[0].itemID, 1u);
  // ODS_COMBOBOXEDIT tells the owner that it is drawing the field and not a row of the list; the
  // field shows the selected item 1.
  EXPECT_NE(draws[0].itemState & ODS_COMBOBOXEDIT, 0u);
  char16_t buf[16] = {};
  SendMessageW(c, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(buf));
  EXPECT_EQ(std::u16string(buf), u"one");
}

// A bar reports requests to its parent as WM_VSCROLL or WM_HSCROLL, with the code in the low half
// of wParam. No window here answers them with SetScrollPos, so the thumb stays put.
class ScrollBars : public ControlTest {};

TEST_F(ScrollBars, PositionsClampAndAnswerThePrevious) {
  HWND sb = Make(u"scrollbar", SBS_VERT, 400, 10, 10, 16, 150);
  int mn = -1, mx = -1;
  GetScrollRange(sb, SB_CTL, &mn, &mx);
  EXPECT_EQ(mn, 0);
  EXPECT_EQ(mx, 0);
  EXPECT_TRUE(SetScrollRange(sb, SB_CTL, 0, 50, TRUE));
  EXPECT_EQ(SetScrollPos(sb, SB_CTL, 20, TRUE), 0);
  // 90 is cut to the maximum of 50, and the answer is the position before the call, 20.
  EXPECT_EQ(SetScrollPos(sb, SB_CTL, 90, TRUE), 20);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 50);
  // With a page the last position is nMax - nPage + 1, here 50 - 10 + 1 = 41, so 50 is cut to 41.
  // SetScrollInfo answers the new position, unlike SetScrollPos.
  SCROLLINFO si{sizeof si, SIF_PAGE | SIF_POS, 0, 0, 10, 50, 0};
  EXPECT_EQ(SetScrollInfo(sb, SB_CTL, &si, TRUE), 41) << "the page limits the position";
  SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
  EXPECT_TRUE(GetScrollInfo(sb, SB_CTL, &got));
  EXPECT_EQ(got.nMax, 50);
  EXPECT_EQ(got.nPage, 10u);
  EXPECT_EQ(got.nPos, 41);
  EXPECT_EQ(got.nTrackPos, 41);
  EXPECT_EQ(SendMessageW(sb, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
  // A window's own bar starts with the range 0 to 100.
  HWND w = Make(u"listbox", WS_VSCROLL, 401, 100, 10, 100, 100);
  (void)w;
  HWND plain = CreateWindowExW(0, kClass, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 220, 10, 100, 100, parent_,
                               nullptr, nullptr, nullptr);
  GetScrollRange(plain, SB_VERT, &mn, &mx);
  EXPECT_EQ(mx, 100);
  EXPECT_EQ(SetScrollPos(plain, SB_VERT, 150, FALSE), 0);
  EXPECT_EQ(GetScrollPos(plain, SB_VERT), 100);
  // Only told positions move the thumb: a user scroll leaves it.
  recorder().clear();
  // y 145 lies on the lower arrow of a bar 150 high, so the click asks for SB_LINEDOWN.
  platui::Click(sb, 8, 145);
  platui::PumpUntilIdle();
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 41);
}

TEST_F(ScrollBars, HeldArrowRepeatsOnTheLayerClock) {
  HWND sb = Make(u"scrollbar", SBS_VERT, 402, 10, 10, 16, 150);
  SetScrollRange(sb, SB_CTL, 0, 100, TRUE);
  recorder().clear();
  platui::MouseDown(sb, 8, 145);
  // The press has to be handled before the clock moves, as the repeats are timed from it.
  platui::PumpUntilIdle();
  platui::AdvanceClock(600);
  platui::MouseUp(sb, 8, 145);
  platui::PumpUntilIdle();
  std::vector<WORD> codes;
  for (auto &s : Of(WM_VSCROLL)) {
    EXPECT_EQ(reinterpret_cast<HWND>(s.lp), sb);
    codes.push_back(LOWORD(s.wp));
  }
  // The first at the press, the next after 200 ms, then every 50 ms up to 600 ms.
  std::vector<WORD> want(10, SB_LINEDOWN);
  // The ten are one at the press and nine from 200 to 600 ms: (600 - 200) / 50 + 1. The release
  // adds the final code.
  want.push_back(SB_ENDSCROLL);
  EXPECT_EQ(codes, want);
}

TEST_F(ScrollBars, ThumbDragTracksThenPositions) {
  HWND sb = Make(u"scrollbar", SBS_HORZ, 403, 10, 10, 200, 16);
  SetScrollRange(sb, SB_CTL, 0, 100, TRUE);
  SCROLLINFO si{sizeof si, SIF_PAGE, 0, 0, 20, 0, 0};
  SetScrollInfo(sb, SB_CTL, &si, TRUE);
  recorder().clear();
  platui::MouseDown(sb, 20, 8);  // on the thumb, just past the left arrow
  platui::MouseMove(sb, 60, 8);
  platui::MouseMove(sb, 100, 8);
  platui::MouseUp(sb, 100, 8);
  platui::PumpUntilIdle();
  std::vector<std::pair<WORD, WORD>> seen;
  for (auto &s : Of(WM_HSCROLL)) {
    EXPECT_EQ(reinterpret_cast<HWND>(s.lp), sb);
    seen.emplace_back(LOWORD(s.wp), HIWORD(s.wp));
  }
  // Two moves give two tracks, the release gives the position and the end; the press alone sends
  // nothing.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].first, SB_THUMBTRACK);
  EXPECT_EQ(seen[1].first, SB_THUMBTRACK);
  EXPECT_LT(seen[0].second, seen[1].second);
  EXPECT_EQ(seen[2].first, SB_THUMBPOSITION);
  EXPECT_EQ(seen[2].second, seen[1].second);
  EXPECT_EQ(seen[3].first, SB_ENDSCROLL);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 0) << "the bar moves only when told";
  // Keys on a focused bar.
  recorder().clear();
  SetFocus(sb);
  platui::PressKey(VK_END);
  platui::PumpUntilIdle();
  ASSERT_EQ(Of(WM_HSCROLL).size(), 2u);
  EXPECT_EQ(LOWORD(Of(WM_HSCROLL)[0].wp), SB_BOTTOM);
  EXPECT_EQ(LOWORD(Of(WM_HSCROLL)[1].wp), SB_ENDSCROLL);
}

TEST_F(ScrollBars, WindowBarsAnswerTheMouseWithANullBar) {
  HWND w = CreateWindowExW(0, kClass, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 20, 20, 120, 150, parent_, nullptr,
                           nullptr, nullptr);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 100, 10, 0, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  RECT c;
  GetClientRect(w, &c);
  int x = c.right + 8;  // on the bar, beside the client area
  recorder().clear();
  platui::MouseDown(w, x, c.bottom - 4);  // the down arrow
  platui::PumpUntilIdle();
  // 250 ms hold the repeats at 200 and 250, so with the press there are three SB_LINEDOWN.
  platui::AdvanceClock(250);
  platui::MouseUp(w, x, c.bottom - 4);
  platui::PumpUntilIdle();
  std::vector<WORD> codes;
  for (auto &s : Of(WM_VSCROLL)) {
    EXPECT_EQ(s.lp, 0) << "a window's own bar has no window of its own";
    EXPECT_EQ(s.hwnd, w);
    codes.push_back(LOWORD(s.wp));
  }
  EXPECT_EQ(codes, (std::vector<WORD>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
  // The thumb dragged down the shaft.
  recorder().clear();
  // Three pixels below the top arrow of 16, where the thumb stands at position 0.
  platui::MouseDown(w, x, 16 + 3);
  platui::MouseMove(w, x, 80);
  platui::MouseUp(w, x, 80);
  platui::PumpUntilIdle();
  codes.clear();
  for (auto &s : Of(WM_VSCROLL)) codes.push_back(LOWORD(s.wp));
  EXPECT_EQ(codes, (std::vector<WORD>{SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 0) << "the bar moves only when told";
}

TEST_F(Combos, EditAndListAskTheCombosParentForColours) {
  HWND c = Combo(CBS_DROPDOWN);
  std::vector<std::pair<UINT, HWND>> asked;
  // Only listens: false leaves the colours to default handling. lParam is the control that asks.
  recorder().answer = [&](HWND, UINT m, WPARAM, LPARAM lp, LRESULT *) {
    if (m == WM_CTLCOLOREDIT || m == WM_CTLCOLORLISTBOX) asked.emplace_back(m, reinterpret_cast<HWND>(lp));
    return false;
  };
  InvalidateRect(GetDlgItem(c, 1001), nullptr, TRUE);
  platui::CaptureWindow(parent_, false);
  bool edit_asked = false;
  for (auto &a : asked) edit_asked = edit_asked || (a.first == WM_CTLCOLOREDIT && a.second == GetDlgItem(c, 1001));
  EXPECT_TRUE(edit_asked);
  ClickCentre(c);  // on the edit: no drop
  RECT r;
  GetClientRect(c, &r);
  platui::Click(c, r.right - 6, r.bottom / 2);  // the button drops the list
  platui::PumpUntilIdle();
  ASSERT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  HWND list = DroppedList();
  asked.clear();
  InvalidateRect(list, nullptr, TRUE);
  // The dropped list is a window of its own, so it is captured by itself and not through parent_.
  platui::CaptureWindow(list, false);
  bool list_asked = false;
  for (auto &a : asked) list_asked = list_asked || (a.first == WM_CTLCOLORLISTBOX && a.second == list);
  EXPECT_TRUE(list_asked);
}

}  // namespace
