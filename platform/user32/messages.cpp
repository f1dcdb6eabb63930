// Messages and queues: one queue per thread; SendMessageW as a direct call on the window's
// thread and as a queued, waited-for message across threads (the sender handles what is sent
// to its own thread while it waits); SendMessageTimeoutW and the broadcast to HWND_BROADCAST
// that never waits without bound on another thread's window; PostMessageW, PostThreadMessageW,
// GetMessageW, PeekMessageW, WaitMessage, TranslateMessage, DispatchMessageW, PostQuitMessage
// and RegisterWindowMessageW.
//
// Retrieval order: messages sent by other threads (handled, never returned), posted messages
// in posting order, input, WM_QUIT, WM_PAINT when nothing else is pending, WM_TIMER last.
#include <windows.h>

#include <algorithm>

#include "core/text.h"
#include "user32/wm.h"

namespace plat::ui {
namespace {

// Allocated once and not freed, so the map is still there when a QueueOwner destructor runs late
// in shutdown. Entries of ended threads stay in it, marked exited.
std::map<DWORD, std::unique_ptr<Queue>> &queues() {
  static auto *m = new std::map<DWORD, std::unique_ptr<Queue>>;
  return *m;
}

// How long a broadcast waits for each window of another thread before going on.
constexpr DWORD kBroadcastWaitMs = 1000;
// A thread that has not looked at its queue for this long counts as hung (SMTO_ABORTIFHUNG).
constexpr auto kHungAfter = std::chrono::seconds(5);

// Both bounds zero means no filter. Otherwise the range is inclusive: with 0x100 and 0x108,
// message 0x108 passes and 0x113 does not.
bool in_range(UINT m, UINT first, UINT last) { return (first == 0 && last == 0) || (m >= first && m <= last); }

// A null filter takes everything, and -1 takes just messages posted without a window. Any other
// filter also matches descendants, found by walking up the target's parents until the filter's
// handle turns up.
bool matches_window_locked(HWND target, HWND filter) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return target == nullptr;
  if (target == filter) return true;
  auto w = window_locked(target);
  for (Window *p = w ? w->parent : nullptr; p; p = p->parent)
    if (p->handle == filter) return true;
  return false;
}

// Keeps the time and cursor position that GetMessageTime and GetMessagePos report later. Peeking
// without removal updates them as well.
void note_retrieved(Queue &q, const MSG &m) {
  q.msg_time = m.time;
  q.msg_pt = m.pt;
}

// Time and cursor are stamped here. A posted message therefore carries the moment of posting,
// while the WM_QUIT and WM_PAINT built during retrieval carry the moment of retrieval.
MSG make_msg(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wp;
  m.lParam = lp;
  m.time = clock_ticks();
  m.pt = input_state_locked().cursor;
  return m;
}

// Sends to a window of another thread and waits for the answer, handling what is sent to this
// thread meanwhile. timeout_ms 0xFFFFFFFF: without bound. Lock held.
bool send_cross_thread_locked(Lock &lk, Window &w, UINT msg, WPARAM wp, LPARAM lp, DWORD timeout_ms, UINT flags,
                              LRESULT *result) {
  Queue *target = queue_of_locked(w.thread);
  if (!target || target->exited) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  // A thread busy inside a sent message has a send_depth above zero and is not taken for hung,
  // however long ago it last looked at its queue.
  if ((flags & SMTO_ABORTIFHUNG) && std::chrono::steady_clock::now() - target->last_pump > kHungAfter &&
      target->send_depth == 0) {
    SetLastError(ERROR_TIMEOUT);
    return false;
  }
  // Shared between the target's queue and this wait, so the record outlives whichever side lets go
  // first, including a sender that times out while the handler is still running.
  auto sm = std::make_shared<SentMessage>();
  sm->hwnd = w.handle;
  sm->msg = msg;
  sm->wp = wp;
  sm->lp = lp;
  sm->sender = GetCurrentThreadId();
  target->sent.push_back(sm);
  target->cv.notify_all();
  // Makes sure this thread has a queue, because the answer is announced through that queue's
  // condition variable. The lock has been held since the push, so the target cannot have answered
  // yet.
  Queue &me = my_queue_locked();
  // Fixed once, before the loop, so wakeups for other reasons do not extend it: with 1000 ms and a
  // wakeup after 400 ms, the next wait lasts at most 600 ms.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!sm->done) {
    // Two threads sending to each other would deadlock if neither handled incoming messages here.
    // SMTO_BLOCK gives that up. Handling a message releases the lock, so the loop then tests done
    // afresh.
    if (!(flags & SMTO_BLOCK) && process_sent_locked(lk)) continue;
    if (sm->done) break;
    if (timeout_ms == 0xFFFFFFFF) {
      me.cv.wait(lk);
    } else if (me.cv.wait_until(lk, deadline) == std::cv_status::timeout && !sm->done) {
      // Tells process_sent_locked to drop the message if it has not started it. If the handler is
      // already running, it finishes and its result goes unread.
      sm->abandoned = true;
      SetLastError(ERROR_TIMEOUT);
      return false;
    }
  }
  *result = sm->result;
  return true;
}

