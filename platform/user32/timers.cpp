// Timers: SetTimer and KillTimer per window and per thread, with and without a TIMERPROC,
// read from the layer clock. A timer is not a queued message: WM_TIMER is made when the
// thread looks at its queue and finds the timer due, so each timer has at most one WM_TIMER
// pending, and it comes after everything else.
#include <windows.h>

#include <algorithm>

#include "core/faults.h"
#include "kernel32/clock.h"
#include "user32/wm.h"

namespace plat::ui {
namespace {

uint64_t g_serial = 0;
UINT_PTR g_next_thread_timer = 0x7FFF0001;

// USER_TIMER_MINIMUM and USER_TIMER_MAXIMUM.
constexpr UINT kMinPeriod = 0x0000000A, kMaxPeriod = 0x7FFFFFFF;

bool timer_for_window_locked(const Timer &t, HWND filter) {
  if (!filter) return true;
  if (t.hwnd == filter) return true;
  auto w = window_locked(t.hwnd);
  for (Window *p = w ? w->parent : nullptr; p; p = p->parent)
    if (p->handle == filter) return true;
  return false;
}

}  // namespace

std::vector<Timer> &timers_locked() {
  static auto *v = new std::vector<Timer>;
  return *v;
}

ClockMode clock_mode() { return static_cast<ClockMode>(layer_clock_mode()); }
uint64_t clock_now() { return layer_clock_now(); }
DWORD clock_ticks() { return static_cast<DWORD>(layer_clock_now()); }
void clock_jump_to(uint64_t ms) {
  layer_clock_advance_to(ms);
  Lock lk(wm_mutex());
  wake_locked(0);
}

bool next_timer_due_locked(DWORD thread, uint64_t *due) {
  bool any = false;
  for (const Timer &t : timers_locked()) {
    if (t.thread != thread) continue;
    if (!any || t.due < *due) *due = t.due;
    any = true;
  }
  return any;
}

bool take_due_timer_locked(Queue &q, HWND filter, MSG *out, bool remove) {
  uint64_t now = clock_now();
  Timer *best = nullptr;
  for (Timer &t : timers_locked()) {
    if (t.thread != q.thread || t.due > now || !timer_for_window_locked(t, filter)) continue;
    if (!best || t.due < best->due || (t.due == best->due && t.serial < best->serial)) best = &t;
  }
  if (!best) return false;
  MSG m{};
  m.hwnd = best->hwnd;
  m.message = WM_TIMER;
  m.wParam = best->id;
  m.lParam = reinterpret_cast<LPARAM>(best->proc);
  m.time = static_cast<DWORD>(now);
  m.pt = input_state_locked().cursor;
  *out = m;
  if (remove) best->due = now + best->period;
  return true;
}

void kill_window_timers_locked(HWND hwnd) {
  auto &v = timers_locked();
  v.erase(std::remove_if(v.begin(), v.end(), [hwnd](const Timer &t) { return t.hwnd == hwnd; }), v.end());
}

// Timers of threads whose windows went with their machine (tests): dropped with the state.
void reset_timers_locked() { timers_locked().clear(); }

}  // namespace plat::ui

using namespace plat;
using namespace plat::ui;

WINUSERAPI UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  Lock lk(wm_mutex());
  DWORD thread = GetCurrentThreadId();
  if (hwnd) {
    auto w = window_or_error_locked(hwnd);
    if (!w) return 0;
    if (w->thread != thread) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
  }
  DWORD err = 0;
  if (fault_hit("SetTimer", &err)) {
    SetLastError(err);
    return 0;
  }
  elapse = std::clamp(elapse, kMinPeriod, kMaxPeriod);
  uint64_t now = clock_now();
  auto &v = timers_locked();
  for (Timer &t : v) {
    bool same = hwnd ? (t.hwnd == hwnd && t.id == id) : (!t.hwnd && t.thread == thread && t.id == id && id);
    if (!same) continue;
    // An existing timer starts again with the new period.
    t.period = elapse;
    t.proc = proc;
    t.due = now + elapse;
    t.serial = ++g_serial;
    return hwnd ? (id ? id : 1) : id;
  }
  Timer t;
  t.hwnd = hwnd;
  t.id = hwnd ? id : g_next_thread_timer++;
  t.period = elapse;
  t.proc = proc;
  t.thread = thread;
  t.due = now + elapse;
  t.serial = ++g_serial;
  v.push_back(t);
  my_queue_locked().cv.notify_all();
  return hwnd ? (id ? id : 1) : t.id;
}

WINUSERAPI BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
  Lock lk(wm_mutex());
  auto &v = timers_locked();
  DWORD thread = GetCurrentThreadId();
  for (auto it = v.begin(); it != v.end(); ++it) {
    bool same = hwnd ? (it->hwnd == hwnd && it->id == id) : (!it->hwnd && it->thread == thread && it->id == id);
    if (!same) continue;
    v.erase(it);
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
