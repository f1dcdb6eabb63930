// Visibility, state and position: ShowWindow, IsWindowVisible, IsIconic, IsZoomed,
// EnableWindow, IsWindowEnabled, SetWindowPos, MoveWindow, BringWindowToTop and the deferred
// batch (BeginDeferWindowPos, DeferWindowPos, EndDeferWindowPos).
//
// A deferred batch changes nothing until EndDeferWindowPos: until then the style bits and
// IsWindowVisible answer the old state, and a failed DeferWindowPos drops the whole batch, so
// no window of it moves.
#include <windows.h>

#include <algorithm>

#include "core/faults.h"
#include "user32/wm.h"

using namespace plat;
using namespace plat::ui;

namespace {

// Changes where windows stand, how large they are, their z-order and whether they show, with
// set_window_pos doing the work that ShowWindow, MoveWindow, BringWindowToTop and the deferred
// batch ask for through different flags. It works in short stretches under wm_mutex and releases
// the mutex before each message to the window. A handler may destroy the window meanwhile, so each
// stretch looks the handle up again and gives up if it is gone. A DeferBatch stores the arguments
// of such calls behind a handle, and EndDeferWindowPos replays them in order.
struct DeferBatch : Object {
  ObjectKind kind() const override { return ObjectKind::Other; }
  std::vector<WINDOWPOS> items;
};

// The front of the parent's children vector is the top of the z-order. With children A, B, C,
// placing C after A first erases C, leaving A, B, then inserts behind A to give A, C, B. A window
// without a parent has no siblings to be ordered among.
void place_in_z_order_locked(Window *w, HWND after) {
  Window *p = w->parent;
  if (!p) return;
  auto &v = p->children;
  auto it = std::find_if(v.begin(), v.end(), [w](const std::shared_ptr<Window> &c) { return c.get() == w; });
  if (it == v.end()) return;
  // This reference carries the window across the erase, which drops the one held by the vector.
  std::shared_ptr<Window> keep = *it;
  v.erase(it);
  // HWND_TOP is the null handle, so a null after also means the front. It leaves WS_EX_TOPMOST as
  // it was; only the other two values change that bit.
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    v.insert(v.begin(), keep);
    if (after == HWND_TOPMOST) keep->ex_style |= WS_EX_TOPMOST;
    if (after == HWND_NOTOPMOST) keep->ex_style &= ~WS_EX_TOPMOST;
    return;
  }
  if (after == HWND_BOTTOM) {
    v.push_back(keep);
    return;
  }
  auto at = std::find_if(v.begin(), v.end(), [after](const std::shared_ptr<Window> &c) { return c->handle == after; });
  // A handle that is not among the siblings puts the window at the front.
  if (at == v.end())
    v.insert(v.begin(), keep);
  else
    v.insert(at + 1, keep);
}

}  // namespace

