// Critical sections, events, mutexes, semaphores, the wait functions and the interlocked
// operations.
#include <platform_test.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <new>
#include <vector>

#include "kernel32/waitable.h"

namespace plat {

std::mutex &wait_lock() {
  static std::mutex *m = new std::mutex;  // never destroyed: threads may still wait at exit
  return *m;
}

std::condition_variable &wait_cv() {
  static std::condition_variable *cv = new std::condition_variable;
  return *cv;
}

namespace {

class EventObject : public Waitable {
 public:
  EventObject(bool manual, bool state) : manual_(manual), signaled_(state) {}
  ObjectKind kind() const override { return ObjectKind::Event; }
  bool is_signaled(DWORD) const override { return signaled_; }
  bool acquire(DWORD) override {
    if (!manual_) signaled_ = false;
    return false;
  }
  void set(bool s) { signaled_ = s; }

 private:
  bool manual_;
  bool signaled_;
};

class MutexObject : public Waitable {
 public:
  ObjectKind kind() const override { return ObjectKind::Mutex; }
  bool is_signaled(DWORD tid) const override { return owner_ == 0 || owner_ == tid; }
  bool acquire(DWORD tid) override;
  bool release(DWORD tid) {
    if (owner_ != tid || owner_ == 0) return false;
    if (--count_ == 0) owner_ = 0;
    return true;
  }
  void abandon_if_owned_by(DWORD tid) {
    if (owner_ != 0 && owner_ == tid) {
      owner_ = 0;
      count_ = 0;
      abandoned_ = true;
    }
  }

 private:
  DWORD owner_ = 0;
  DWORD count_ = 0;
  bool abandoned_ = false;
};

class SemaphoreObject : public Waitable {
 public:
  SemaphoreObject(LONG count, LONG max) : count_(count), max_(max) {}
  ObjectKind kind() const override { return ObjectKind::Semaphore; }
  bool is_signaled(DWORD) const override { return count_ > 0; }
  bool acquire(DWORD) override {
    --count_;
    return false;
  }
  // Adds n unless that passes the maximum.
  bool release(LONG n, LONG *previous) {
    if (n > max_ - count_) return false;
    if (previous) *previous = count_;
    count_ += n;
    return true;
  }

