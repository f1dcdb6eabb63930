// DefWindowProcW: the default handling of every message a window procedure passes on.
#include <windows.h>

#include <cstring>

#include "core/text.h"
#include "user32/ctl_common.h"
#include "user32/wm.h"

using namespace plat;
using namespace plat::ui;

namespace {

// Gives each window message its default effect, from hit testing and text storage to focus,
// closing and control colours. DefWindowProcW offers a message to window_bar_message first and
// otherwise switches on it. Window state is reached through window_locked while wm_mutex is held,
// and a null result means the window is gone. Handlers that send further messages copy what they
// need and release the mutex beforehand. Several defaults work by such chains: SC_CLOSE sends
// WM_CLOSE, which destroys the window, and WM_WINDOWPOSCHANGED produces WM_SIZE and WM_MOVE.
LRESULT hit_test(HWND hwnd, POINT screen) {
  Lock lk(wm_mutex());
  auto w = window_locked(hwnd);
  if (!w) return HTNOWHERE;
  RECT wr = window_rect_screen(w.get());
  if (!PtInRect(&wr, screen)) return HTNOWHERE;
  RECT cr = client_rect_screen(w.get());
  if (PtInRect(&cr, screen)) return HTCLIENT;
  DWORD style = w->style;
  RECT ins = nonclient_insets(style, w->ex_style, false);
  LONG x = screen.x - wr.left, y = screen.y - wr.top;
  LONG width = wr.right - wr.left, height = wr.bottom - wr.top;
  if (style & WS_THICKFRAME) {
    int fx = sys_metric(SM_CXFRAME), fy = sys_metric(SM_CYFRAME);
    // With fx 4 and width 200, x from 0 to 3 is left and 196 to 199 is right. Corners are tested
    // before sides because a corner point satisfies both. In a window narrower than two frames,
    // left wins over right.
    bool l = x < fx, r = x >= width - fx, t = y < fy, b = y >= height - fy;
    if (t && l) return HTTOPLEFT;
    if (t && r) return HTTOPRIGHT;
    if (b && l) return HTBOTTOMLEFT;
    if (b && r) return HTBOTTOMRIGHT;
    if (l) return HTLEFT;
    if (r) return HTRIGHT;
    if (t) return HTTOP;
    if (b) return HTBOTTOM;
  }
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so a plain nonzero test would also accept a
  // window with just a border.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    // Insets computed without the caption give the frame alone, so cy counts from the top of the
    // caption: y 10 with a frame of 4 gives 6.
    RECT frame = nonclient_insets(style & ~WS_CAPTION, w->ex_style, false);
    int cap = sys_metric(SM_CYCAPTION);
    LONG cy = y - frame.top;
    if (cy >= 0 && cy < cap) {
      int box = sys_metric(SM_CXSIZE);
      if ((style & WS_SYSMENU) && x - frame.left < box) return HTSYSMENU;
      if ((style & WS_SYSMENU) && x >= width - frame.right - box) return HTCLOSE;
      return HTCAPTION;
    }
  }
  // The bars lie outside the client rectangle, in the strips WM_NCCALCSIZE takes off its right and
  // bottom. The corner where both bars meet matches neither test and ends as HTBORDER.
  if ((style & WS_VSCROLL) && screen.x >= cr.right && screen.y >= cr.top && screen.y < cr.bottom) return HTVSCROLL;
  if ((style & WS_HSCROLL) && screen.y >= cr.bottom && screen.x >= cr.left && screen.x < cr.right) return HTHSCROLL;
  (void)ins;
  return HTBORDER;
}

// Returns the handle after releasing the mutex, so callers can send to the parent without holding
// it. Top-level and unknown windows give null.
HWND parent_of_child(HWND hwnd) {
  Lock lk(wm_mutex());
  auto w = window_locked(hwnd);
  return (w && w->is_child()) ? w->parent->handle : nullptr;
}

LRESULT set_cursor(HWND hwnd, WPARAM wp, LPARAM lp) {
  // The parent decides first.
  if (HWND p = parent_of_child(hwnd))
    if (SendMessageW(p, WM_SETCURSOR, wp, lp)) return TRUE;
  SHORT ht = static_cast<SHORT>(LOWORD(lp));
  HCURSOR c = nullptr;
  if (ht == HTCLIENT) {
    Lock lk(wm_mutex());
    auto w = window_locked(hwnd);
    c = w ? w->cls->cursor : nullptr;
    // Without a class cursor the current one stays, and FALSE reports that nothing was set.
    if (!c) return FALSE;
  } else {
    c = LoadCursorW(nullptr, IDC_ARROW);
  }
  SetCursor(c);
  return ht == HTCLIENT;
}

// The message goes to hwnd, but the structure describes the focused window, falling back to hwnd
// when nothing has the focus. The default WM_HELP handling then carries it up the parents.
void help(HWND hwnd) {
  HELPINFO hi{};
  hi.cbSize = sizeof hi;
  hi.iContextType = HELPINFO_WINDOW;
  HWND target = GetFocus();
  if (!target) target = hwnd;
  hi.iCtrlId = GetDlgCtrlID(target);
  hi.hItemHandle = target;
  hi.dwContextId = 0;
  GetCursorPos(&hi.MousePos);
  SendMessageW(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
}

// Alt pressed and released with no other key between enters the menu.
thread_local bool t_alt_alone = false;

}  // namespace