namespace plat::ui {

// The whole of SetWindowPos for one window.
BOOL set_window_pos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  WINDOWPOS wp{hwnd, after, x, y, cx, cy, flags};
  {
    Lock lk(wm_mutex());
    auto w = window_or_error_locked(hwnd);
    if (!w || w->is_desktop()) return FALSE;
    // Coordinates the caller told us to ignore are filled in from the current rectangle, so the
    // WM_WINDOWPOSCHANGING handler sees real numbers and new_rect can be built from wp whatever
    // the flags.
    if (flags & SWP_NOMOVE) wp.x = w->rect.left, wp.y = w->rect.top;
    if (flags & SWP_NOSIZE) wp.cx = w->rect.right - w->rect.left, wp.cy = w->rect.bottom - w->rect.top;
    // Showing a visible window or hiding a hidden one drops its flag, so shown and hidden below
    // stand for a real change unless the handler edits the flags.
    if (w->style & WS_VISIBLE) wp.flags &= ~SWP_SHOWWINDOW;
    if (!(w->style & WS_VISIBLE)) wp.flags &= ~SWP_HIDEWINDOW;
  }
  // The handler gets a pointer to wp and may alter place, size, order or flags. The steps that
  // follow therefore read wp, and negative sizes are clamped only after this call.
  if (!(flags & SWP_NOSENDCHANGING)) call_window(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  if (wp.cx < 0) wp.cx = 0;
  if (wp.cy < 0) wp.cy = 0;
  RECT new_rect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
  bool moved, sized, shown, hidden;
  {
    Lock lk(wm_mutex());
    auto w = window_or_error_locked(hwnd);
    if (!w) return FALSE;
    // Compared with the actual rectangle, not taken from the flags: a call that names the present
    // position counts as not moved.
    moved = new_rect.left != w->rect.left || new_rect.top != w->rect.top;
    sized = (new_rect.right - new_rect.left) != (w->rect.right - w->rect.left) ||
            (new_rect.bottom - new_rect.top) != (w->rect.bottom - w->rect.top);
    shown = (wp.flags & SWP_SHOWWINDOW) != 0;
    hidden = (wp.flags & SWP_HIDEWINDOW) != 0;
    bool was_visible = (w->style & WS_VISIBLE) != 0;
    bool redraw = !(wp.flags & SWP_NOREDRAW);
    // Must run before the rectangle, order and style change, while the window still describes the
    // area it is about to leave.
    if (was_visible && redraw && (moved || sized || hidden || !(wp.flags & SWP_NOZORDER)))
      invalidate_parent_area_locked(w.get());
    if (!(wp.flags & SWP_NOZORDER)) place_in_z_order_locked(w.get(), wp.hwndInsertAfter);
  }
  // The client area follows from the frame of the new rectangle.
  RECT calc = new_rect;
  // The window is asked for its client area only when the frame may differ. It receives the
  // proposed rectangle, the old window rectangle and the old client area, and leaves the new
  // client area in rgrc[0]. Otherwise the present client area is kept.
  if (sized || moved || (wp.flags & SWP_FRAMECHANGED)) {
    NCCALCSIZE_PARAMS p{};
    {
      Lock lk(wm_mutex());
      auto w = window_locked(hwnd);
      if (!w) return FALSE;
      p.rgrc[0] = new_rect;
      p.rgrc[1] = w->rect;
      p.rgrc[2] = w->client;
    }
    p.lppos = &wp;
    call_window(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    calc = p.rgrc[0];
  } else {
    Lock lk(wm_mutex());
    auto w = window_locked(hwnd);
    if (!w) return FALSE;
    calc = w->client;
  }
  {
    Lock lk(wm_mutex());
    auto w = window_or_error_locked(hwnd);
    if (!w) return FALSE;
    // A window smaller than its frame would get an inverted client area. With 4 pixels of frame on
    // each side and a width of 5 at x = 0, left is 4 and right is 1, so right becomes 4 and the
    // width 0.
    if (calc.right < calc.left) calc.right = calc.left;
    if (calc.bottom < calc.top) calc.bottom = calc.top;
    RECT old_client = w->client;
    // Rectangle, client area and visibility are committed under one lock, so no other holder of
    // the mutex sees a mix of old and new.
    w->rect = new_rect;
    w->client = calc;
    if (shown) w->style |= WS_VISIBLE;
    if (hidden) w->style &= ~WS_VISIBLE;
    bool redraw = !(wp.flags & SWP_NOREDRAW);
    if ((w->style & WS_VISIBLE) && redraw) {
      bool client_resized = (old_client.right - old_client.left) != (calc.right - calc.left) ||
                            (old_client.bottom - old_client.top) != (calc.bottom - calc.top);
      if (shown || moved || sized || (wp.flags & SWP_FRAMECHANGED) || !(wp.flags & SWP_NOZORDER)) {
        // Only the frame is marked for painting when a top-level window with a surface keeps its
        // client size, place and order, as with SWP_FRAMECHANGED alone. In the other cases here
        // the window is invalidated.
        bool full = shown || moved || (client_resized && (w->cls->style & (CS_HREDRAW | CS_VREDRAW))) ||
                    !(wp.flags & SWP_NOZORDER) || !w->parent->is_desktop() || w->surface == nullptr;
        if (full || client_resized) invalidate_locked(w.get(), nullptr, true, true, true);
        else w->ncpaint_pending = true;
      }
    }
    if (hidden) {
      // A hidden window keeps no focus.
      Queue &q = my_queue_locked();
      // Climbs from the focus window through its parents, stopping at a top-level window. If an
      // edit field has the focus and its dialog is hidden, the second step meets hwnd and clears
      // the focus.
      for (HWND f = q.focus; f;) {
        if (f == hwnd) {
          q.focus = nullptr;
          break;
        }
        auto fw = window_locked(f);
        f = fw && fw->is_child() ? fw->parent->handle : nullptr;
      }
    }
  }
  // The flags are rewritten so that WM_WINDOWPOSCHANGED reports what really happened, whatever the
  // caller passed.
  if (moved) wp.flags &= ~SWP_NOMOVE;
  if (sized) wp.flags &= ~SWP_NOSIZE;
  if (!moved) wp.flags |= SWP_NOMOVE;
  if (!sized) wp.flags |= SWP_NOSIZE;
  call_window(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  bool top_level;
  {
    Lock lk(wm_mutex());
    auto w = window_locked(hwnd);
    top_level = w && !w->is_child();
  }
  // Uses the caller's flags, not those the handler may have edited. BringWindowToTop sets neither
  // SWP_NOZORDER nor SWP_NOACTIVATE and so activates a top-level window; MoveWindow sets both and
  // does not.
  if (top_level && !(flags & SWP_NOACTIVATE) && (shown || !(flags & SWP_NOZORDER)) && !hidden)
    activate_window(hwnd, true);
  return TRUE;
}

}  // namespace plat::ui

WINUSERAPI BOOL WINAPI SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  return set_window_pos(hwnd, after, x, y, cx, cy, flags);
}

WINUSERAPI BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  // The null after would mean the top; SWP_NOZORDER keeps it from being used.
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

WINUSERAPI BOOL WINAPI BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Takes a snapshot of the state first, because the result is the visibility before the call and
// the messages sent on the way may change it.
WINUSERAPI BOOL WINAPI ShowWindow(HWND hwnd, int cmd) {
  bool was_visible, minimized, child;
  RECT rect;
  {
    Lock lk(wm_mutex());
    auto w = window_or_error_locked(hwnd);
    if (!w) return FALSE;
    was_visible = (w->style & WS_VISIBLE) != 0;
    minimized = w->minimized;
    child = w->is_child();
    rect = w->rect;
  }
  UINT swp = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
  switch (cmd) {
    case SW_HIDE:
      if (!was_visible) return FALSE;
      // Sent before the style changes, so the handler still finds the window visible.
      SendMessageW(hwnd, WM_SHOWWINDOW, FALSE, 0);
      SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, swp | SWP_HIDEWINDOW | SWP_NOACTIVATE);
      if (!child) activation_lost(hwnd);
      return TRUE;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE: {
      if (!was_visible) SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
      if (!minimized) {
        Lock lk(wm_mutex());
        auto w = window_locked(hwnd);
        if (!w) return FALSE;
        w->minimized = true;
        w->maximized = false;
        // Minimized and maximized exclude each other, and the two flags must change together with
        // their style bits, since IsIconic and IsZoomed read the flags.
        w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
      }
      bool activate = cmd == SW_SHOWMINIMIZED;
      SetWindowPos(hwnd, nullptr, rect.left, rect.top, GetSystemMetrics(SM_CXMINIMIZED),
                   GetSystemMetrics(SM_CYMINIMIZED),
                   SWP_NOZORDER | SWP_SHOWWINDOW | (activate ? 0 : SWP_NOACTIVATE));
      return was_visible;
    }
    case SW_MAXIMIZE: {
      if (!was_visible) SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
      {
        Lock lk(wm_mutex());
        auto w = window_locked(hwnd);
        if (!w) return FALSE;
        w->maximized = true;
        w->minimized = false;
        w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
      }
      // The window is made larger than the screen so that its insets fall outside. With insets of
      // 4 left and right on a 1024-pixel screen, x is -4 and the width 1032, which ends at 1028.
      // The style is read after WS_MAXIMIZE has been set.
      RECT ins = nonclient_insets(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), 0, false);
      SetWindowPos(hwnd, HWND_TOP, -ins.left, -ins.top, GetSystemMetrics(SM_CXSCREEN) + ins.left + ins.right,
                   GetSystemMetrics(SM_CYSCREEN) + ins.top + ins.bottom, SWP_SHOWWINDOW);
      return was_visible;
    }
    default: break;
  }
  // SW_SHOW, SW_SHOWNORMAL, SW_RESTORE, SW_SHOWNOACTIVATE, SW_SHOWNA, SW_SHOWDEFAULT.
  if (minimized && (cmd == SW_SHOWNORMAL || cmd == SW_RESTORE || cmd == SW_SHOWDEFAULT)) {
    // An iconic window may refuse to open.
    if (!SendMessageW(hwnd, WM_QUERYOPEN, 0, 0)) return was_visible;
    {
      Lock lk(wm_mutex());
      auto w = window_locked(hwnd);
      if (!w) return FALSE;
      w->minimized = false;
      w->style &= ~WS_MINIMIZE;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  if (was_visible) return TRUE;
  SendMessageW(hwnd, WM_SHOWWINDOW, TRUE, 0);
  // For a top-level window, SW_SHOWNOACTIVATE still raises it without activating, while SW_SHOWNA
  // leaves the order alone too. A child is neither raised nor activated.
  bool no_activate = child || cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE;
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | (no_activate ? SWP_NOACTIVATE : 0) |
                   (child || cmd == SW_SHOWNA ? SWP_NOZORDER : 0));
  return was_visible;
}