// Returns with the lock held again, but on the direct path it was released around the window
// procedure. Callers must not rely on window or queue state read before the call.
bool send_locked(Lock &lk, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, DWORD timeout_ms, UINT flags,
                 LRESULT *result) {
  auto w = window_or_error_locked(hwnd);
  if (!w) return false;
  if (w->thread == GetCurrentThreadId()) {
    // The procedure is read under the lock and called without it, since window procedures call
    // back into functions that take the same lock.
    WNDPROC proc = w->proc;
    lk.unlock();
    *result = proc ? proc(hwnd, msg, wp, lp) : 0;
    lk.lock();
    return true;
  }
  return send_cross_thread_locked(lk, *w, msg, wp, lp, timeout_ms, flags, result);
}

// Every top-level window of the process gets the message; another thread's window is waited
// for at most `per_window_ms`.
void broadcast_send(UINT msg, WPARAM wp, LPARAM lp, DWORD per_window_ms, UINT flags) {
  // Handles are collected first because send_locked can release the lock, and windows may be
  // destroyed meanwhile. Each handle is looked up again when its turn comes, and a failed send
  // does not stop the rest.
  std::vector<HWND> targets;
  {
    Lock lk(wm_mutex());
    for (Window *t : top_levels_locked()) targets.push_back(t->handle);
  }
  for (HWND h : targets) {
    Lock lk(wm_mutex());
    LRESULT r = 0;
    // SMTO_ABORTIFHUNG is added to the caller's flags so that a hung thread is skipped at once.
    // The limit applies per window: three slow windows of other threads at 1000 ms can take about
    // three seconds.
    send_locked(lk, h, msg, wp, lp, per_window_ms, flags | SMTO_ABORTIFHUNG, &r);
  }
}

// With a null hwnd the message goes to the calling thread's own queue, which is created if needed.
// With a window it goes to the owner's queue, and the post fails if that queue is absent or has
// exited.
bool post_locked(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD thread = GetCurrentThreadId();
  if (hwnd) {
    auto w = window_or_error_locked(hwnd);
    if (!w) return false;
    thread = w->thread;
  }
  Queue *q = hwnd ? queue_of_locked(thread) : &my_queue_locked();
  if (!q || q->exited) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return false;
  }
  q->posted.push_back(make_msg(hwnd, msg, wp, lp));
  q->cv.notify_all();
  return true;
}

std::map<std::u16string, UINT> &registered_messages() {
  static auto *m = new std::map<std::u16string, UINT>;
  return *m;
}

}  // namespace

namespace {

// When a thread ends, its queue stops taking messages, whoever waits on it is released, and
// its windows go (without messages), so nothing waits for a thread that can no longer answer.
struct QueueOwner {
  // Stays zero until my_queue_locked creates a queue, so threads that never had one do no cleanup.
  DWORD thread = 0;
  ~QueueOwner() {
    if (!thread) return;
    Lock lk(wm_mutex());
    Queue *q = queue_of_locked(thread);
    if (!q) return;
    // The queue object is kept and marked rather than erased, so senders and posters that look it
    // up later get an error from the exited test.
    q->exited = true;
    // Releases waiting senders without storing a result. Their wait loop sees done and returns
    // normally.
    for (auto &sm : q->sent) {
      sm->done = true;
      wake_locked(sm->sender);
    }
    q->sent.clear();
    q->posted.clear();
    q->input.clear();
    auto &t = timers_locked();
    DWORD me = thread;
    t.erase(std::remove_if(t.begin(), t.end(), [me](const Timer &x) { return x.thread == me; }), t.end());
    forget_thread_windows_locked(thread);
  }
};

// Being thread-local, its destructor runs when the thread ends, and that is what triggers the
// cleanup.
thread_local QueueOwner t_queue_owner;

}  // namespace

