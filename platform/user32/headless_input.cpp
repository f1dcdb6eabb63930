// Headless input: keys and mouse events injected by tests and tools go into a thread's queue
// as raw input, and are routed when the queue retrieves them (hooks, hit testing, capture,
// focus), exactly as real input is.
#include <platform_ui.h>

#include "user32/wm.h"

namespace plat::ui {
WCHAR key_char(UINT vk, bool shift, bool control, bool caps);
bool char_key(WCHAR c, UINT *vk, bool *shift);
UINT scan_code(UINT vk);
bool extended_key(UINT vk);
void input_key_event_locked(UINT vk, bool down);
}  // namespace plat::ui

using namespace plat;
using namespace plat::ui;

namespace {

// Keys go to the thread of the foreground window (else the caller's).
Queue &key_queue_locked() {
  InputState &s = input_state_locked();
  if (auto w = window_locked(s.foreground))
    if (Queue *q = queue_of_locked(w->thread)) return *q;
  return my_queue_locked();
}

// The mouse goes to the thread that has the capture, else to the thread of the window under
// the point.
Queue &mouse_queue_locked(POINT pt) {
  Queue &mine = my_queue_locked();
  if (mine.capture) return mine;
  for (Window *t : top_levels_locked()) {
    if (!(t->style & WS_VISIBLE)) continue;
    RECT r = window_rect_screen(t);
    if (PtInRect(&r, pt))
      if (Queue *q = queue_of_locked(t->thread)) return *q;
  }
  return mine;
}

void key_event(UINT vk, bool down) {
  Lock lk(wm_mutex());
  InputState &s = input_state_locked();
  bool alt = (s.async_keys[VK_MENU] & 0x80) != 0;
  bool ctrl = (s.async_keys[VK_CONTROL] & 0x80) != 0;
  input_key_event_locked(vk, down);
  InputEvent ev{};
  ev.kind = InputKind::Key;
  // With Alt held (and not Control), and for Alt and F10 themselves, the system key messages.
  bool sys = vk == VK_MENU || vk == VK_F10 || (alt && !ctrl);
  ev.msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  ev.vk = vk;
  ev.scan = scan_code(vk);
  ev.extended = extended_key(vk);
  ev.time = clock_ticks();
  Queue &q = key_queue_locked();
  q.input.push_back(ev);
  q.cv.notify_all();
}

POINT to_screen(HWND hwnd, int x, int y) {
  POINT p{x, y};
  if (hwnd) ClientToScreen(hwnd, &p);
  return p;
}

void mouse_event(UINT msg, POINT pt) {
  Lock lk(wm_mutex());
  InputState &s = input_state_locked();
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP) input_key_event_locked(VK_LBUTTON, msg == WM_LBUTTONDOWN);
  if (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP) input_key_event_locked(VK_RBUTTON, msg == WM_RBUTTONDOWN);
  if (msg == WM_MBUTTONDOWN || msg == WM_MBUTTONUP) input_key_event_locked(VK_MBUTTON, msg == WM_MBUTTONDOWN);
  (void)s;
  InputEvent ev{};
  ev.kind = InputKind::Mouse;
  ev.msg = msg;
  ev.pt = pt;
  ev.time = clock_ticks();
  Queue &q = mouse_queue_locked(pt);
  q.input.push_back(ev);
  q.cv.notify_all();
}

UINT down_msg(UINT button) {
  return button == VK_RBUTTON ? WM_RBUTTONDOWN : button == VK_MBUTTON ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
}

}  // namespace

namespace platui {

void KeyDown(UINT vk) { key_event(vk, true); }
void KeyUp(UINT vk) { key_event(vk, false); }
void PressKey(UINT vk) {
  key_event(vk, true);
  key_event(vk, false);
}

void TypeText(const std::u16string &text) {
  for (char16_t c : text) {
    UINT vk = 0;
    bool shift = false;
    if (!char_key(c, &vk, &shift)) {
      Lock lk(wm_mutex());
      InputEvent ev{};
      ev.kind = InputKind::Key;
      ev.msg = WM_CHAR;
      ev.vk = c;
      ev.time = clock_ticks();
      Queue &q = key_queue_locked();
      q.input.push_back(ev);
      q.cv.notify_all();
      continue;
    }
    if (shift) key_event(VK_SHIFT, true);
    key_event(vk, true);
    key_event(vk, false);
    if (shift) key_event(VK_SHIFT, false);
  }
}

void MouseMove(HWND hwnd, int x, int y) { mouse_event(WM_MOUSEMOVE, to_screen(hwnd, x, y)); }
void MouseDown(HWND hwnd, int x, int y, UINT button) { mouse_event(down_msg(button), to_screen(hwnd, x, y)); }
void MouseUp(HWND hwnd, int x, int y, UINT button) { mouse_event(down_msg(button) + 1, to_screen(hwnd, x, y)); }

void Click(HWND hwnd, int x, int y) {
  POINT p = to_screen(hwnd, x, y);
  mouse_event(WM_MOUSEMOVE, p);
  mouse_event(WM_LBUTTONDOWN, p);
  mouse_event(WM_LBUTTONUP, p);
}

void DoubleClick(HWND hwnd, int x, int y) {
  POINT p = to_screen(hwnd, x, y);
  mouse_event(WM_MOUSEMOVE, p);
  mouse_event(WM_LBUTTONDOWN, p);
  mouse_event(WM_LBUTTONUP, p);
  mouse_event(WM_LBUTTONDOWN, p);
  mouse_event(WM_LBUTTONUP, p);
}

void RightClick(HWND hwnd, int x, int y) {
  POINT p = to_screen(hwnd, x, y);
  mouse_event(WM_MOUSEMOVE, p);
  mouse_event(WM_RBUTTONDOWN, p);
  mouse_event(WM_RBUTTONUP, p);
}

void SetKeyState(UINT vk, bool down) {
  Lock lk(wm_mutex());
  input_key_event_locked(vk, down);
  Queue &q = my_queue_locked();
  if (down)
    q.keys[vk & 0xFF] |= 0x80;
  else
    q.keys[vk & 0xFF] &= ~0x80;
}

void SetCursorPos(int x, int y) { ::SetCursorPos(x, y); }

void PumpUntilIdle() { pump_until_idle(); }

}  // namespace platui