WINUSERAPI BOOL WINAPI IsWindowVisible(HWND hwnd) {
  Lock lk(wm_mutex());
  auto w = window_locked(hwnd);
  return w && visible_chain(w.get());
}

WINUSERAPI BOOL WINAPI IsIconic(HWND hwnd) {
  Lock lk(wm_mutex());
  auto w = window_locked(hwnd);
  return w && w->minimized;
}

WINUSERAPI BOOL WINAPI IsZoomed(HWND hwnd) {
  Lock lk(wm_mutex());
  auto w = window_locked(hwnd);
  return w && w->maximized;
}

WINUSERAPI BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
  bool was_disabled;
  {
    Lock lk(wm_mutex());
    auto w = window_or_error_locked(hwnd);
    if (!w) return FALSE;
    was_disabled = (w->style & WS_DISABLED) != 0;
    // No change means no WM_ENABLE: enabling an enabled window returns FALSE here, disabling a
    // disabled one TRUE.
    if (was_disabled == !enable) return was_disabled;
    if (enable)
      w->style &= ~WS_DISABLED;
    else
      w->style |= WS_DISABLED;
  }
  if (!enable) {
    // Runs with the mutex released and the disabled bit already set. Focus is taken from the
    // window and its descendants, capture only from the window itself.
    HWND f = GetFocus();
    if (f && (f == hwnd || IsChild(hwnd, f))) SetFocus(nullptr);
    if (GetCapture() == hwnd) ReleaseCapture();
  }
  SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was_disabled;
}

