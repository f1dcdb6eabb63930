// Focus, activation, capture and input: SetFocus/GetFocus, the active and foreground windows
// with their activation messages, capture, the cursor, WindowFromPoint and
// ChildWindowFromPoint, the key state, and the routing of injected input as the queue
// retrieves it: keys through the thread's keyboard hooks to the focus window, the mouse to the
// capture or to the window under the point after WM_NCHITTEST and WM_SETCURSOR, with double
// clicks for CS_DBLCLKS classes from the layer clock.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "user32/wm.h"

namespace plat::ui {
namespace {

constexpr UINT kDoubleClickMs = 500;

struct HitResult {
  HWND hwnd = nullptr;
  LRESULT hit = HTNOWHERE;
};

bool contains(const RECT &r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The deepest visible, enabled window under `pt` among root's children, asking each
// candidate's WM_NCHITTEST when `ask`; windows answering HTTRANSPARENT let the search go on to
// the siblings beneath them.
HitResult find_at_locked(Lock &lk, Window *root, POINT pt, bool ask) {
  std::vector<std::shared_ptr<Window>> kids = root->children;
  for (auto &c : kids) {
    if (c->dead || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
    if (!contains(window_rect_screen(c.get()), pt)) continue;
    if (contains(client_rect_screen(c.get()), pt) && !c->minimized) {
      HitResult inner = find_at_locked(lk, c.get(), pt, ask);
      if (inner.hwnd) return inner;
    }
    LRESULT hit = HTCLIENT;
    if (ask && c->thread == GetCurrentThreadId()) {
      WNDPROC proc = c->proc;
      HWND h = c->handle;
      lk.unlock();
      hit = proc ? proc(h, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)) : HTCLIENT;
      lk.lock();
      if (c->dead) continue;
    }
    if (hit == HTTRANSPARENT) continue;
    return HitResult{c->handle, hit};
  }
  return HitResult{};
}

UINT mk_state(const BYTE *keys) {
  UINT mk = 0;
  if (keys[VK_LBUTTON] & 0x80) mk |= MK_LBUTTON;
  if (keys[VK_RBUTTON] & 0x80) mk |= MK_RBUTTON;
  if (keys[VK_MBUTTON] & 0x80) mk |= MK_MBUTTON;
  if (keys[VK_SHIFT] & 0x80) mk |= MK_SHIFT;
  if (keys[VK_CONTROL] & 0x80) mk |= MK_CONTROL;
  return mk;
}

void set_key(BYTE *keys, UINT vk, bool down) {
  if (vk > 255) return;
  if (down) {
    if (!(keys[vk] & 0x80)) keys[vk] ^= 1;  // the toggle changes on each press
    keys[vk] |= 0x80;
  } else {
    keys[vk] &= ~0x80;
  }
  // The generic shift keys follow their left and right forms.
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) set_key(keys, VK_SHIFT, down);
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) set_key(keys, VK_CONTROL, down);
  if (vk == VK_LMENU || vk == VK_RMENU) set_key(keys, VK_MENU, down);
}

UINT button_vk(UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: return VK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return VK_RBUTTON;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: return VK_MBUTTON;
    default: return 0;
  }
}

bool is_button_down(UINT msg) { return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN; }
bool is_button_up(UINT msg) { return msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP; }

}  // namespace

InputState &input_state_locked() {
  static auto *s = new InputState;
  return *s;
}

void input_key_event_locked(UINT vk, bool down) { set_key(input_state_locked().async_keys, vk, down); }

void focus_window_destroyed_locked(Window *w) {
  for (DWORD t : {w->thread}) {
    Queue *q = queue_of_locked(t);
    if (!q) continue;
    if (q->focus == w->handle) q->focus = nullptr;
    if (q->active == w->handle) q->active = nullptr;
    if (q->capture == w->handle) q->capture = nullptr;
  }
  InputState &s = input_state_locked();
  if (s.foreground == w->handle) s.foreground = nullptr;
  if (s.last_click_window == w->handle) s.last_click_window = nullptr;
  for (Window *t : top_levels_locked())
    if (t->last_active_popup == w->handle) t->last_active_popup = nullptr;
}

HWND window_from_point_locked(Lock &lk, POINT screen, Window *root, bool send_hittest) {
  return find_at_locked(lk, root ? root : desktop_locked(), screen, send_hittest).hwnd;
}

