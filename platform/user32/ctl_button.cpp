// The "button" class: push and default push buttons, check boxes, three-state boxes, radio
// buttons (automatic ones keep their group, WS_GROUP to the next WS_GROUP, to one checked),
// group boxes and owner-drawn buttons. State changes draw at once through a window DC, as the
// real control does, so a picture taken while a button is held shows it pressed.
#include <windows.h>

#include "user32/ctl_common.h"

namespace plat::ui::ctl {
namespace {

// Runs each button from a small per-window state: whether it is checked, held down, focused, and
// being pressed by mouse or space bar. ButtonProc turns input into set_pushed while the press
// lasts and into click when it ends over the button. A click changes the check mark by sending
// BM_SETCHECK to the button itself, then notifies the parent. Both WM_PAINT and the immediate
// redraws end in paint, which reads the state afresh, so state must be changed before redraw is
// called.
struct Button : Base {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool mouse_tracking = false;
  bool key_down = false;
  HANDLE image = nullptr;
};

// Read from the window style each time, so a type changed through BM_SETSTYLE counts from the next
// message on. The types are values within the mask, not separate flags, and must be compared
// whole.
UINT type_of(HWND h) { return style_of(h) & BS_TYPEMASK; }
bool is_checkable(UINT t) {
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_RADIOBUTTON || t == BS_3STATE || t == BS_AUTO3STATE ||
         t == BS_AUTORADIOBUTTON;
}
bool is_radio(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

// The parent does all the drawing, synchronously, inside WM_DRAWITEM; action tells it whether the
// whole button, the pressed look or the focus changed.
void draw_owner(HWND h, Button *s, HDC dc, UINT action) {
  DRAWITEMSTRUCT di{};
  di.CtlType = ODT_BUTTON;
  di.CtlID = static_cast<UINT>(id_of(h));
  di.itemID = 0;
  di.itemAction = action;
  di.itemState = (s->pushed ? ODS_SELECTED : 0) | (s->focus ? ODS_FOCUS : 0) |
                 (IsWindowEnabled(h) ? 0 : ODS_DISABLED) | (s->check == BST_CHECKED ? ODS_CHECKED : 0);
  di.hwndItem = h;
  di.hDC = dc;
  GetClientRect(h, &di.rcItem);
  SendMessageW(GetParent(h), WM_DRAWITEM, static_cast<WPARAM>(di.CtlID), reinterpret_cast<LPARAM>(&di));
}

// An enabled button keeps whatever text colour the caller or the parent's colour message put in
// the DC; only the disabled case overrides it.
void draw_text(HWND h, HDC dc, RECT r, UINT format, bool enabled) {
  std::u16string t = window_text(h);
  SetBkMode(dc, TRANSPARENT);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextW(dc, reinterpret_cast<LPCWSTR>(t.c_str()), static_cast<int>(t.size()), &r, format);
}

// Draws the whole button whatever the action is; action matters to owner-drawn buttons alone.
void paint(HWND h, Button *s, HDC dc, UINT action) {
  UINT t = type_of(h);
  DWORD style = style_of(h);
  bool enabled = IsWindowEnabled(h) != FALSE;
  RECT rc;
  GetClientRect(h, &rc);
  if (t == BS_OWNERDRAW) {
    draw_owner(h, s, dc, action);
    return;
  }
  // Put back at the end, because the DC belongs to the caller.
  HGDIOBJ old_font = SelectObject(dc, font_for(s));
  if (t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_PUSHBOX || t == BS_USERBUTTON) {
    HBRUSH bg = ctl_color(h, dc, WM_CTLCOLORBTN);
    FillRect(dc, &rc, bg);
    RECT r = rc;
    fill_sys(dc, r, COLOR_BTNFACE);
    if (t == BS_DEFPUSHBUTTON) {
      FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
      // The default button's dark frame takes one pixel on each side, so the edge and the focus
      // rectangle move inwards.
      InflateRect(&r, -1, -1);
    }
    DrawEdge(dc, &r, s->pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
    RECT tr = r;
    // The text shifts one pixel right and down with the sunken edge, which makes the face seem to
    // move.
    if (s->pushed) OffsetRect(&tr, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    draw_text(h, dc, tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled);
    if (s->focus) {
      RECT f = r;
      InflateRect(&f, -2, -2);
      DrawFocusRect(dc, &f);
    }
  } else if (t == BS_GROUPBOX) {
    HBRUSH bg = ctl_color(h, dc, WM_CTLCOLORSTATIC);
    int fh = font_height(font_for(s));
    RECT frame = rc;
    // The frame starts at half the text height so that its top line runs through the middle of the
    // caption.
    frame.top += fh / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    std::u16string text = window_text(h);
    if (!text.empty()) {
      SIZE sz{};
      GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &sz);
      // Covers the frame line behind the caption with 2 pixels to spare on both sides: text 40
      // wide gets the span 8 to 52 and starts at 10.
      RECT tr{rc.left + 8, rc.top, rc.left + 8 + sz.cx + 4, rc.top + fh};
      FillRect(dc, &tr, bg);
      tr.left += 2;
      draw_text(h, dc, tr, DT_LEFT | DT_SINGLELINE, enabled);
    }
  } else {
    HBRUSH bg = ctl_color(h, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &rc, bg);
    int box = 13;
    bool left_text = (style & BS_LEFTTEXT) != 0;
    // Centres the 13-pixel box vertically: in a client area 21 high it runs from 4 to 17.
    RECT br{left_text ? rc.right - box : rc.left, (rc.top + rc.bottom - box) / 2, 0, 0};
    br.right = br.left + box;
    br.bottom = br.top + box;
    // The three-state look is used only for the indeterminate value; a three-state box that is
    // plainly checked or unchecked draws as an ordinary check box.
    UINT st = is_radio(t) ? DFCS_BUTTONRADIO : (t == BS_3STATE || t == BS_AUTO3STATE) && s->check == BST_INDETERMINATE
                                                   ? DFCS_BUTTON3STATE
                                                   : DFCS_BUTTONCHECK;
    if (s->check != BST_UNCHECKED) st |= DFCS_CHECKED;
    if (s->pushed) st |= DFCS_PUSHED;
    if (!enabled) st |= DFCS_INACTIVE;
    DrawFrameControl(dc, &br, DFC_BUTTON, st);
    RECT tr = rc;
    if (left_text)
      tr.right -= box + 4;
    else
      tr.left += box + 4;
    std::u16string text = window_text(h);
    if (!text.empty()) {
      draw_text(h, dc, tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE, enabled);
      if (s->focus) {
        RECT m = tr;
        // DT_CALCRECT only measures, and does so from the top of the rectangle, so the result is
        // then centred by hand to match the DT_VCENTER text. With a 21-pixel area and text 15
        // high, the focus rectangle runs from 3 to 18.
        DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &m,
                  DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
        int hgt = m.bottom - m.top;
        m.top = (tr.top + tr.bottom - hgt) / 2;
        m.bottom = m.top + hgt;
        InflateRect(&m, 1, 0);
        // Long text may measure wider than the button, so the focus rectangle is cut to the client
        // area.
        IntersectRect(&m, &m, &rc);
        DrawFocusRect(dc, &m);
      }
    }
  }
  SelectObject(dc, old_font);
}

void redraw(HWND h, Button *s, UINT action) {
  draw_now(h, [&](HDC dc) { paint(h, s, dc, action); });
}

// Unchecks the other automatic radio buttons of h's group.
void uncheck_group(HWND h) {
  HWND parent = GetParent(h);
  if (!parent) return;
  HWND first = GetWindow(h, GW_HWNDFIRST);
  // The group starts at the nearest WS_GROUP at or before h.
  HWND start = first;
  // Walks the siblings in z-order up to h, the latest WS_GROUP winning. The style test comes
  // before the stop, so an h that itself has WS_GROUP starts its own group. With no WS_GROUP
  // found, the group starts at the first sibling.
  for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (has_style(c, WS_GROUP)) start = c;
    if (c == h) break;
  }
  for (HWND c = start; c; c = GetWindow(c, GW_HWNDNEXT)) {
    // The starting window usually has WS_GROUP itself, so only a later one ends the group.
    if (c != start && has_style(c, WS_GROUP)) break;
    if (c == h) continue;
    if (type_of(c) == BS_AUTORADIOBUTTON) {
      char16_t cls[16] = {};
      GetClassNameW(c, reinterpret_cast<LPWSTR>(cls), 16);
      // The type bits mean something else in other classes, so the class is checked before
      // messages are sent. BM_SETCHECK also redraws the button and drops its tab stop, and it
      // never calls back into this function.
      if (iequal(cls, u"button") && SendMessageW(c, BM_GETCHECK, 0, 0) != BST_UNCHECKED)
        SendMessageW(c, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

// A click: automatic buttons change first, then the parent hears BN_CLICKED.
void click(HWND h, Button *s) {
  UINT t = type_of(h);
  if (t == BS_AUTOCHECKBOX) {
    SendMessageW(h, BM_SETCHECK, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
  } else if (t == BS_AUTO3STATE) {
    // Steps unchecked, checked, indeterminate and round again: 0 to 1, 1 to 2, 2 to 0.
    SendMessageW(h, BM_SETCHECK, (s->check + 1) % 3, 0);
  } else if (t == BS_AUTORADIOBUTTON) {
    SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
    // Only a click clears the group; a program that sends BM_SETCHECK to one radio button leaves
    // its neighbours as they are.
    uncheck_group(h);
  }
  notify(h, BN_CLICKED);
}

void set_pushed(HWND h, Button *s, bool pushed) {
  // Mouse moves and key repeats call this over and over; without the test each would redraw and
  // notify again.
  if (s->pushed == pushed) return;
  s->pushed = pushed;
  if (has_style(h, BS_NOTIFY)) notify(h, pushed ? BN_HILITE : BN_UNHILITE);
  redraw(h, s, ODA_SELECT);
}

bool inside(HWND h, LPARAM lp) {
  RECT rc;
  GetClientRect(h, &rc);
  // The signed macros matter: while the mouse is captured, positions left of or above the button
  // are negative.
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  return PtInRect(&rc, pt) != FALSE;
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Button *s = lifecycle<Button>(h, msg);
  if (!s) return DefWindowProcW(h, msg, wp, lp);
  LRESULT r = 0;
  if (font_message(s, h, msg, wp, lp, &r)) return r;
  UINT t = type_of(h);
  switch (msg) {
    case WM_GETDLGCODE:
      switch (t) {
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON: case BS_PUSHBOX: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
      }
    case WM_NCHITTEST:
      // Lets the mouse reach the controls that the group box surrounds.
      if (t == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProcW(h, msg, wp, lp);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return paint_message(h, [&](HDC dc) { paint(h, s, dc, ODA_DRAWENTIRE); });
    case WM_SETTEXT:
      // The new text must be stored before the repaint reads it.
      r = DefWindowProcW(h, msg, wp, lp);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case BM_GETCHECK: return is_checkable(t) ? s->check : BST_UNCHECKED;
    case BM_SETCHECK: {
      if (!is_checkable(t)) return 0;
      UINT v = static_cast<UINT>(wp);
      // Out-of-range values count as checked, and so does indeterminate on a button without a
      // third state: 5 becomes 1, and 2 on a plain check box becomes 1.
      if (v > BST_INDETERMINATE) v = BST_CHECKED;
      if (v == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) v = BST_CHECKED;
      if (v != s->check) {
        s->check = v;
        if (is_radio(t)) {
          DWORD st = style_of(h);
          // The tab stop follows the checked radio button, so the Tab key enters the group at the
          // current choice.
          SetWindowLongW(h, GWL_STYLE, static_cast<LONG>(v ? st | WS_TABSTOP : st & ~static_cast<DWORD>(WS_TABSTOP)));
        }
        redraw(h, s, ODA_DRAWENTIRE);
      }
      return 0;
    }
    case BM_GETSTATE:
      // The check value fills the low two bits and the others lie above it: checked, pushed and
      // focused gives 1 + 4 + 8 = 13.
      return (is_checkable(t) ? s->check : 0) | (s->pushed ? BST_PUSHED : 0) | (s->focus ? BST_FOCUS : 0);
    case BM_SETSTATE: set_pushed(h, s, wp != 0); return 0;
    case BM_SETSTYLE: {
      DWORD st = style_of(h);
      // Only the low word, which holds the button styles, is replaced; window styles such as
      // WS_VISIBLE and WS_TABSTOP stay.
      DWORD ns = (st & 0xFFFF0000u) | (static_cast<DWORD>(wp) & 0xFFFFu);
      if (ns != st) SetWindowLongW(h, GWL_STYLE, static_cast<LONG>(ns));
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK: {
      // Delivered also for a hidden button; a disabled one takes no click.
      if (!IsWindowEnabled(h)) return 0;
      RECT rc;
      GetClientRect(h, &rc);
      // The press and release go to the centre, which is inside the button, so a scripted click
      // takes the same path as a real one, focus and notifications included.
      LPARAM at = MAKELPARAM((rc.right) / 2, (rc.bottom) / 2);
      SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
      SendMessageW(h, WM_LBUTTONUP, 0, at);
      return 0;
    }
    case BM_SETIMAGE: {
      // The sender gets the previous handle back; nothing is freed here.
      HANDLE old = s->image;
      s->image = reinterpret_cast<HANDLE>(lp);
      InvalidateRect(h, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE: return reinterpret_cast<LRESULT>(s->image);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (t == BS_GROUPBOX) return 0;
      if (GetFocus() != h) SetFocus(h);
      // Capture brings moves and the release here even when the pointer has left the button. A
      // double click is handled as a second press, so two quick clicks count as two.
      SetCapture(h);
      s->mouse_tracking = true;
      set_pushed(h, s, true);
      if (msg == WM_LBUTTONDBLCLK && (has_style(h, BS_NOTIFY) || is_radio(t) || t == BS_OWNERDRAW))
        notify(h, BN_DOUBLECLICKED);
      return 0;
    case WM_MOUSEMOVE:
      // Sliding off the button lifts it and sliding back presses it again.
      if (s->mouse_tracking) set_pushed(h, s, inside(h, lp));
      return 0;
    case WM_LBUTTONUP: {
      if (!s->mouse_tracking) return 0;
      bool in = inside(h, lp);
      // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED at
      // once and that handler would treat the press as cancelled. The button is also drawn up
      // before click lets the parent run its handler.
      s->mouse_tracking = false;
      if (GetCapture() == h) ReleaseCapture();
      set_pushed(h, s, false);
      if (in) click(h, s);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window took the mouse in the middle of a press: the button comes up and no click
      // follows.
      if (s->mouse_tracking) {
        s->mouse_tracking = false;
        set_pushed(h, s, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_SPACE && t != BS_GROUPBOX) {
        s->key_down = true;
        set_pushed(h, s, true);
      }
      return DefWindowProcW(h, msg, wp, lp);  // F1 asks for help
    case WM_KEYUP:
      // Requires that the press began here, so releasing a space bar pressed in another window
      // clicks nothing.
      if (wp == VK_SPACE && s->key_down) {
        s->key_down = false;
        set_pushed(h, s, false);
        click(h, s);
      }
      return 0;
    case WM_SETFOCUS:
      s->focus = true;
      redraw(h, s, ODA_FOCUS);
      if (has_style(h, BS_NOTIFY)) notify(h, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focus = false;
      // Losing focus cancels a space-bar press without a click; the redraw below shows the button
      // up.
      if (s->key_down) {
        s->key_down = false;
        s->pushed = false;
      }
      // The release sends WM_CAPTURECHANGED, which ends the mouse press.
      if (s->mouse_tracking && GetCapture() == h) ReleaseCapture();
      redraw(h, s, ODA_FOCUS);
      if (has_style(h, BS_NOTIFY)) notify(h, BN_KILLFOCUS);
      return 0;
    default: return DefWindowProcW(h, msg, wp, lp);
  }
}

}  // namespace plat::ui::ctl
