// Idle actions and the modal loop: a modal loop that finds its queue empty runs the first
// registered action that matches the thread's top window; with none, and no timer that can
// fall due, it reports the window tree and ends as Escape would, so a test or an unattended
// run never hangs. The layer clock's modes for tests also live here.
#include <platform_ui.h>

#include <cstdlib>

#include "core/faults.h"
#include "core/text.h"
#include "kernel32/clock.h"
#include "user32/dialogs.h"
#include "user32/wm.h"

using namespace plat;
using namespace plat::ui;

namespace {

struct IdleEntry {
  platui::WindowPredicate predicate;
  platui::IdleAction action;
};

struct IdleState {
  std::mutex mu;
  std::vector<IdleEntry> entries;
  bool strict = false;
  std::function<void(const std::string &)> on_failure;
};

IdleState &idle() {
  static auto *s = new IdleState;
  return *s;
}

bool take_action(HWND top, platui::IdleAction *out) {
  IdleState &s = idle();
  std::vector<IdleEntry> copy;
  {
    std::lock_guard<std::mutex> g(s.mu);
    copy = s.entries;
  }
  for (size_t i = 0; i < copy.size(); ++i) {
    if (!copy[i].predicate || !copy[i].predicate(top)) continue;
    std::lock_guard<std::mutex> g(s.mu);
    if (i < s.entries.size()) s.entries.erase(s.entries.begin() + static_cast<long>(i));
    *out = copy[i].action;
    return true;
  }
  return false;
}

DWORD idle_wait_ms() {
  if (const char *v = std::getenv("VARKO_UI_IDLE_MS")) return static_cast<DWORD>(std::strtoul(v, nullptr, 10));
  return 2000;
}

bool dispatch_one() {
  MSG m;
  bool quit = false;
  {
    Lock lk(wm_mutex());
    if (!next_message_locked(lk, &m, nullptr, 0, 0, PM_REMOVE, false, &quit)) return false;
    if (quit) {
      // The quit is left for the outer loop, and this modal loop ends.
      Queue &q = my_queue_locked();
      q.quit = true;
      q.quit_code = static_cast<int>(m.wParam);
      return false;
    }
  }
  // The innermost modal dialog of the thread handles its keyboard first.
  if (modal_dialog_filter(&m)) return true;
  TranslateMessage(&m);
  DispatchMessageW(&m);
  return true;
}

}  // namespace

