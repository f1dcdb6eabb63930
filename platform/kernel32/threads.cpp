// Threads: creation (CreateThread and the C run-time's _beginthreadex), identity, exit codes,
// suspension at start, and sleeping. A thread's handle is a waitable object that becomes
// signalled when the thread ends and stays so until its last handle is closed; the running
// thread holds its own reference to the object.
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>

#include "kernel32/waitable.h"

namespace plat {
namespace {

class ThreadObject : public Waitable {
 public:
  ObjectKind kind() const override { return ObjectKind::Thread; }
  bool is_signaled(DWORD) const override { return done_; }
  bool exit_code(DWORD *code) const override {
    *code = done_ ? exit_code_ : STILL_ACTIVE;
    return true;
  }

  // All under wait_lock().
  bool done_ = false;
  DWORD exit_code_ = STILL_ACTIVE;
  DWORD tid_ = 0;
  DWORD suspend_count_ = 0;
};

// A thread the layer did not start (the program's first thread, or a std::thread) still
// answers to GetCurrentThread; it is never signalled while it runs, as the real handle.
class ForeignThread : public Waitable {
 public:
  ObjectKind kind() const override { return ObjectKind::Thread; }
  bool is_signaled(DWORD) const override { return false; }
  bool exit_code(DWORD *code) const override {
    *code = STILL_ACTIVE;
    return true;
  }
};

std::atomic<DWORD> g_next_tid{kMainThreadId + 4};
thread_local DWORD t_tid = 0;
thread_local std::shared_ptr<ThreadObject> t_self;  // set for threads the layer started
thread_local bool t_exit_called = false;
thread_local DWORD t_exit_code = 0;

struct StartBlock {
  std::shared_ptr<ThreadObject> obj;
  LPTHREAD_START_ROUTINE start;
  LPVOID parameter;
};

// Runs when the start routine returns and when ExitThread unwinds the thread: mutexes still
// owned are abandoned first, so a waiter woken by the thread's end already sees them so.
struct EndOfThread {
  std::shared_ptr<ThreadObject> obj;
  DWORD code = 0;
  bool returned = false;
  ~EndOfThread() {
    abandon_mutexes_of(obj->tid_);
    std::lock_guard<std::mutex> g(wait_lock());
    obj->exit_code_ = returned ? code : t_exit_called ? t_exit_code : 0;
    obj->done_ = true;
    wait_cv().notify_all();
  }
};

void *thread_main(void *arg) {
  StartBlock *sb = static_cast<StartBlock *>(arg);
  std::shared_ptr<ThreadObject> obj = std::move(sb->obj);
  LPTHREAD_START_ROUTINE start = sb->start;
  LPVOID parameter = sb->parameter;
  delete sb;
  t_tid = obj->tid_;
  t_self = obj;
  {
    std::unique_lock<std::mutex> g(wait_lock());
    wait_cv().wait(g, [&] { return obj->suspend_count_ == 0; });
  }
  EndOfThread end{obj};
  end.code = start(parameter);
  end.returned = true;
  return nullptr;
}

}  // namespace

DWORD current_thread_id() {
  if (t_tid == 0) t_tid = ::gettid() == ::getpid() ? kMainThreadId : g_next_tid.fetch_add(4);
  return t_tid;
}

std::shared_ptr<Waitable> current_thread_waitable() {
  if (t_self) return t_self;
  static auto *foreign = new std::shared_ptr<Waitable>(std::make_shared<ForeignThread>());
  return *foreign;
}

// Starts a thread; answers its handle, or NULL with the last error set.
HANDLE thread_start(SIZE_T stack_size, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                    DWORD *tid_out) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto obj = std::shared_ptr<ThreadObject>(new (std::nothrow) ThreadObject);
  StartBlock *sb = obj ? new (std::nothrow) StartBlock{obj, start, parameter} : nullptr;
  if (!sb) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  obj->tid_ = g_next_tid.fetch_add(4);
  obj->suspend_count_ = (flags & CREATE_SUSPENDED) ? 1 : 0;
  HANDLE h = handle_insert(obj);

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stack_size) {
    // The real size is only a hint there too; keep it above what the C library needs.
    size_t size = stack_size < 256 * 1024 ? 256 * 1024 : size_t(stack_size);
    pthread_attr_setstacksize(&attr, size);
  }
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, thread_main, sb);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete sb;
    handle_remove(h);
    SetLastError(rc == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (tid_out) *tid_out = obj->tid_;
  return h;
}

}  // namespace plat

using namespace plat;

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stack_size, LPTHREAD_START_ROUTINE start,
                           LPVOID parameter, DWORD creation_flags, LPDWORD thread_id) {
  return thread_start(stack_size, start, parameter, creation_flags, thread_id);
}

DWORD WINAPI ResumeThread(HANDLE thread) {
  // A child process's primary thread is a thread handle too, but not one of ours to resume.
  auto t = std::dynamic_pointer_cast<ThreadObject>(handle_get(thread));
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return DWORD(-1);
  }
  std::lock_guard<std::mutex> g(wait_lock());
  DWORD previous = t->suspend_count_;
  if (previous > 0 && --t->suspend_count_ == 0) wait_cv().notify_all();
  return previous;
}

uintptr_t _beginthreadex(void *security, unsigned stack_size, unsigned(WINAPI *start)(void *), void *arglist,
                         unsigned initflag, unsigned *thrdaddr) {
  // The run-time's start routine has the same shape as a thread start routine.
  DWORD tid = 0;
  HANDLE h = thread_start(stack_size, reinterpret_cast<LPTHREAD_START_ROUTINE>(start), arglist, initflag, &tid);
  if (!h) {
    errno = GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? EAGAIN : EINVAL;
    return 0;
  }
  if (thrdaddr) *thrdaddr = tid;
  return reinterpret_cast<uintptr_t>(h);
}

void _endthreadex(unsigned retval) { ExitThread(retval); }

void WINAPI ExitThread(DWORD exit_code) {
  t_exit_called = true;
  t_exit_code = exit_code;
  // Unwinds the thread's stack, so the start-up frame records the end.
  pthread_exit(nullptr);
}

BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD exit_code) {
  if (!exit_code) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto obj = thread == GetCurrentThread() ? current_thread_waitable() : handle_get(thread);
  auto t = obj && obj->kind() == ObjectKind::Thread ? std::dynamic_pointer_cast<Waitable>(obj) : nullptr;
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(wait_lock());
  return t->exit_code(exit_code) ? TRUE : FALSE;
}

HANDLE WINAPI GetCurrentThread(void) { return reinterpret_cast<HANDLE>(LONG_PTR(-2)); }

DWORD WINAPI GetCurrentThreadId(void) { return current_thread_id(); }

void WINAPI Sleep(DWORD milliseconds) { SleepEx(milliseconds, FALSE); }

DWORD WINAPI SleepEx(DWORD milliseconds, BOOL) {
  if (milliseconds == 0) {
    sched_yield();
    return 0;
  }
  if (milliseconds == INFINITE) {
    for (;;) ::sleep(3600);
  }
  timespec ts{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
  return 0;
}