// Tests the window's own bit; a disabled parent does not alter the answer.
WINUSERAPI BOOL WINAPI IsWindowEnabled(HWND hwnd) {
  Lock lk(wm_mutex());
  auto w = window_locked(hwnd);
  return w && !(w->style & WS_DISABLED);
}

WINUSERAPI HDWP WINAPI BeginDeferWindowPos(int count) {
  if (count < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = std::make_shared<DeferBatch>();
  // The count only reserves room, so zero is accepted and a batch may grow past it. A negative
  // count is refused earlier because the cast would turn it into a huge size.
  b->items.reserve(static_cast<size_t>(count));
  return static_cast<HDWP>(handle_insert(b));
}

WINUSERAPI HDWP WINAPI DeferWindowPos(HDWP dwp, HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  auto b = handle_get_as<DeferBatch>(dwp, ObjectKind::Other);
  if (!b) {
    SetLastError(ERROR_INVALID_DWP_HANDLE);
    return nullptr;
  }
  DWORD err = 0;
  bool bad = fault_hit("DeferWindowPos", &err);
  if (!bad && !IsWindow(hwnd)) {
    bad = true;
    err = ERROR_INVALID_WINDOW_HANDLE;
  }
  if (bad) {
    // The batch is gone: nothing of it is applied.
    handle_remove(dwp);
    // Set after the handle is removed, so that the removal cannot overwrite the error.
    SetLastError(err);
    return nullptr;
  }
  b->items.push_back(WINDOWPOS{hwnd, after, x, y, cx, cy, flags});
  return dwp;
}

WINUSERAPI BOOL WINAPI EndDeferWindowPos(HDWP dwp) {
  auto b = handle_get_as<DeferBatch>(dwp, ObjectKind::Other);
  if (!b) {
    SetLastError(ERROR_INVALID_DWP_HANDLE);
    return FALSE;
  }
  // The handle is spent before any window moves, so handlers run by the replay cannot add to the
  // batch through it. The local b keeps the items alive for the loop.
  handle_remove(dwp);
  for (const WINDOWPOS &p : b->items) {
    // A window destroyed since it was queued, perhaps by a handler of an earlier item, is passed
    // over and the rest still move.
    if (!IsWindow(p.hwnd)) continue;
    set_window_pos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags);
  }
  return TRUE;
}