// Finds or creates the calling thread's queue. An exited entry under the same id belongs to an
// earlier thread whose id was reused, and it is replaced. The reference stays valid across map
// insertions, as the map holds pointers.
Queue &my_queue_locked() {
  DWORD t = GetCurrentThreadId();
  auto &m = queues();
  auto it = m.find(t);
  if (it != m.end() && !it->second->exited) return *it->second;
  auto q = std::make_unique<Queue>();
  q->thread = t;
  Queue &ref = *q;
  m[t] = std::move(q);
  t_queue_owner.thread = t;
  return ref;
}

// Unlike my_queue_locked this creates nothing. It can return null or a queue already marked
// exited, so callers that add messages test both.
Queue *queue_of_locked(DWORD thread) {
  auto &m = queues();
  auto it = m.find(thread);
  return it == m.end() ? nullptr : it->second.get();
}

// Thread 0 wakes every queue. Waiters recheck their own condition, so a needless wakeup does no
// harm.
void wake_locked(DWORD thread) {
  if (thread == 0) {
    for (auto &kv : queues()) kv.second->cv.notify_all();
    return;
  }
  if (Queue *q = queue_of_locked(thread)) q->cv.notify_all();
}

// Runs everything other threads have sent to this one and returns true if any handler ran. True
// also means the lock was released on the way, so earlier observations are stale.
bool process_sent_locked(Lock &lk) {
  Queue &q = my_queue_locked();
  bool any = false;
  while (!q.sent.empty()) {
    auto sm = q.sent.front();
    // Removed before the call, because the handler may send or pump and so re-enter this function,
    // which must not find the same message again.
    q.sent.pop_front();
    // A sender that gave up has returned: its parameters may point at memory that is gone.
    if (sm->abandoned) continue;
    any = true;
    auto w = window_locked(sm->hwnd);
    // If the window has been destroyed the message is answered with 0, so its sender is still
    // released.
    WNDPROC proc = w ? w->proc : nullptr;
    // Handlers can nest, so handling is used as a stack: its back is the innermost message, which
    // is the one ReplyMessage and InSendMessageEx refer to.
    q.send_depth++;
    q.handling.push_back(sm);
    lk.unlock();
    LRESULT r = proc ? proc(sm->hwnd, sm->msg, sm->wp, sm->lp) : 0;
    lk.lock();
    q.handling.pop_back();
    q.send_depth--;
    // ReplyMessage may have answered already. Its result stands and the procedure's return value
    // is then ignored.
    if (!sm->done) {
      sm->result = r;
      sm->done = true;
    }
    wake_locked(sm->sender);
  }
  return any;
}

// Sends with no time limit. If the send fails, r keeps its 0 and the caller sees that.
LRESULT call_window(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Lock lk(wm_mutex());
  LRESULT r = 0;
  send_locked(lk, hwnd, msg, wp, lp, 0xFFFFFFFF, 0, &r);
  return r;
}

LRESULT send_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (hwnd == HWND_BROADCAST) {
    broadcast_send(msg, wp, lp, kBroadcastWaitMs, 0);
    return 0;
  }
  return call_window(hwnd, msg, wp, lp);
}

// Tells WaitMessage when to return. It covers the same sources as next_message_locked, but with no
// filter and without taking anything.
bool anything_pending_locked(Queue &q) {
  if (!q.sent.empty() || !q.posted.empty() || !q.input.empty() || q.quit) return true;
  if (find_paint_window_locked(q.thread, nullptr)) return true;
  uint64_t due;
  return next_timer_due_locked(q.thread, &due) && due <= clock_now();
}