void activate_window(HWND hwnd, bool) {
  HWND old = nullptr;
  std::vector<HWND> app_windows;
  {
    Lock lk(wm_mutex());
    auto w = window_locked(hwnd);
    if (!w || w->is_child()) return;
    Queue &q = my_queue_locked();
    old = q.active;
    InputState &s = input_state_locked();
    s.foreground = hwnd;
    if (w->owner) w->owner->last_active_popup = hwnd;
    w->last_active_popup = hwnd;
    if (old == hwnd) return;
    q.active = hwnd;
    if (!s.app_active) {
      s.app_active = true;
      for (Window *t : top_levels_locked()) app_windows.push_back(t->handle);
    }
  }
  // The process becomes active once: every top-level window hears it.
  for (HWND h : app_windows) SendMessageTimeoutW(h, WM_ACTIVATEAPP, TRUE, 0, SMTO_ABORTIFHUNG, 1000, nullptr);
  if (old && IsWindow(old)) {
    SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
  }
  SendMessageW(hwnd, WM_NCACTIVATE, TRUE, 0);
  SendMessageW(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(hwnd) ? 1 : 0), reinterpret_cast<LPARAM>(old));
}

void activation_lost(HWND leaving) {
  HWND next = nullptr;
  {
    Lock lk(wm_mutex());
    Queue &q = my_queue_locked();
    if (q.active != leaving) return;
    auto w = window_locked(leaving);
    if (!w) {
      q.active = nullptr;
      return;
    }
    auto usable = [&](Window *c) {
      return c && c != w.get() && !c->destroying && !c->dead && (c->style & WS_VISIBLE) &&
             !(c->style & WS_DISABLED) && c->thread == q.thread && c->owner != w.get();
    };
    // The owner takes over, else the next window of the thread in z-order.
    if (usable(w->owner)) next = w->owner->handle;
    if (!next)
      for (Window *t : top_levels_locked())
        if (usable(t)) {
          next = t->handle;
          break;
        }
  }
  if (next) {
    activate_window(next, true);
    return;
  }
  SendMessageW(leaving, WM_NCACTIVATE, FALSE, 0);
  SendMessageW(leaving, WM_ACTIVATE, WA_INACTIVE, 0);
  HWND f = GetFocus();
  if (f && (f == leaving || IsChild(leaving, f))) SetFocus(nullptr);
  Lock lk(wm_mutex());
  Queue &q = my_queue_locked();
  if (q.active == leaving) q.active = nullptr;
  InputState &s = input_state_locked();
  if (s.foreground == leaving) s.foreground = nullptr;
}