namespace platui {

void OnModalIdle(WindowPredicate predicate, IdleAction action) {
  IdleState &s = idle();
  std::lock_guard<std::mutex> g(s.mu);
  s.entries.push_back(IdleEntry{std::move(predicate), std::move(action)});
}

void ClearIdleActions() {
  IdleState &s = idle();
  std::lock_guard<std::mutex> g(s.mu);
  s.entries.clear();
}

size_t PendingIdleActions() {
  IdleState &s = idle();
  std::lock_guard<std::mutex> g(s.mu);
  return s.entries.size();
}

WindowPredicate ByClass(const std::u16string &class_name) {
  return [class_name](HWND top) {
    WCHAR buf[256];
    int n = GetClassNameW(top, buf, 256);
    return n > 0 && plat::iequals(std::u16string(buf, static_cast<size_t>(n)), class_name);
  };
}

WindowPredicate ByCaption(const std::u16string &caption) {
  return [caption](HWND top) {
    WCHAR buf[512];
    int n = GetWindowTextW(top, buf, 512);
    return std::u16string(buf, static_cast<size_t>(n > 0 ? n : 0)) == caption;
  };
}

WindowPredicate ByTemplateId(int id) {
  return [id](HWND top) { return reinterpret_cast<intptr_t>(GetPropW(top, u"VarkoTemplateId")) == id; };
}

WindowPredicate AnyWindow() {
  return [](HWND) { return true; };
}

void SetStrictIdle(bool strict) {
  IdleState &s = idle();
  std::lock_guard<std::mutex> g(s.mu);
  s.strict = strict;
}

void SetIdleFailureHandler(std::function<void(const std::string &)> handler) {
  IdleState &s = idle();
  std::lock_guard<std::mutex> g(s.mu);
  s.on_failure = std::move(handler);
}

void RunModalLoop(HWND window, const std::function<bool()> &ended, const std::function<void()> &cancel) {
  {
    Lock lk(wm_mutex());
    my_queue_locked().modal_depth++;
  }
  auto done = [&]() { return (ended && ended()) || !IsWindow(window); };
  bool was_busy = true;
  while (!done()) {
    if (dispatch_one()) {
      was_busy = true;
      continue;
    }
    {
      Lock lk(wm_mutex());
      if (my_queue_locked().quit) break;
    }
    // Going idle: a dialog's owner hears WM_ENTERIDLE once, and may post work.
    if (was_busy) {
      was_busy = false;
      modal_dialog_idle(window);
      continue;
    }
    // Idle: the first matching action runs once.
    HWND top = GetActiveWindow();
    if (!top || !IsWindow(top)) top = window;
    IdleAction action;
    if (take_action(top, &action)) {
      action(top);
      continue;
    }
    // A dialog that answers itself (a message box's scripted answer) does so now.
    if (modal_dialog_own_idle(window)) continue;
    // A timer that can fall due: wait for it (real time), or jump to it (auto-advance).
    uint64_t due = 0;
    bool timer;
    {
      Lock lk(wm_mutex());
      timer = next_timer_due_locked(GetCurrentThreadId(), &due);
    }
    plat::ui::ClockMode mode = clock_mode();
    if (timer && mode == plat::ui::ClockMode::AutoAdvance) {
      clock_jump_to(due);
      continue;
    }
    if (timer && mode == plat::ui::ClockMode::Real) {
      Lock lk(wm_mutex());
      uint64_t now = clock_now();
      Queue &q = my_queue_locked();
      if (!anything_pending_locked(q) && due > now)
        q.cv.wait_for(lk, std::chrono::milliseconds(std::min<uint64_t>(due - now, 1000)));
      continue;
    }
    bool strict;
    std::function<void(const std::string &)> on_failure;
    {
      IdleState &s = idle();
      std::lock_guard<std::mutex> g(s.mu);
      strict = s.strict;
      on_failure = s.on_failure;
    }
    if (!strict) {
      // Other threads may still post: wait a bounded time for them.
      Lock lk(wm_mutex());
      Queue &q = my_queue_locked();
      auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(idle_wait_ms());
      bool arrived = false;
      while (std::chrono::steady_clock::now() < deadline) {
        if (anything_pending_locked(q)) {
          arrived = true;
          break;
        }
        q.cv.wait_until(lk, deadline);
      }
      if (arrived) continue;
    }
    std::string diag = "modal loop idle with no action for its window; ended as by Escape. Windows:\n" +
                       DumpWindowTree(top);
    if (strict && on_failure)
      on_failure(diag);
    else
      note_debug(diag);
    if (cancel) {
      cancel();
    } else {
      SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
      if (!done()) SendMessageW(window, WM_CLOSE, 0, 0);
    }
    if (!done()) break;
  }
  Lock lk(wm_mutex());
  my_queue_locked().modal_depth--;
}

void SetClockMode(ClockMode mode) { layer_clock_set_mode(static_cast<LayerClockMode>(mode)); }
ClockMode GetClockMode() { return static_cast<ClockMode>(layer_clock_mode()); }
uint64_t ClockNow() { return layer_clock_now(); }

void AdvanceClock(DWORD ms) {
  if (layer_clock_mode() == LayerClockMode::Real) return;
  uint64_t target = layer_clock_now() + ms;
  for (int guard = 0; guard < 1000000; ++guard) {
    uint64_t due = 0;
    bool any = false;
    {
      Lock lk(wm_mutex());
      for (const Timer &t : timers_locked())
        if (t.due <= target && (!any || t.due < due)) {
          due = t.due;
          any = true;
        }
    }
    if (!any) break;
    clock_jump_to(due);
    pump_until_idle();
    // A timer of another thread that is not handled yet would hold the clock here forever.
    Lock lk(wm_mutex());
    bool mine_due = false;
    for (const Timer &t : timers_locked())
      if (t.due <= due && t.thread == GetCurrentThreadId()) mine_due = true;
    if (!mine_due) {
      bool others = false;
      for (const Timer &t : timers_locked())
        if (t.due <= due) others = true;
      if (others) break;
    }
  }
  clock_jump_to(target);
  pump_until_idle();
}

}  // namespace platui

namespace plat::ui {

void note_debug(const std::string &line) { plat::debug_append((line + "\n").c_str()); }

void report_ui_failure(const std::string &diagnostic) {
  std::function<void(const std::string &)> on_failure;
  bool strict;
  {
    IdleState &s = idle();
    std::lock_guard<std::mutex> g(s.mu);
    strict = s.strict;
    on_failure = s.on_failure;
  }
  if (strict && on_failure)
    on_failure(diagnostic);
  else
    note_debug(diagnostic);
}

void reset_idle() {
  IdleState &s = idle();
  std::lock_guard<std::mutex> g(s.mu);
  s.entries.clear();
  s.strict = false;
}

}  // namespace plat::ui