 private:
  LONG count_;
  LONG max_;
};

// Every mutex ever created (weakly), so that the end of a thread can abandon what it owns.
std::vector<std::weak_ptr<MutexObject>> &all_mutexes() {
  static auto *v = new std::vector<std::weak_ptr<MutexObject>>;
  return *v;
}

// A thread that has owned a mutex abandons what it still owns when it ends, whoever started it.
struct MutexExitWatch {
  DWORD tid = 0;
  ~MutexExitWatch() {
    if (tid) abandon_mutexes_of(tid);
  }
};
thread_local MutexExitWatch t_mutex_watch;

bool MutexObject::acquire(DWORD tid) {
  if (owner_ == tid) {
    ++count_;
    return false;
  }
  owner_ = tid;
  count_ = 1;
  t_mutex_watch.tid = tid;
  bool was_abandoned = abandoned_;
  abandoned_ = false;
  return was_abandoned;
}

std::shared_ptr<Waitable> resolve(HANDLE h) {
  if (h == GetCurrentThread()) return current_thread_waitable();
  if (h == reinterpret_cast<HANDLE>(LONG_PTR(-1))) return current_process_waitable();
  return std::dynamic_pointer_cast<Waitable>(handle_get(h));
}

template <class T>
std::shared_ptr<T> get(HANDLE h, ObjectKind kind) {
  auto o = handle_get_as<T>(h, kind);
  if (!o) SetLastError(ERROR_INVALID_HANDLE);
  return o;
}

HANDLE insert_new(std::shared_ptr<Object> obj) {
  HANDLE h = handle_insert(std::move(obj));
  SetLastError(ERROR_SUCCESS);  // callers look for ERROR_ALREADY_EXISTS after a create
  return h;
}

DWORD wait_objects(const std::vector<std::shared_ptr<Waitable>> &objs, bool wait_all, DWORD ms) {
  const DWORD tid = current_thread_id();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  std::unique_lock<std::mutex> g(wait_lock());
  for (;;) {
    if (wait_all) {
      bool all = std::all_of(objs.begin(), objs.end(), [&](auto &o) { return o->is_signaled(tid); });
      if (all) {
        DWORD abandoned = WAIT_FAILED;
        for (size_t i = 0; i < objs.size(); ++i)
          if (objs[i]->acquire(tid) && abandoned == WAIT_FAILED) abandoned = DWORD(i);
        if (abandoned != WAIT_FAILED) return WAIT_ABANDONED_0 + abandoned;
        return WAIT_OBJECT_0;
      }
    } else {
      for (size_t i = 0; i < objs.size(); ++i)
        if (objs[i]->is_signaled(tid)) {
          bool abandoned = objs[i]->acquire(tid);
          wait_cv().notify_all();  // a mutex taken or a count consumed may matter to others
          return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + DWORD(i);
        }
    }
    if (ms == 0) return WAIT_TIMEOUT;
    if (ms == INFINITE) {
      wait_cv().wait(g);
    } else if (wait_cv().wait_until(g, deadline) == std::cv_status::timeout &&
               std::chrono::steady_clock::now() >= deadline) {
      ms = 0;  // one last look at the objects, then time out
    }
  }
}

// Every section's lock by the section's address. A module's static sections are seldom
// deleted before it is unloaded, and their memory goes with the module: the loader frees the
// locks of the sections inside a module's image through this list.
std::mutex &sections_mutex() {
  static auto *m = new std::mutex;
  return *m;
}
std::map<uintptr_t, pthread_mutex_t *> &section_locks() {
  static auto *m = new std::map<uintptr_t, pthread_mutex_t *>;
  return *m;
}

void destroy_lock(pthread_mutex_t *m) {
  pthread_mutex_destroy(m);
  delete m;
}

// The lock object behind a CRITICAL_SECTION. A section that was never initialised (zeroed
// static storage) gets one on first use instead of crashing.
pthread_mutex_t *section_lock(LPCRITICAL_SECTION cs) {
  auto *slot = reinterpret_cast<pthread_mutex_t **>(&cs->DebugInfo);
  pthread_mutex_t *m = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
  if (m) return m;
  auto *fresh = new (std::nothrow) pthread_mutex_t;
  if (!fresh) return nullptr;
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(fresh, &attr);
  pthread_mutexattr_destroy(&attr);
  pthread_mutex_t *expected = nullptr;
  if (__atomic_compare_exchange_n(slot, &expected, fresh, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
    std::lock_guard<std::mutex> g(sections_mutex());
    section_locks()[reinterpret_cast<uintptr_t>(cs)] = fresh;
    return fresh;
  }
  destroy_lock(fresh);
  return expected;
}

void section_entered(LPCRITICAL_SECTION cs) {
  cs->OwningThread = handle_from_value(current_thread_id());
  ++cs->RecursionCount;
}

}  // namespace

void abandon_mutexes_of(DWORD tid) {
  std::lock_guard<std::mutex> g(wait_lock());
  auto &v = all_mutexes();
  bool any = false;
  for (auto &w : v)
    if (auto m = w.lock()) {
      m->abandon_if_owned_by(tid);
      any = true;
    }
  v.erase(std::remove_if(v.begin(), v.end(), [](auto &w) { return w.expired(); }), v.end());
  if (any) wait_cv().notify_all();
}

}  // namespace plat

using namespace plat;

// ---- critical sections ---------------------------------------------------------------------

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  if (!cs) return;
  cs->DebugInfo = nullptr;
  cs->LockCount = -1;
  cs->RecursionCount = 0;
  cs->OwningThread = nullptr;
  cs->LockSemaphore = nullptr;
  cs->SpinCount = 0;
  section_lock(cs);
}

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spin) {
  if (!cs) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  InitializeCriticalSection(cs);
  cs->SpinCount = spin;
  return TRUE;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs) {
  pthread_mutex_t *m = cs ? section_lock(cs) : nullptr;
  if (!m) return;
  pthread_mutex_lock(m);
  section_entered(cs);
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  pthread_mutex_t *m = cs ? section_lock(cs) : nullptr;
  if (!m || pthread_mutex_trylock(m) != 0) return FALSE;
  section_entered(cs);
  return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  if (!cs) return;
  auto *m = __atomic_load_n(reinterpret_cast<pthread_mutex_t **>(&cs->DebugInfo), __ATOMIC_ACQUIRE);
  // Leaving a section this thread does not hold is a caller's error; it must not unlock
  // another thread's hold.
  if (!m || cs->OwningThread != handle_from_value(current_thread_id()) || cs->RecursionCount <= 0) return;
  if (--cs->RecursionCount == 0) cs->OwningThread = nullptr;
  pthread_mutex_unlock(m);
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  if (!cs) return;
  auto *slot = reinterpret_cast<pthread_mutex_t **>(&cs->DebugInfo);
  pthread_mutex_t *m = __atomic_exchange_n(slot, nullptr, __ATOMIC_ACQ_REL);
  if (m) {
    {
      std::lock_guard<std::mutex> g(plat::sections_mutex());
      auto &locks = plat::section_locks();
      auto it = locks.find(reinterpret_cast<uintptr_t>(cs));
      if (it != locks.end() && it->second == m) locks.erase(it);
    }
    plat::destroy_lock(m);
  }
  cs->RecursionCount = 0;
  cs->OwningThread = nullptr;
}