bool route_input_locked(Lock &lk, Queue &q, const InputEvent &queued, MSG *out, bool remove, bool hooks) {
  // A copy: the event may be the queue's own front, which is removed below.
  const InputEvent ev = queued;
  InputState &s = input_state_locked();
  auto pop = [&q]() {
    if (!q.input.empty()) q.input.pop_front();
  };
  if (ev.kind == InputKind::Key) {
    HWND target = q.focus ? q.focus : q.active;
    if (!target || !window_locked(target)) {
      pop();
      return false;
    }
    if (ev.msg == WM_CHAR) {  // a character without a key of its own
      if (remove) pop();
      *out = MSG{target, WM_CHAR, ev.vk, 1, ev.time, s.cursor};
      return true;
    }
    bool up = ev.msg == WM_KEYUP || ev.msg == WM_SYSKEYUP;
    bool alt = (q.keys[VK_MENU] & 0x80) || ev.vk == VK_MENU || (s.async_keys[VK_MENU] & 0x80);
    if (up && ev.vk == VK_MENU) alt = false;
    bool was_down = (q.keys[ev.vk & 0xFF] & 0x80) != 0;
    LPARAM lp = 1 | (static_cast<LPARAM>(ev.scan & 0xFF) << 16) | (ev.extended ? (1 << 24) : 0) |
                (alt && ev.msg != WM_KEYDOWN && ev.msg != WM_KEYUP ? (1 << 29) : 0) |
                ((up || was_down) ? (1 << 30) : 0) | (up ? (static_cast<LPARAM>(1) << 31) : 0);
    lp &= 0xFFFFFFFF;
    DWORD thread = q.thread;
    lk.unlock();
    bool swallowed = hooks && keyboard_hooks_swallow(thread, remove ? HC_ACTION : HC_NOREMOVE, ev.vk, lp);
    lk.lock();
    Queue &q2 = my_queue_locked();
    if (q2.input.empty()) return false;
    if (swallowed || remove) {
      q2.input.pop_front();
      set_key(q2.keys, ev.vk, !up);
    }
    if (swallowed) return false;
    *out = MSG{target, ev.msg, ev.vk, lp, ev.time, s.cursor};
    return true;
  }

  // The mouse.
  HWND target = q.capture;
  LRESULT hit = HTCLIENT;
  if (target && !window_locked(target)) target = q.capture = nullptr;
  if (!target) {
    HitResult r = find_at_locked(lk, desktop_locked(), ev.pt, true);
    target = r.hwnd;
    hit = r.hit;
  }
  Queue &qq = my_queue_locked();
  if (!target) {
    if (!qq.input.empty()) qq.input.pop_front();
    return false;
  }
  auto w = window_locked(target);
  if (!w) {
    if (!qq.input.empty()) qq.input.pop_front();
    return false;
  }
  if (!remove) {
    // A peek without removal answers the message as it stands, without side effects.
    POINT c = ev.pt;
    RECT cr = client_rect_screen(w.get());
    c.x -= cr.left, c.y -= cr.top;
    *out = MSG{target, ev.msg, mk_state(qq.keys), MAKELPARAM(c.x, c.y), ev.time, ev.pt};
    return true;
  }
  qq.input.pop_front();
  s.cursor = ev.pt;
  UINT msg = ev.msg;
  if (UINT vk = button_vk(msg)) set_key(qq.keys, vk, is_button_down(msg));
  if (!qq.capture) {
    // The window under the cursor sets it; a button press activates the top-level window.
    WNDPROC proc = w->proc;
    lk.unlock();
    if (proc) proc(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, msg));
    if (is_button_down(msg)) {
      HWND top = GetAncestor(target, GA_ROOT);
      LRESULT ma = SendMessageW(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(hit, msg));
      if (top && ma != MA_NOACTIVATE && ma != MA_NOACTIVATEANDEAT && GetActiveWindow() != top)
        activate_window(top, true);
    }
    lk.lock();
    w = window_locked(target);
    if (!w) return false;
  }
  // Double clicks: the same button again on the same window, soon enough and near enough.
  if (is_button_down(msg) && (w->cls->style & CS_DBLCLKS) && hit == HTCLIENT) {
    uint64_t now = clock_now();
    int dx = sys_metric(SM_CXDOUBLECLK) / 2, dy = sys_metric(SM_CYDOUBLECLK) / 2;
    if (s.last_click_window == target && s.last_click_button == msg &&
        now - s.last_click_time <= GetDoubleClickTime() && std::abs(ev.pt.x - s.last_click_pt.x) <= dx &&
        std::abs(ev.pt.y - s.last_click_pt.y) <= dy) {
      msg += 2;  // WM_xBUTTONDBLCLK
      s.last_click_window = nullptr;
    } else {
      s.last_click_window = target;
      s.last_click_button = msg;
      s.last_click_time = now;
      s.last_click_pt = ev.pt;
    }
  } else if (is_button_down(msg)) {
    s.last_click_window = nullptr;
  }
  if (hit == HTCLIENT || qq.capture) {
    RECT cr = client_rect_screen(w.get());
    LONG cx = ev.pt.x - cr.left, cy = ev.pt.y - cr.top;
    *out = MSG{target, msg, mk_state(qq.keys), MAKELPARAM(static_cast<SHORT>(cx), static_cast<SHORT>(cy)), ev.time,
               ev.pt};
  } else {
    *out = MSG{target, msg - (WM_MOUSEMOVE - WM_NCMOUSEMOVE), static_cast<WPARAM>(hit),
               MAKELPARAM(ev.pt.x, ev.pt.y), ev.time, ev.pt};
  }
  (void)is_button_up;
  return true;
}

}  // namespace plat::ui

using namespace plat;
using namespace plat::ui;

WINUSERAPI HWND WINAPI GetFocus(void) {
  Lock lk(wm_mutex());
  return my_queue_locked().focus;
}