// Returns true with a message in out, or false when wait is false and nothing matches. Each pass
// tries the sources in order of priority from the top, since handlers and waits release the lock
// and something more urgent may have arrived.
bool next_message_locked(Lock &lk, MSG *out, HWND filter, UINT first, UINT last, UINT remove, bool wait,
                         bool *quit) {
  *quit = false;
  const bool take = (remove & PM_REMOVE) != 0;
  for (;;) {
    Queue &q = my_queue_locked();
    // The sign of life that SMTO_ABORTIFHUNG checks. The waits below are short enough that a
    // thread idling in GetMessageW keeps refreshing it.
    q.last_pump = std::chrono::steady_clock::now();
    process_sent_locked(lk);
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
      if (!in_range(it->message, first, last) || !matches_window_locked(it->hwnd, filter)) continue;
      *out = *it;
      if (take) q.posted.erase(it);
      note_retrieved(q, *out);
      return true;
    }
    if (!q.input.empty()) {
      InputEvent ev = q.input.front();
      MSG m{};
      // Looked at without removal first, so input the filter does not take stays queued.
      if (!route_input_locked(lk, q, ev, &m, false, !take)) continue;  // dropped or swallowed by a hook
      if (in_range(m.message, first, last) && matches_window_locked(m.hwnd, filter)) {
        if (take) {
          // The first routing was given the lock and may have let others in, so the queue is
          // fetched again and its front is tested and routed anew instead of reusing ev.
          Queue &q2 = my_queue_locked();
          if (q2.input.empty() || !route_input_locked(lk, q2, q2.input.front(), &m, true, true)) continue;
        }
        *out = m;
        note_retrieved(my_queue_locked(), m);
        return true;
      }
    }
    // The filter is not consulted, so a loop that asks for a narrow range still learns that it
    // must end.
    if (q.quit) {
      if (take) q.quit = false;
      *out = make_msg(nullptr, WM_QUIT, static_cast<WPARAM>(q.quit_code), 0);
      *quit = true;
      note_retrieved(q, *out);
      return true;
    }
    if (in_range(WM_PAINT, first, last)) {
      if (Window *pw = find_paint_window_locked(q.thread, filter)) {
        *out = make_msg(pw->handle, WM_PAINT, 0, 0);
        note_retrieved(q, *out);
        return true;
      }
    }
    if (in_range(WM_TIMER, first, last) && take_due_timer_locked(q, filter, out, take)) {
      note_retrieved(q, *out);
      return true;
    }
    if (!wait) return false;
    uint64_t due;
    if (next_timer_due_locked(q.thread, &due)) {
      ClockMode mode = clock_mode();
      // Under this mode the thread does not sleep until the timer: the clock is moved to the due
      // time and the next pass finds the timer due.
      if (mode == ClockMode::AutoAdvance) {
        lk.unlock();
        clock_jump_to(due);
        lk.lock();
        continue;
      }
      if (mode == ClockMode::Real) {
        uint64_t now = clock_now();
        uint64_t ms = due > now ? due - now : 0;
        // Sleeps until the timer is due, in steps of at most 100 ms: 250 ms away means waits of
        // 100, 100 and 50 unless something arrives sooner.
        q.cv.wait_for(lk, std::chrono::milliseconds(std::min<uint64_t>(ms, 100)));
        continue;
      }
    }
    // With no timer to wait for, the loop still comes round four times a second, well inside
    // kHungAfter.
    q.cv.wait_for(lk, std::chrono::milliseconds(250));
  }
}

// Handles messages on the calling thread until none is pending, WM_QUIT is met or the bound is
// reached.
void pump_until_idle() {
  // Bounded, so a window that never validates its update region cannot hang the caller.
  for (int i = 0; i < 100000; ++i) {
    MSG m;
    bool quit = false;
    {
      Lock lk(wm_mutex());
      if (!next_message_locked(lk, &m, nullptr, 0, 0, PM_REMOVE, false, &quit)) return;
      if (quit) {
        // Left for the program's own loop to see.
        Queue &q = my_queue_locked();
        // PM_REMOVE cleared the flag, so it is set again with the exit code that travelled in
        // wParam.
        q.quit = true;
        q.quit_code = static_cast<int>(m.wParam);
        return;
      }
    }
    // The lock ended with the block above, since dispatching takes it again and runs window
    // procedures.
    TranslateMessage(&m);
    DispatchMessageW(&m);
    if (m.message == WM_PAINT) {
      // A procedure that leaves its update region would get WM_PAINT for ever: the pump
      // validates it, as it has had its chance to paint.
      Lock lk(wm_mutex());
      // Looked up again because the window may have been destroyed while handling WM_PAINT.
      if (auto w = window_locked(m.hwnd)) {
        w->update = raster::Region();
        w->erase_pending = w->ncpaint_pending = w->internal_paint = false;
      }
    }
  }
}

}  // namespace plat::ui