WINUSERAPI LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT bar_result = 0;
  // A nonzero return claims the message, and the switch below never sees it.
  if (ctl::window_bar_message(hwnd, msg, wp, lp, &bar_result)) return bar_result;
  switch (msg) {
    case WM_NCCREATE: {
      auto *cs = reinterpret_cast<CREATESTRUCTW *>(lp);
      // An integer atom in lpszName is not a pointer, so it must be ruled out before the text is
      // copied.
      if (cs && cs->lpszName && !is_int_atom(cs->lpszName)) {
        Lock lk(wm_mutex());
        if (auto w = window_locked(hwnd)) w->text = cs->lpszName;
      }
      // FALSE would abort the creation of the window.
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      auto *r = reinterpret_cast<RECT *>(lp);
      if (!r) return 0;
      Lock lk(wm_mutex());
      auto w = window_locked(hwnd);
      if (!w) return 0;
      // For a child window id is a control number, so a nonzero value means a menu just for the
      // others.
      bool menu = !w->is_child() && w->id != 0;
      RECT ins = nonclient_insets(w->style, w->ex_style, menu);
      if (w->style & WS_VSCROLL) ins.right += sys_metric(SM_CXVSCROLL);
      if (w->style & WS_HSCROLL) ins.bottom += sys_metric(SM_CYHSCROLL);
      // Has to come after the scroll bar additions, since it cancels those as well.
      if (w->minimized) ins = RECT{0, 0, 0, 0};
      r->left += ins.left;
      r->top += ins.top;
      r->right -= ins.right;
      r->bottom -= ins.bottom;
      // Keeps the client size from going negative: edges 0 and 10 with insets of 8 become 8 and 2,
      // and right is then raised to 8, a width of 0.
      if (r->right < r->left) r->right = r->left;
      if (r->bottom < r->top) r->bottom = r->top;
      return 0;
    }
    case WM_SETTEXT: {
      Lock lk(wm_mutex());
      auto w = window_locked(hwnd);
      if (!w) return FALSE;
      auto *t = reinterpret_cast<LPCWSTR>(lp);
      w->text = t ? t : u"";
      // The title shows in a top-level caption, so that frame is marked for repainting; nothing is
      // drawn while the mutex is held.
      if (!w->is_child() && (w->style & WS_CAPTION) == WS_CAPTION) w->ncpaint_pending = true;
      return TRUE;
    }
    case WM_GETTEXT: {
      auto *buf = reinterpret_cast<LPWSTR>(lp);
      // A capacity of 0 leaves no room even for a terminator.
      if (!buf || wp == 0) return 0;
      Lock lk(wm_mutex());
      auto w = window_locked(hwnd);
      if (!w) return 0;
      return static_cast<LRESULT>(copy_truncated(w->text, buf, static_cast<size_t>(wp)));
    }
    case WM_GETTEXTLENGTH: {
      Lock lk(wm_mutex());
      auto w = window_locked(hwnd);
      return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    // The macros sign-extend, so points left of or above the primary monitor survive: a low word
    // of 0xFFF6 is -10.
    case WM_NCHITTEST: return hit_test(hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    case WM_SETCURSOR: return set_cursor(hwnd, wp, lp);
    case WM_ERASEBKGND: erase_background(hwnd, reinterpret_cast<HDC>(wp)); return 1;
    case WM_NCPAINT: draw_nonclient(hwnd); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The pair validates the update region even though nothing is drawn. Without it WM_PAINT
      // would keep coming.
      if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SYNCPAINT: RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_ERASENOW); return 0;
    case WM_SETREDRAW: {
      Lock lk(wm_mutex());
      // Just flips the flag; turning redraw on again repaints nothing by itself.
      if (auto w = window_locked(hwnd)) w->redraw_off = !wp;
      return 0;
    }
    case WM_QUERYOPEN:
    case WM_QUERYENDSESSION: return TRUE;
    case WM_NCACTIVATE: {
      Lock lk(wm_mutex());
      if (auto w = window_locked(hwnd)) w->ncpaint_pending = true;
      return TRUE;
    }
    case WM_ACTIVATE:
      // A nonzero high word means the window is minimized, and it then takes no focus.
      if (LOWORD(wp) != WA_INACTIVE && !(HIWORD(wp))) {
        // The activated window gives the focus to itself unless a child of it has it.
        HWND f = GetFocus();
        if (!f || (f != hwnd && !IsChild(hwnd, f))) SetFocus(hwnd);
      }
      return 0;
    case WM_MOUSEACTIVATE: {
      if (HWND p = parent_of_child(hwnd)) {
        LRESULT r = SendMessageW(p, WM_MOUSEACTIVATE, wp, lp);
        // A nonzero answer from the parent overrides the default activation.
        if (r) return r;
      }
      return MA_ACTIVATE;
    }
    case WM_WINDOWPOSCHANGED: {
      auto *pos = reinterpret_cast<WINDOWPOS *>(lp);
      if (!pos) return 0;
      RECT c;
      bool minimized;
      {
        // The snapshot lets the mutex go before WM_SIZE and WM_MOVE run arbitrary window code.
        Lock lk(wm_mutex());
        auto w = window_locked(hwnd);
        if (!w) return 0;
        c = w->client;
        minimized = w->minimized;
      }
      // A frame change can alter the client area at the same outer size, so it sends WM_SIZE even
      // with SWP_NOSIZE. A window procedure that keeps WM_WINDOWPOSCHANGED to itself gets neither
      // WM_SIZE nor WM_MOVE from here.
      if (!(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_FRAMECHANGED)) {
        WPARAM kind = minimized ? SIZE_MINIMIZED : (IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED);
        SendMessageW(hwnd, WM_SIZE, kind, MAKELPARAM(c.right - c.left, c.bottom - c.top));
      }
      if (!(pos->flags & SWP_NOMOVE)) SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
      return 0;
    }
    case WM_SYSCOMMAND:
      // The low four bits are used by the system and must be masked off: 0xF063 still means
      // SC_CLOSE, 0xF060.
      switch (wp & 0xFFF0) {
        case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        case SC_CONTEXTHELP: return 0;
        case SC_KEYMENU: return 0;  // there is no menu loop in a headless session
        default: return 0;
      }
    case WM_SYSKEYDOWN:
      // Another key clears the flag. In Alt+F4, Alt sets it, F4 resets it, and releasing Alt then
      // sends no SC_KEYMENU.
      t_alt_alone = wp == VK_MENU;
      // Bit 29 of lp tells that Alt is down. The command goes to the root window, so pressing the
      // keys in a child closes the whole top-level window.
      if (wp == VK_F4 && (lp & (1 << 29))) {
        HWND top = GetAncestor(hwnd, GA_ROOT);
        SendMessageW(top ? top : hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      } else if (wp == VK_F10) {
        HWND top = GetAncestor(hwnd, GA_ROOT);
        SendMessageW(top ? top : hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSKEYUP:
      if (wp == VK_MENU && t_alt_alone) {
        t_alt_alone = false;
        HWND top = GetAncestor(hwnd, GA_ROOT);
        SendMessageW(top ? top : hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSCHAR:
      if (wp != ' ' && (lp & (1 << 29))) {
        HWND top = GetAncestor(hwnd, GA_ROOT);
        // The character travels as lParam, so a window procedure that handles SC_KEYMENU can tell
        // which key was pressed.
        SendMessageW(top ? top : hwnd, WM_SYSCOMMAND, SC_KEYMENU, wp);
      }
      return 0;
    case WM_KEYDOWN:
      t_alt_alone = false;
      if (wp == VK_F1) help(hwnd);
      return 0;
    case WM_HELP:
    case WM_CONTEXTMENU:
      // Not handled here: the parent gets its chance.
      if (HWND p = parent_of_child(hwnd)) return SendMessageW(p, msg, msg == WM_CONTEXTMENU ? wp : wp, lp);
      return 0;
    case WM_RBUTTONUP: {
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      // The click arrives in client coordinates, while WM_CONTEXTMENU carries screen coordinates.
      ClientToScreen(hwnd, &pt);
      SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(pt.x, pt.y));
      return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wp);
      // Edits and list boxes get the window colours, the rest the button face. Text background and
      // returned brush use the same colour, so text cells blend into the filled area. The brush
      // belongs to the system and must not be deleted by the receiver.
      bool window_like = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(window_like ? COLOR_WINDOW : COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(window_like ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    case WM_CTLCOLORSCROLLBAR: {
      HDC dc = reinterpret_cast<HDC>(wp);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_SCROLLBAR));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
    }
    case WM_SETICON: {
      Lock lk(wm_mutex());
      auto w = window_locked(hwnd);
      if (!w) return 0;
      // Values other than ICON_SMALL select the big slot, here and in WM_GETICON. The old handle
      // is returned and not destroyed.
      HICON &slot = wp == ICON_SMALL ? w->icon_small : w->icon_big;
      HICON old = slot;
      slot = reinterpret_cast<HICON>(lp);
      w->ncpaint_pending = true;
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON: {
      Lock lk(wm_mutex());
      auto w = window_locked(hwnd);
      if (!w) return 0;
      return reinterpret_cast<LRESULT>(wp == ICON_SMALL ? w->icon_small : w->icon_big);
    }
    case WM_SHOWWINDOW:
    case WM_CANCELMODE:
      // Capture is released only if this very window holds it; WM_SHOWWINDOW shares the case and
      // does nothing.
      if (msg == WM_CANCELMODE && GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_GETDLGCODE:
    case WM_GETFONT:
    case WM_GETMINMAXINFO:
      return 0;
    case WM_NOTIFYFORMAT: return 2;  // NFR_UNICODE
    default: return 0;
  }
}