WINUSERAPI HWND WINAPI SetFocus(HWND hwnd) {
  HWND old;
  HWND top = nullptr;
  {
    Lock lk(wm_mutex());
    Queue &q = my_queue_locked();
    old = q.focus;
    if (hwnd) {
      auto w = window_or_error_locked(hwnd);
      if (!w) return nullptr;
      if (w->thread != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
      }
      top = top_level_of(w.get())->handle;
    }
  }
  if (top && GetActiveWindow() != top) {
    activate_window(top, false);
    if (GetFocus() == hwnd) return old;
  }
  {
    Lock lk(wm_mutex());
    Queue &q = my_queue_locked();
    old = q.focus;
    if (old == hwnd) return old;
    q.focus = hwnd;
  }
  if (old && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && IsWindow(hwnd) && GetFocus() == hwnd)
    SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

WINUSERAPI HWND WINAPI GetActiveWindow(void) {
  Lock lk(wm_mutex());
  return my_queue_locked().active;
}

WINUSERAPI HWND WINAPI SetActiveWindow(HWND hwnd) {
  HWND old = GetActiveWindow();
  if (hwnd && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (hwnd) activate_window(GetAncestor(hwnd, GA_ROOT), true);
  return old;
}

WINUSERAPI HWND WINAPI GetForegroundWindow(void) {
  Lock lk(wm_mutex());
  return input_state_locked().foreground;
}

WINUSERAPI BOOL WINAPI SetForegroundWindow(HWND hwnd) {
  {
    Lock lk(wm_mutex());
    auto w = window_or_error_locked(hwnd);
    if (!w) return FALSE;
    hwnd = top_level_of(w.get())->handle;
    if (w->thread != GetCurrentThreadId()) {
      input_state_locked().foreground = hwnd;
      return TRUE;
    }
  }
  activate_window(hwnd, true);
  return TRUE;
}

WINUSERAPI HWND WINAPI SetCapture(HWND hwnd) {
  HWND old;
  {
    Lock lk(wm_mutex());
    Queue &q = my_queue_locked();
    old = q.capture;
    if (hwnd && !window_or_error_locked(hwnd)) return nullptr;
    q.capture = hwnd;
  }
  if (old && old != hwnd && IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

WINUSERAPI HWND WINAPI GetCapture(void) {
  Lock lk(wm_mutex());
  return my_queue_locked().capture;
}

WINUSERAPI BOOL WINAPI ReleaseCapture(void) {
  HWND old;
  {
    Lock lk(wm_mutex());
    Queue &q = my_queue_locked();
    old = q.capture;
    q.capture = nullptr;
  }
  if (old && IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

WINUSERAPI BOOL WINAPI GetCursorPos(LPPOINT pt) {
  if (!pt) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock lk(wm_mutex());
  *pt = input_state_locked().cursor;
  return TRUE;
}

WINUSERAPI BOOL WINAPI SetCursorPos(int x, int y) {
  Lock lk(wm_mutex());
  int cx = sys_metric(SM_CXSCREEN), cy = sys_metric(SM_CYSCREEN);
  // The cursor stays on the screen.
  input_state_locked().cursor = POINT{x < 0 ? 0 : (x >= cx ? cx - 1 : x), y < 0 ? 0 : (y >= cy ? cy - 1 : y)};
  return TRUE;
}

WINUSERAPI HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  Lock lk(wm_mutex());
  HCURSOR old = input_state_locked().current_cursor;
  input_state_locked().current_cursor = cursor;
  return old;
}

WINUSERAPI HCURSOR WINAPI GetCursor(void) {
  Lock lk(wm_mutex());
  return input_state_locked().current_cursor;
}

WINUSERAPI HWND WINAPI WindowFromPoint(POINT pt) {
  Lock lk(wm_mutex());
  return window_from_point_locked(lk, pt, desktop_locked(), true);
}

WINUSERAPI HWND WINAPI ChildWindowFromPoint(HWND parent, POINT pt) {
  Lock lk(wm_mutex());
  auto p = window_or_error_locked(parent);
  if (!p) return nullptr;
  // pt is in the parent's client coordinates; only the parent's own children are looked at.
  RECT cr = client_rect_screen(p.get());
  POINT s{pt.x + cr.left, pt.y + cr.top};
  RECT wr = window_rect_screen(p.get());
  if (!contains(wr, s)) return nullptr;
  for (auto &c : p->children) {
    if (!(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
    if (contains(window_rect_screen(c.get()), s)) return c->handle;
  }
  return parent;
}

WINUSERAPI SHORT WINAPI GetKeyState(int key) {
  Lock lk(wm_mutex());
  BYTE v = my_queue_locked().keys[key & 0xFF];
  return static_cast<SHORT>(((v & 0x80) ? 0x8000 : 0) | (v & 1));
}

WINUSERAPI SHORT WINAPI GetAsyncKeyState(int key) {
  Lock lk(wm_mutex());
  BYTE v = input_state_locked().async_keys[key & 0xFF];
  return static_cast<SHORT>((v & 0x80) ? 0x8000 : 0);
}

WINUSERAPI BOOL WINAPI GetKeyboardState(PBYTE state) {
  if (!state) return FALSE;
  Lock lk(wm_mutex());
  std::memcpy(state, my_queue_locked().keys, 256);
  return TRUE;
}

WINUSERAPI BOOL WINAPI SetKeyboardState(PBYTE state) {
  if (!state) return FALSE;
  Lock lk(wm_mutex());
  std::memcpy(my_queue_locked().keys, state, 256);
  return TRUE;
}

WINUSERAPI BOOL WINAPI AttachThreadInput(DWORD, DWORD, BOOL) { return TRUE; }

WINUSERAPI UINT WINAPI GetDoubleClickTime(void) { return kDoubleClickMs; }