using namespace plat;
using namespace plat::ui;

WINUSERAPI LRESULT WINAPI SendMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return send_message(hwnd, msg, wp, lp);
}

WINUSERAPI LRESULT WINAPI SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT flags, UINT timeout,
                                              PDWORD_PTR result) {
  // Cleared up front, so after a failure or a broadcast the caller reads 0 and not an old value.
  if (result) *result = 0;
  if (hwnd == HWND_BROADCAST) {
    broadcast_send(msg, wp, lp, timeout, flags);
    return TRUE;
  }
  Lock lk(wm_mutex());
  LRESULT r = 0;
  if (!send_locked(lk, hwnd, msg, wp, lp, timeout, flags, &r)) return 0;
  if (result) *result = static_cast<DWORD_PTR>(r);
  return TRUE;
}

// Windows of the calling thread are called directly and have finished on return. For other threads
// the message is queued as sent, ahead of posted ones, and nobody waits for it.
WINUSERAPI BOOL WINAPI SendNotifyMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Lock lk(wm_mutex());
  std::vector<HWND> targets;
  if (hwnd == HWND_BROADCAST) {
    for (Window *t : top_levels_locked()) targets.push_back(t->handle);
  } else {
    targets.push_back(hwnd);
  }
  for (HWND h : targets) {
    auto w = window_or_error_locked(h);
    if (!w) return FALSE;
    if (w->thread == GetCurrentThreadId()) {
      WNDPROC proc = w->proc;
      lk.unlock();
      if (proc) proc(h, msg, wp, lp);
      lk.lock();
      continue;
    }
    Queue *q = queue_of_locked(w->thread);
    if (!q) continue;
    auto sm = std::make_shared<SentMessage>();
    sm->hwnd = h, sm->msg = msg, sm->wp = wp, sm->lp = lp, sm->notify = true;
    q->sent.push_back(sm);
    q->cv.notify_all();
  }
  return TRUE;
}

WINUSERAPI BOOL WINAPI PostMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Lock lk(wm_mutex());
  if (hwnd == HWND_BROADCAST) {
    for (Window *t : top_levels_locked()) post_locked(t->handle, msg, wp, lp);
    return TRUE;
  }
  return post_locked(hwnd, msg, wp, lp) ? TRUE : FALSE;
}

WINUSERAPI BOOL WINAPI PostThreadMessageW(DWORD thread, UINT msg, WPARAM wp, LPARAM lp) {
  Lock lk(wm_mutex());
  // The calling thread gets a queue on demand, but another thread must already have one or the
  // call fails.
  Queue *q = thread == GetCurrentThreadId() ? &my_queue_locked() : queue_of_locked(thread);
  if (!q || q->exited) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  q->posted.push_back(make_msg(nullptr, msg, wp, lp));
  q->cv.notify_all();
  return TRUE;
}

WINUSERAPI BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  Lock lk(wm_mutex());
  // A stale filter handle is refused here, as it could match no window message and the wait might
  // not end.
  if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !window_or_error_locked(hwnd)) return -1;
  bool quit = false;
  next_message_locked(lk, msg, hwnd, first, last, PM_REMOVE, true, &quit);
  return quit ? FALSE : TRUE;
}

WINUSERAPI BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock lk(wm_mutex());
  if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !window_or_error_locked(hwnd)) return FALSE;
  bool quit = false;
  return next_message_locked(lk, msg, hwnd, first, last, remove, false, &quit) ? TRUE : FALSE;
}

WINUSERAPI BOOL WINAPI WaitMessage(void) {
  Lock lk(wm_mutex());
  Queue &q = my_queue_locked();
  for (;;) {
    process_sent_locked(lk);
    if (anything_pending_locked(q)) return TRUE;
    uint64_t due;
    if (next_timer_due_locked(q.thread, &due) && clock_mode() == ClockMode::AutoAdvance) {
      lk.unlock();
      clock_jump_to(due);
      lk.lock();
      continue;
    }
    q.cv.wait_for(lk, std::chrono::milliseconds(100));
  }
}

