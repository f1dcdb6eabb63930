// Kernel objects a thread can wait on (events, mutexes, semaphores, threads, processes) and
// the one process-wide lock and condition under which all their states change. Every change
// of a signalled state notifies the condition, so a waiter re-examines all its objects.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "core/handles.h"

namespace plat {

class Waitable : public Object {
 public:
  // Both are called with wait_lock() held. `tid` is the waiting thread.
  virtual bool is_signaled(DWORD tid) const = 0;
  // Takes the object for the waiter (an auto-reset event resets, a semaphore counts down, a
  // mutex gets its owner). Returns true when a mutex was abandoned by its previous owner.
  virtual bool acquire(DWORD tid) { return false; }
  // Threads and processes: the exit code, STILL_ACTIVE while running. False for other objects.
  virtual bool exit_code(DWORD *code) const { return false; }
};

std::mutex &wait_lock();
std::condition_variable &wait_cv();

// The calling thread's id: a small stable number per thread, a multiple of 4. A program's
// first thread is always kMainThreadId, so a parent can name its child's primary thread.
constexpr DWORD kMainThreadId = 0x104;
DWORD current_thread_id();
// The thread `tid` is ending: every mutex it still owns becomes abandoned. Called by the
// thread start-up code before the thread's handle becomes signalled, and again (harmlessly)
// when any thread that ever owned a mutex ends.
void abandon_mutexes_of(DWORD tid);

// The waitable object behind a handle, resolving the pseudo-handles of the current process and
// thread (threads.cpp and process.cpp supply those).
std::shared_ptr<Waitable> current_thread_waitable();
std::shared_ptr<Waitable> current_process_waitable();

}  // namespace plat