namespace plat {

size_t release_sections_in(const void *begin, const void *end) {
  const auto lo = reinterpret_cast<uintptr_t>(begin), hi = reinterpret_cast<uintptr_t>(end);
  std::vector<pthread_mutex_t *> freed;
  {
    std::lock_guard<std::mutex> g(sections_mutex());
    auto &locks = section_locks();
    for (auto it = locks.lower_bound(lo); it != locks.end() && it->first < hi;) {
      auto *cs = reinterpret_cast<LPCRITICAL_SECTION>(it->first);
      auto *slot = reinterpret_cast<pthread_mutex_t **>(&cs->DebugInfo);
      // Only a section that still holds the lock it was given; anything else at that
      // address is not ours to touch.
      pthread_mutex_t *expected = it->second;
      if (__atomic_compare_exchange_n(slot, &expected, nullptr, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        freed.push_back(it->second);
      it = locks.erase(it);
    }
  }
  for (auto *m : freed) destroy_lock(m);
  return freed.size();
}

}  // namespace plat

// ---- events, mutexes, semaphores --------------------------------------------------------------

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial_state, LPCWSTR) {
  auto ev = std::shared_ptr<EventObject>(new (std::nothrow) EventObject(manual_reset != 0, initial_state != 0));
  if (!ev) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return insert_new(ev);
}

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES attrs, BOOL manual_reset, BOOL initial_state, LPCSTR) {
  return CreateEventW(attrs, manual_reset, initial_state, nullptr);
}

static BOOL set_event_state(HANDLE h, bool state) {
  auto ev = get<EventObject>(h, ObjectKind::Event);
  if (!ev) return FALSE;
  std::lock_guard<std::mutex> g(wait_lock());
  ev->set(state);
  if (state) wait_cv().notify_all();
  return TRUE;
}

BOOL WINAPI SetEvent(HANDLE event) { return set_event_state(event, true); }
BOOL WINAPI ResetEvent(HANDLE event) { return set_event_state(event, false); }

HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initial_owner, LPCWSTR) {
  auto m = std::shared_ptr<MutexObject>(new (std::nothrow) MutexObject);
  if (!m) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> g(wait_lock());
    all_mutexes().push_back(m);
    if (initial_owner) m->acquire(current_thread_id());
  }
  return insert_new(m);
}

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES attrs, BOOL initial_owner, LPCSTR) {
  return CreateMutexW(attrs, initial_owner, nullptr);
}

BOOL WINAPI ReleaseMutex(HANDLE mutex) {
  auto m = get<MutexObject>(mutex, ObjectKind::Mutex);
  if (!m) return FALSE;
  std::lock_guard<std::mutex> g(wait_lock());
  if (!m->release(current_thread_id())) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  wait_cv().notify_all();
  return TRUE;
}

HANDLE WINAPI CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initial_count, LONG maximum_count, LPCWSTR) {
  if (maximum_count <= 0 || initial_count < 0 || initial_count > maximum_count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto s = std::shared_ptr<SemaphoreObject>(new (std::nothrow) SemaphoreObject(initial_count, maximum_count));
  if (!s) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return insert_new(s);
}

HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES attrs, LONG initial_count, LONG maximum_count, LPCSTR) {
  return CreateSemaphoreW(attrs, initial_count, maximum_count, nullptr);
}

BOOL WINAPI ReleaseSemaphore(HANDLE semaphore, LONG release_count, LPLONG previous_count) {
  auto s = get<SemaphoreObject>(semaphore, ObjectKind::Semaphore);
  if (!s) return FALSE;
  if (release_count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(wait_lock());
  if (!s->release(release_count, previous_count)) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  wait_cv().notify_all();
  return TRUE;
}

// ---- waits ----------------------------------------------------------------------------------------

DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE *handles, BOOL wait_all, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<Waitable>> objs;
  try {
    objs.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
      auto w = resolve(handles[i]);
      if (!w) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
      }
      // Waiting for all of a list that names one object twice is refused.
      if (wait_all && std::find(objs.begin(), objs.end(), w) != objs.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
      }
      objs.push_back(std::move(w));
    }
    return wait_objects(objs, wait_all != 0, milliseconds);
  } catch (const std::bad_alloc &) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return WAIT_FAILED;
  }
}

// ---- interlocked arithmetic -------------------------------------------------------------------

LONG WINAPI InterlockedIncrement(LONG volatile *addend) { return __atomic_add_fetch(addend, 1, __ATOMIC_SEQ_CST); }
LONG WINAPI InterlockedDecrement(LONG volatile *addend) { return __atomic_sub_fetch(addend, 1, __ATOMIC_SEQ_CST); }
LONG WINAPI InterlockedExchange(LONG volatile *target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
LONG WINAPI InterlockedCompareExchange(LONG volatile *destination, LONG exchange, LONG comparand) {
  LONG expected = comparand;
  __atomic_compare_exchange_n(destination, &expected, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return expected;
}
LONG WINAPI InterlockedExchangeAdd(LONG volatile *addend, LONG value) {
  return __atomic_fetch_add(addend, value, __ATOMIC_SEQ_CST);
}

size_t plattest::CriticalSectionLocks() {
  std::lock_guard<std::mutex> g(plat::sections_mutex());
  return plat::section_locks().size();
}