WINUSERAPI LRESULT WINAPI DispatchMessageW(const MSG *msg) {
  if (!msg) return 0;
  // A timer with a callback bypasses the window procedure, so it works without a window. The
  // callback runs without the lock.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  if (!msg->hwnd) return 0;
  {
    Lock lk(wm_mutex());
    auto w = window_or_error_locked(msg->hwnd);
    if (!w) return 0;
    // Refused because call_window would turn the dispatch into a cross-thread send and wait for
    // the owner.
    if (w->thread != GetCurrentThreadId()) {
      SetLastError(ERROR_MESSAGE_SYNC_ONLY);
      return 0;
    }
  }
  return call_window(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

WINUSERAPI void WINAPI PostQuitMessage(int code) {
  Lock lk(wm_mutex());
  Queue &q = my_queue_locked();
  // Kept as a flag instead of a posted message, so WM_QUIT comes out after posted messages and
  // input. A second call before retrieval just replaces the code.
  q.quit = true;
  q.quit_code = code;
  q.cv.notify_all();
}

WINUSERAPI DWORD WINAPI GetMessagePos(void) {
  Lock lk(wm_mutex());
  Queue &q = my_queue_locked();
  // x goes into the low word and y into the high one: (300, 200) gives 0x00C8012C. Callers must
  // read the halves as signed 16-bit values, since coordinates can be negative.
  return static_cast<DWORD>(MAKELONG(q.msg_pt.x, q.msg_pt.y));
}

WINUSERAPI LONG WINAPI GetMessageTime(void) {
  Lock lk(wm_mutex());
  return static_cast<LONG>(my_queue_locked().msg_time);
}

// Counts just messages from other threads, because send_locked calls same-thread procedures
// without touching send_depth.
WINUSERAPI BOOL WINAPI InSendMessage(void) {
  Lock lk(wm_mutex());
  return my_queue_locked().send_depth > 0;
}

WINUSERAPI DWORD WINAPI InSendMessageEx(LPVOID) {
  Lock lk(wm_mutex());
  Queue &q = my_queue_locked();
  if (q.handling.empty()) return ISMEX_NOSEND;
  auto &sm = q.handling.back();
  // A sent message already answered through ReplyMessage gives ISMEX_SEND | ISMEX_REPLIED, which
  // is 1 | 8 = 9.
  return (sm->notify ? ISMEX_NOTIFY : ISMEX_SEND) | (sm->done ? ISMEX_REPLIED : 0);
}

// Lets the sender continue while the handler is still running. It returns FALSE outside a
// cross-thread message and for a second reply to the same one.
WINUSERAPI BOOL WINAPI ReplyMessage(LRESULT result) {
  Lock lk(wm_mutex());
  Queue &q = my_queue_locked();
  if (q.handling.empty() || q.handling.back()->done) return FALSE;
  auto &sm = q.handling.back();
  sm->result = result;
  sm->done = true;
  wake_locked(sm->sender);
  return TRUE;
}

WINUSERAPI DWORD WINAPI GetQueueStatus(UINT flags) {
  Lock lk(wm_mutex());
  Queue &q = my_queue_locked();
  DWORD s = 0;
  if (!q.posted.empty()) s |= QS_POSTMESSAGE;
  if (!q.sent.empty()) s |= QS_SENDMESSAGE;
  for (auto &e : q.input) s |= e.kind == InputKind::Key ? QS_KEY : (e.msg == WM_MOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON);
  if (find_paint_window_locked(q.thread, nullptr)) s |= QS_PAINT;
  uint64_t due;
  if (next_timer_due_locked(q.thread, &due) && due <= clock_now()) s |= QS_TIMER;
  s &= flags;
  // Both halves hold the same set, what is in the queue now: a posted message (0x08) and a due
  // timer (0x10) give 0x00180018 if flags asks for both.
  return s << 16 | s;
}

WINUSERAPI UINT WINAPI RegisterWindowMessageW(LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Lock lk(wm_mutex());
  auto &m = registered_messages();
  // Names differing just in case share one number.
  std::u16string key = upper(name);
  auto it = m.find(key);
  if (it != m.end()) return it->second;
  // The map's size serves as the counter, which stays unique because entries are not removed: the
  // first name gets 0xC000, the second 0xC001. Past 0xFFFF the call fails.
  UINT id = 0xC000 + static_cast<UINT>(m.size());
  if (id > 0xFFFF) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  m[key] = id;
  return id;
}
