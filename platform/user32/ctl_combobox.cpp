// The "combobox" class: a selection field (an edit child, id 1001, for CBS_DROPDOWN and
// CBS_SIMPLE; drawn by the combo box for CBS_DROPDOWNLIST), a drop button, and a list of class
// "ComboLBox", a pop-up (owned, as pop-ups are, by the combo box's top-level window) that
// holds the mouse while it is dropped. The item messages are the list box's. Notification order when the user chooses in the dropped
// list: CBN_SELCHANGE as the choice moves, then CBN_SELENDOK, then CBN_CLOSEUP; cancelling gives
// CBN_SELENDCANCEL then CBN_CLOSEUP and keeps the selection the list had when it dropped.
#include <windows.h>

#include <algorithm>

#include "user32/ctl_listbox.h"

namespace plat::ui::ctl {
namespace {

// Splits the work between two windows: the list holds the items and the selection, while the combo
// box keeps the field, the drop state and the notifications to the parent. ComboBoxProc passes
// item messages on to the list and copies the selection into the field through update_field.
// Choices by keyboard in the combo box and by mouse in the list both go through user_choose, and
// drop and close_up open and end each showing. Neither window's procedure can do its job before
// WM_CREATE has made the list and linked it to the combo box.
constexpr int kEditId = 1001;

// The list is a pop-up that this window must destroy itself; the edit, where there is one, is a
// child and goes with its parent. A null edit is how most of the code recognises a field that the
// combo box draws.
struct Combo : Base {
  HWND list = nullptr;
  HWND edit = nullptr;
  bool dropped = false;
  int field_height = 0;  // item height of the selection field
  int drop_height = 0;   // the dropped list's height as created
  // The selection to bring back on cancel; -1 means none.
  int sel_at_drop = -1;
  bool setting_edit = false;  // the combo box itself sets the edit's text
  bool button_pushed = false;
};

// The low two bits form a number (simple 1, drop-down 2, drop-down list 3), so they must be
// compared whole: a bit test for CBS_SIMPLE would also match the drop-down list.
UINT kind(HWND h) { return style_of(h) & 3; }
bool has_edit(HWND h) { return kind(h) == CBS_DROPDOWN || kind(h) == CBS_SIMPLE; }
bool owner_drawn(HWND h) { return has_style(h, CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE); }

// The 6 covers the 3 pixels field_rect leaves above and below: a field height of 18 gives a window
// 24 high, with the field from 3 to 21.
int total_height(Combo *s) { return s->field_height + 6; }
RECT button_rect(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  int w = GetSystemMetrics(SM_CXVSCROLL);
  // With a client width of 120 and a scroll bar 17 wide, the button spans 101 to 118 and the field
  // 3 to 100.
  return RECT{rc.right - 2 - w, 2, rc.right - 2, rc.bottom - 2};
}
RECT field_rect(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  RECT b = button_rect(h);
  return RECT{3, 3, b.left - 1, rc.bottom - 3};
}

// Sent, not posted, so the list's state is up to date when this returns.
LRESULT to_list(Combo *s, UINT msg, WPARAM wp, LPARAM lp) { return SendMessageW(s->list, msg, wp, lp); }
int cursel(Combo *s) { return static_cast<int>(to_list(s, LB_GETCURSEL, 0, 0)); }

std::u16string item_text(Combo *s, int i) {
  LRESULT n = to_list(s, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  if (n < 0) return {};
  // LB_GETTEXT also writes a terminator, so the buffer is one longer than the text and is trimmed
  // afterwards. An index with no item gives an empty string.
  std::u16string t(static_cast<size_t>(n) + 1, u'\0');
  to_list(s, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t.data()));
  t.resize(static_cast<size_t>(n));
  return t;
}

void paint_field(HWND h, Combo *s, HDC dc) {
  RECT rc;
  GetClientRect(h, &rc);
  bool enabled = IsWindowEnabled(h) != FALSE;
  // The message chosen tells the parent which kind of field it is colouring.
  HBRUSH bg = ctl_color(h, dc, has_edit(h) ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX);
  FillRect(dc, &rc, bg);
  RECT edge = rc;
  DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  RECT b = button_rect(h);
  DrawFrameControl(dc, &b, DFC_SCROLL, DFCS_SCROLLDOWN | (s->button_pushed ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
  // The edit child shows the text itself, so only the background, edge and button are drawn here.
  if (has_edit(h)) return;
  RECT f = field_rect(h);
  int sel = cursel(s);
  // While the list is down the highlight belongs to its items, so the field is drawn without it.
  bool focus = s->focus && !s->dropped;
  if (owner_drawn(h)) {
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_COMBOBOX;
    di.CtlID = static_cast<UINT>(id_of(h));
    // With nothing selected this is -1 as an unsigned value, and the item data below is 0.
    di.itemID = static_cast<UINT>(sel);
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = ODS_COMBOBOXEDIT | (focus ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    di.hwndItem = h;
    di.hDC = dc;
    di.rcItem = f;
    di.itemData = sel >= 0 ? static_cast<ULONG_PTR>(to_list(s, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0)) : 0;
    // The parent may change anything in the DC; saving and restoring undoes that along with the
    // clipping, which keeps its drawing off the button and edge.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, f.left, f.top, f.right, f.bottom);
    SendMessageW(GetParent(h), WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
    RestoreDC(dc, saved);
    return;
  }
  HGDIOBJ old = SelectObject(dc, font_for(s));
  if (focus) {
    fill_sys(dc, f, COLOR_HIGHLIGHT);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else if (!enabled) {
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  }
  SetBkMode(dc, TRANSPARENT);
  if (sel >= 0) {
    std::u16string t = item_text(s, sel);
    RECT tr = f;
    tr.left += 2;
    // DT_NOPREFIX makes an ampersand in an item show as itself instead of underlining the next
    // letter.
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(t.c_str()), static_cast<int>(t.size()), &tr,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  if (focus) DrawFocusRect(dc, &f);
  SelectObject(dc, old);
}

void redraw(HWND h, Combo *s) {
  draw_now(h, [&](HDC dc) { paint_field(h, s, dc); });
}

// The field shows the list's selection.
void update_field(HWND h, Combo *s) {
  int sel = cursel(s);
  std::u16string t = sel >= 0 ? item_text(s, sel) : std::u16string();
  if (s->edit) {
    // Setting the text makes the edit report a change straight away; the flag keeps that from
    // reaching the parent as typing by the user.
    s->setting_edit = true;
    SetWindowTextW(s->edit, reinterpret_cast<LPCWSTR>(t.c_str()));
    SendMessageW(s->edit, EM_SETSEL, 0, -1);
    s->setting_edit = false;
  }
  // Stored through DefWindowProcW because sending WM_SETTEXT to this window would search the list
  // and come back here.
  DefWindowProcW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
  redraw(h, s);
}

void drop(HWND h, Combo *s) {
  if (s->dropped || kind(h) == CBS_SIMPLE) return;
  // The parent hears this before the items are counted, so it may fill the list at this point and
  // still get the right height.
  notify(h, CBN_DROPDOWN);
  RECT wr;
  GetWindowRect(h, &wr);
  int n = static_cast<int>(to_list(s, LB_GETCOUNT, 0, 0));
  int ih = static_cast<int>(to_list(s, LB_GETITEMHEIGHT, 0, 0));
  // An empty list still gets one row, and 2 pixels are added for the border: 5 items of 16 give
  // 82.
  int want = std::max(1, n) * ih + 2;
  // The height from creation is a limit only if it exceeds one row: with 60 the list of 82 is cut
  // to 60, with 0 it stays at 82.
  int height = s->drop_height > ih ? std::min(want, s->drop_height) : want;
  s->sel_at_drop = cursel(s);
  // Placed in screen coordinates just below the combo box, and not activated, so the keyboard
  // focus stays where it is.
  SetWindowPos(s->list, HWND_TOPMOST, wr.left, wr.bottom, wr.right - wr.left, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  s->dropped = true;
  if (ListBox *ls = list_state(s->list)) ls->first_up_after_drop = true;
  // From here on mouse input goes to the list wherever the pointer is, which is how a press
  // elsewhere can close it.
  SetCapture(s->list);
  redraw(h, s);
}

// Closes the dropped list: `ok` for a choice, else the old selection comes back.
void close_up(HWND h, Combo *s, bool ok, bool notify_end = true) {
  if (!s->dropped) return;
  // Cleared first: ReleaseCapture below makes the list receive WM_CAPTURECHANGED, whose handler
  // would otherwise cancel a choice that was just accepted. Any nested call returns at the test
  // above.
  s->dropped = false;
  // Moving through the list changes the selection at once, so cancelling must undo it. The parent
  // gets no CBN_SELCHANGE for this, only CBN_SELENDCANCEL.
  if (!ok && cursel(s) != s->sel_at_drop) {
    to_list(s, LB_SETCURSEL, static_cast<WPARAM>(s->sel_at_drop), 0);
    update_field(h, s);
  }
  if (notify_end) notify(h, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  if (GetCapture() == s->list) ReleaseCapture();
  ShowWindow(s->list, SW_HIDE);
  notify(h, CBN_CLOSEUP);
  redraw(h, s);
}

// The user moved the selection to i.
void user_choose(HWND h, Combo *s, int i) {
  int n = static_cast<int>(to_list(s, LB_GETCOUNT, 0, 0));
  // Choosing the current item again does nothing, so a mouse moving within one row sends no
  // repeated notifications.
  if (i < 0 || i >= n || i == cursel(s)) return;
  to_list(s, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  // The field changes before the parent is told, so a handler that reads the text gets the new
  // item.
  update_field(h, s);
  notify(h, CBN_SELCHANGE);
}

void key(HWND h, Combo *s, UINT vk, bool alt) {
  int n = static_cast<int>(to_list(s, LB_GETCOUNT, 0, 0));
  int sel = cursel(s);
  // F4 and Alt with an arrow both toggle the list, and closing this way accepts the selection.
  // Alt+F4 is left out, as it closes the window.
  if ((vk == VK_F4 && !alt) || (alt && (vk == VK_DOWN || vk == VK_UP))) {
    if (s->dropped) close_up(h, s, true);
    else drop(h, s);
    return;
  }
  if (s->dropped && vk == VK_RETURN) return close_up(h, s, true);
  if (s->dropped && vk == VK_ESCAPE) return close_up(h, s, false);
  int to = sel;
  switch (vk) {
    // With nothing selected, either direction starts at the first item.
    case VK_UP: case VK_LEFT: to = sel < 0 ? 0 : sel - 1; break;
    case VK_DOWN: case VK_RIGHT: to = sel < 0 ? 0 : sel + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_PRIOR: to = sel - 8; break;
    case VK_NEXT: to = sel + 8; break;
    default: return;
  }
  // Keeps the target in range: Page Down from item 3 of 5 asks for 11 and gets 4. In an empty list
  // this yields 0, which user_choose turns down.
  to = std::max(0, std::min(n - 1, to));
  user_choose(h, s, to);
}

void set_field_height(HWND h, Combo *s, int hgt) {
  s->field_height = hgt;
  RECT wr;
  GetWindowRect(h, &wr);
  SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, total_height(s), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Follows the resize because field_rect measures the window's new client area.
  if (s->edit) {
    RECT f = field_rect(h);
    MoveWindow(s->edit, f.left, f.top, f.right - f.left, f.bottom - f.top, TRUE);
  }
  InvalidateRect(h, nullptr, TRUE);
}

}  // namespace

LRESULT CALLBACK ComboBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Combo *s = lifecycle<Combo>(h, msg);
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  LRESULT r = 0;
  if (font_message(s, h, msg, wp, lp, &r)) {
    if (msg == WM_SETFONT) {
      // The edit and list take the same font. The field is then fitted to it, except when
      // owner-drawn, where the height comes from the parent's measurement or from
      // CB_SETITEMHEIGHT.
      if (s->edit) SendMessageW(s->edit, WM_SETFONT, wp, lp);
      if (s->list) SendMessageW(s->list, WM_SETFONT, wp, lp);
      if (!owner_drawn(h)) set_field_height(h, s, font_height(font_for(s)) + 2);
    }
    return r;
  }
  // Sign is kept, so a WPARAM of -1, which means the field in the item height messages, compares
  // equal to -1.
  auto idx = static_cast<int>(static_cast<INT_PTR>(wp));
  switch (msg) {
    // The scroll-bar styles are the list's: the combo box itself has no frame and no bars.
    case WM_NCCALCSIZE: return 0;
    case WM_NCPAINT: return 0;
    case WM_CREATE: {
      auto *cs = reinterpret_cast<CREATESTRUCTW *>(lp);
      DWORD st = cs->style;
      // LBS_NOTIFY and LBS_COMBOBOX are always set; the styles that govern items are translated
      // one by one from the combo box's own.
      DWORD lstyle = WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_COMBOBOX;
      if (st & CBS_OWNERDRAWFIXED) lstyle |= LBS_OWNERDRAWFIXED;
      if (st & CBS_OWNERDRAWVARIABLE) lstyle |= LBS_OWNERDRAWVARIABLE;
      if (st & CBS_HASSTRINGS) lstyle |= LBS_HASSTRINGS;
      if (st & CBS_SORT) lstyle |= LBS_SORT;
      if (st & CBS_NOINTEGRALHEIGHT) lstyle |= LBS_NOINTEGRALHEIGHT;
      // The list is made hidden; its state learns its combo box before anything is stored.
      s->list = CreateWindowExW(WS_EX_TOOLWINDOW, u"ComboLBox", u"", lstyle, 0, 0, cs->cx, 100, h, nullptr,
                                cs->hInstance, h);
      // Returning -1 makes the creation of the combo box fail, since the item messages need a
      // list.
      if (!s->list) return -1;
      int fh = font_height(font_for(s));
      s->field_height = fh + 2;
      ListBox *ls = list_state(s->list);
      if (ls) ls->item_height = fh;
      if (owner_drawn(h)) {
        // The field (item -1) and the items (item 0) are measured apart.
        MEASUREITEMSTRUCT mi{ODT_COMBOBOX, static_cast<UINT>(id_of(h)), static_cast<UINT>(-1),
                             static_cast<UINT>(cs->cx), static_cast<UINT>(s->field_height), 0};
        SendMessageW(cs->hwndParent, WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
        // Accepts the same range as CB_SETITEMHEIGHT, 1 to 255; any other answer keeps the height
        // taken from the font.
        if (mi.itemHeight > 0 && mi.itemHeight <= 255) s->field_height = static_cast<int>(mi.itemHeight);
        if (ls) list_measure(s->list, ls, ODT_COMBOBOX, static_cast<UINT>(id_of(h)), cs->hwndParent);
      }
      // The height given at creation includes the dropped list: 120 with a field height of 18
      // leaves 120 - 24 = 96 for it. It must be worked out after measuring, which can change
      // field_height.
      s->drop_height = cs->cy - total_height(s);
      // Shrinks the window to the field alone, before field_rect is used to place the edit.
      SetWindowPos(h, nullptr, 0, 0, cs->cx, total_height(s), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      if (has_edit(h)) {
        RECT f = field_rect(h);
        DWORD es = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
        if (st & CBS_UPPERCASE) es |= ES_UPPERCASE;
        if (st & CBS_LOWERCASE) es |= ES_LOWERCASE;
        s->edit = CreateWindowExW(0, u"edit", u"", es, f.left, f.top, f.right - f.left, f.bottom - f.top, h,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), cs->hInstance, nullptr);
      }
      return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
      // The edit and the list ask the combo box's parent, as the combo box itself does.
      return reinterpret_cast<LRESULT>(ctl_color(reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp), msg, GetParent(h)));
    case WM_DESTROY:
      // A pop-up is not destroyed with the combo box the way a child is. The handle is then
      // cleared so that later messages don't use it.
      if (s->list) DestroyWindow(s->list);
      s->list = nullptr;
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      auto *m = reinterpret_cast<const MSG *>(lp);
      // Enter and Escape are claimed only while the list is down; otherwise a dialog keeps them
      // for its default and cancel buttons.
      if (s->dropped && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return paint_message(h, [&](HDC dc) { paint_field(h, s, dc); });
    case WM_ENABLE:
      if (s->edit) EnableWindow(s->edit, static_cast<BOOL>(wp));
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_SETTEXT:
      // With an edit, any text is accepted and the list's selection stays as it is. Without one,
      // the text must match an item exactly, and that item is selected; no match or a null pointer
      // gives CB_ERR.
      if (s->edit) {
        s->setting_edit = true;
        SetWindowTextW(s->edit, reinterpret_cast<LPCWSTR>(lp));
        s->setting_edit = false;
        return DefWindowProcW(h, msg, wp, lp);
      } else {
        int i = lp ? static_cast<int>(to_list(s, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lp)) : -1;
        if (i < 0) return CB_ERR;
        to_list(s, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        update_field(h, s);
        return TRUE;
      }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      // The edit holds what the user has typed, so it answers for the text.
      if (s->edit) return SendMessageW(s->edit, msg, wp, lp);
      return DefWindowProcW(h, msg, wp, lp);
    case CB_ADDSTRING: return to_list(s, LB_ADDSTRING, wp, lp);
    case CB_INSERTSTRING: return to_list(s, LB_INSERTSTRING, wp, lp);
    case CB_DELETESTRING: {
      // Asked before the deletion, because afterwards the index may belong to another item or
      // none.
      bool was = idx == cursel(s);
      LRESULT n = to_list(s, LB_DELETESTRING, wp, lp);
      if (was) update_field(h, s);
      return n;
    }
    case CB_RESETCONTENT:
      to_list(s, LB_RESETCONTENT, 0, 0);
      update_field(h, s);
      return CB_OKAY;
    case CB_GETCOUNT: return to_list(s, LB_GETCOUNT, 0, 0);
    case CB_GETLBTEXT: return to_list(s, LB_GETTEXT, wp, lp);
    case CB_GETLBTEXTLEN: return to_list(s, LB_GETTEXTLEN, wp, lp);
    case CB_GETITEMDATA: return to_list(s, LB_GETITEMDATA, wp, lp);
    case CB_SETITEMDATA: return to_list(s, LB_SETITEMDATA, wp, lp);
    case CB_FINDSTRING: return to_list(s, LB_FINDSTRING, wp, lp);
    case CB_FINDSTRINGEXACT: return to_list(s, LB_FINDSTRINGEXACT, wp, lp);
    case CB_SELECTSTRING: {
      // Matches the start of an item's text, unlike the exact search in WM_SETTEXT. The program
      // made this choice itself, so no CBN_SELCHANGE is sent.
      LRESULT i = to_list(s, LB_FINDSTRING, wp, lp);
      if (i < 0) return CB_ERR;
      to_list(s, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      update_field(h, s);
      return i;
    }
    case CB_GETCURSEL: return cursel(s);
    case CB_SETCURSEL: {
      LRESULT res = to_list(s, LB_SETCURSEL, wp, 0);
      // Refreshes the field even when the list reports an error, so the field shows whatever the
      // list now has selected.
      update_field(h, s);
      return res;
    }
    case CB_GETTOPINDEX: return to_list(s, LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX: return to_list(s, LB_SETTOPINDEX, wp, 0) == LB_ERR ? CB_ERR : 0;
    case CB_SHOWDROPDOWN:
      // Closing by message keeps the current selection and sends CBN_CLOSEUP, but neither of the
      // CBN_SELEND notifications.
      if (wp) drop(h, s);
      else close_up(h, s, true, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return s->dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lp) return CB_ERR;
      RECT wr;
      GetWindowRect(h, &wr);
      // Reports the list's real height while it is down and the height from creation otherwise: a
      // combo box from 10 to 34 with 96 for the list gives a bottom of 130.
      int height = s->drop_height;
      if (s->dropped) {
        RECT lr;
        GetWindowRect(s->list, &lr);
        height = lr.bottom - lr.top;
      }
      *reinterpret_cast<RECT *>(lp) = RECT{wr.left, wr.top, wr.right, wr.bottom + height};
      return TRUE;
    }
    case CB_SETITEMHEIGHT:
      if (lp <= 0 || lp > 255) return CB_ERR;
      // Index -1 sets the height of the field, any other that of the list's items.
      if (idx == -1) {
        set_field_height(h, s, static_cast<int>(lp));
        return 0;
      }
      return to_list(s, LB_SETITEMHEIGHT, 0, lp) == LB_ERR ? CB_ERR : 0;
    case CB_GETITEMHEIGHT:
      if (idx == -1) return s->field_height;
      return to_list(s, LB_GETITEMHEIGHT, 0, 0);
    case CB_LIMITTEXT:
      if (!s->edit) return CB_ERR;
      SendMessageW(s->edit, EM_LIMITTEXT, wp, 0);
      return TRUE;
    case CB_GETEDITSEL:
      if (!s->edit) return CB_ERR;
      return SendMessageW(s->edit, EM_GETSEL, wp, lp);
    case CB_SETEDITSEL:
      if (!s->edit) return CB_ERR;
      // Each half is sign-extended, so 0xFFFF becomes -1: a start of 0 and an end of -1 selects
      // all the text.
      SendMessageW(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lp))),
                   static_cast<LPARAM>(static_cast<short>(HIWORD(lp))));
      return TRUE;
    case CB_SETEXTENDEDUI:
    case CB_GETEXTENDEDUI: return 0;
    case WM_COMMAND:
      // The second test matters when there is no edit: a command with a zero lp would otherwise
      // match the null handle.
      if (reinterpret_cast<HWND>(lp) == s->edit && s->edit) {
        switch (HIWORD(wp)) {
          case EN_UPDATE: if (!s->setting_edit) notify(h, CBN_EDITUPDATE); break;
          case EN_CHANGE:
            if (!s->setting_edit) {
              // Keeps the combo box's own text in step with typing. WM_SETTEXT is not sent to the
              // window, since its handler would write the text back into the edit.
              DefWindowProcW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(window_text(s->edit).c_str()));
              notify(h, CBN_EDITCHANGE);
            }
            break;
          case EN_SETFOCUS:
            // The focus can move between the edit, the combo box and the list; the flag makes the
            // parent hear CBN_SETFOCUS only on entering from outside.
            if (!s->focus) {
              s->focus = true;
              notify(h, CBN_SETFOCUS);
            }
            break;
          case EN_KILLFOCUS: {
            HWND to = GetFocus();
            // Only a move out of all three windows counts as leaving. It cancels an open list
            // first, so the parent hears CBN_CLOSEUP before CBN_KILLFOCUS.
            if (to != h && to != s->list && to != s->edit) {
              close_up(h, s, false);
              s->focus = false;
              notify(h, CBN_KILLFOCUS);
            }
            break;
          }
          default: break;
        }
      }
      return 0;
    case WM_SETFOCUS:
      if (s->edit) {
        // The flag and the notification are left to the EN_SETFOCUS that this causes.
        SetFocus(s->edit);
        SendMessageW(s->edit, EM_SETSEL, 0, -1);
        return 0;
      }
      if (!s->focus) {
        s->focus = true;
        redraw(h, s);
        notify(h, CBN_SETFOCUS);
      }
      return 0;
    case WM_KILLFOCUS: {
      // With an edit, leaving is handled by EN_KILLFOCUS; here the focus is only being handed on
      // to the edit.
      if (s->edit) return 0;
      HWND to = reinterpret_cast<HWND>(wp);
      if (to == s->list) return 0;
      close_up(h, s, false);
      s->focus = false;
      redraw(h, s);
      notify(h, CBN_KILLFOCUS);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (!s->edit && GetFocus() != h) SetFocus(h);
      if (s->edit && GetFocus() != s->edit) SetFocus(s->edit);
      RECT b = button_rect(h);
      // A drop-down list has nothing to type into, so its whole field acts as the button; with an
      // edit only the button itself drops the list.
      if (kind(h) == CBS_DROPDOWNLIST || PtInRect(&b, pt)) {
        if (s->dropped) close_up(h, s, true);
        else drop(h, s);
      }
      return 0;
    }
    case WM_KEYDOWN:
      key(h, s, static_cast<UINT>(wp), false);
      // F1 goes on to the default procedure, which turns it into a help request.
      return wp == VK_F1 ? DefWindowProcW(h, msg, wp, lp) : 0;
    case WM_SYSKEYDOWN:
      if (wp == VK_DOWN || wp == VK_UP) {
        key(h, s, static_cast<UINT>(wp), true);
        return 0;
      }
      return DefWindowProcW(h, msg, wp, lp);
    case WM_CHAR:
      if (!s->edit && wp >= 0x20) {
        std::u16string one(1, static_cast<char16_t>(wp));
        // The search begins after the current item, so typing the same letter again steps through
        // the items that start with it.
        int i = static_cast<int>(to_list(s, LB_FINDSTRING, static_cast<WPARAM>(cursel(s)), reinterpret_cast<LPARAM>(one.c_str())));
        if (i >= 0) user_choose(h, s, i);
      }
      return 0;
    default: return DefWindowProcW(h, msg, wp, lp);
  }
}

HWND combo_list(HWND combo) {
  char16_t cls[16] = {};
  GetClassNameW(combo, reinterpret_cast<LPWSTR>(cls), 16);
  // The class is checked first because state_of is only meaningful for a window whose state is a
  // Combo.
  if (!iequal(cls, u"combobox")) return nullptr;
  Combo *s = state_of<Combo>(combo);
  return s ? s->list : nullptr;
}

// The dropped list. It holds the mouse while dropped: a press outside it closes it, a release
// over an item chooses that item; keys reach it through the combo box, which keeps the focus.
LRESULT CALLBACK ComboLBoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    // ListBoxProc runs first because it creates the state that the combo box handle is then stored
    // in.
    LRESULT res = ListBoxProc(h, msg, wp, lp);
    auto *cs = reinterpret_cast<CREATESTRUCTW *>(lp);
    if (ListBox *ls = list_state(h)) ls->combo = static_cast<HWND>(cs->lpCreateParams);
    return res;
  }
  ListBox *ls = list_state(h);
  HWND combo = ls ? ls->combo : nullptr;
  Combo *cs = combo ? state_of<Combo>(combo) : nullptr;
  // Without a linked combo box the window acts as a plain list box.
  if (!cs) return ListBoxProc(h, msg, wp, lp);
  switch (msg) {
    // A click in the list must not activate it, or the combo box would lose the focus and cancel
    // the list.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      RECT rc;
      GetClientRect(h, &rc);
      if (!PtInRect(&rc, pt)) {
        // A press outside the list; on the combo box itself it toggles the list closed.
        close_up(combo, cs, false);
        return 0;
      }
      ls->first_up_after_drop = false;
      bool outside = false;
      int i = list_index_at(h, ls, pt, &outside);
      // The press only moves the selection; the list closes on the release.
      if (i >= 0 && !outside) user_choose(combo, cs, i);
      ls->tracking = true;
      if (msg == WM_LBUTTONDBLCLK) notify(combo, CBN_DBLCLK);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!cs->dropped) return 0;
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      bool outside = false;
      int i = list_index_at(h, ls, pt, &outside);
      // The selection follows the pointer with no button held, and each new item is reported as
      // CBN_SELCHANGE.
      if (i >= 0 && !outside) user_choose(combo, cs, i);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (!cs->dropped) return 0;
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      RECT rc;
      GetClientRect(h, &rc);
      bool first = ls->first_up_after_drop;
      ls->first_up_after_drop = false;
      ls->tracking = false;
      if (!PtInRect(&rc, pt)) return 0;  // the release of the press that dropped the list
      (void)first;
      bool outside = false;
      int i = list_index_at(h, ls, pt, &outside);
      // A release inside the list but not on an item leaves it open.
      if (i >= 0 && !outside) {
        user_choose(combo, cs, i);
        close_up(combo, cs, true);
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      // lp names the window that gains the mouse. Losing it to another window cancels, while
      // close_up's own release does nothing here because dropped is already false.
      if (cs->dropped && reinterpret_cast<HWND>(lp) != h) close_up(combo, cs, false);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR: return SendMessageW(combo, msg, wp, lp);
    default: return ListBoxProc(h, msg, wp, lp);
  }
}

}  // namespace plat::ui::ctl
