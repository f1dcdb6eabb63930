// Critical sections, events, mutexes, semaphores, the wait functions and interlocked
// arithmetic, against their documented behaviour.
#include <machine_test.h>
#include <windows.h>

#include <atomic>
#include <vector>

namespace {

using SyncTest = plattest::MachineTest;

struct Shared {
  CRITICAL_SECTION cs;
  int counter = 0;
  int inside = 0;
  bool overlap = false;
};

DWORD WINAPI hammer(LPVOID p) {
  auto *s = static_cast<Shared *>(p);
  for (int i = 0; i < 20000; ++i) {
    EnterCriticalSection(&s->cs);
    EnterCriticalSection(&s->cs);  // the owner enters again without blocking
    if (++s->inside != 1) s->overlap = true;
    ++s->counter;
    --s->inside;
    LeaveCriticalSection(&s->cs);
    LeaveCriticalSection(&s->cs);
  }
  return 0;
}

TEST_F(SyncTest, CriticalSectionExcludesOtherThreadsAndIsRecursive) {
  Shared s;
  InitializeCriticalSection(&s.cs);
  HANDLE threads[4];
  for (auto &t : threads) {
    t = CreateThread(nullptr, 0, hammer, &s, 0, nullptr);
    ASSERT_NE(t, nullptr);
  }
  EXPECT_EQ(WaitForMultipleObjects(4, threads, TRUE, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(s.counter, 4 * 20000);
  EXPECT_FALSE(s.overlap);
  for (auto t : threads) CloseHandle(t);
  DeleteCriticalSection(&s.cs);
}

struct TryArgs {
  CRITICAL_SECTION *cs;
  BOOL got = TRUE;
};

DWORD WINAPI try_enter(LPVOID p) {
  auto *a = static_cast<TryArgs *>(p);
  a->got = TryEnterCriticalSection(a->cs);
  if (a->got) LeaveCriticalSection(a->cs);
  return 0;
}

TEST_F(SyncTest, TryEnterFailsWhileAnotherThreadHoldsTheSection) {
  CRITICAL_SECTION cs;
  ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 4000));
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));  // the owner may always enter again
  EXPECT_EQ(cs.RecursionCount, 2);
  EXPECT_EQ(cs.OwningThread, reinterpret_cast<HANDLE>(uintptr_t(GetCurrentThreadId())));
  TryArgs a{&cs};
  HANDLE t = CreateThread(nullptr, 0, try_enter, &a, 0, nullptr);
  WaitForSingleObject(t, INFINITE);
  EXPECT_FALSE(a.got);
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  EXPECT_EQ(cs.RecursionCount, 0);
  a.got = FALSE;
  HANDLE t2 = CreateThread(nullptr, 0, try_enter, &a, 0, nullptr);
  WaitForSingleObject(t2, INFINITE);
  EXPECT_TRUE(a.got);
  CloseHandle(t);
  CloseHandle(t2);
  DeleteCriticalSection(&cs);
}

TEST_F(SyncTest, ZeroedSectionWorksWithoutInitialisation) {
  static CRITICAL_SECTION cs;  // static storage: all zero
  EnterCriticalSection(&cs);
  EXPECT_EQ(cs.RecursionCount, 1);
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);  // one leave too many must not break the section
  EXPECT_TRUE(TryEnterCriticalSection(&cs));
  LeaveCriticalSection(&cs);
  DeleteCriticalSection(&cs);
}

TEST_F(SyncTest, AutoResetEventReleasesOneWaitAndResets) {
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(WaitForSingleObject(e, 0), DWORD(WAIT_TIMEOUT));
  EXPECT_TRUE(SetEvent(e));
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e, 0), DWORD(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(e, 10), DWORD(WAIT_TIMEOUT));
  CloseHandle(e);
}

TEST_F(SyncTest, ManualResetEventStaysSignalledUntilReset) {
  HANDLE e = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(ResetEvent(e));
  EXPECT_EQ(WaitForSingleObject(e, 0), DWORD(WAIT_TIMEOUT));
  CloseHandle(e);
}

struct Relay {
  HANDLE go;
  HANDLE done;
};

DWORD WINAPI relay(LPVOID p) {
  auto *r = static_cast<Relay *>(p);
  if (WaitForSingleObject(r->go, INFINITE) != WAIT_OBJECT_0) return 1;
  SetEvent(r->done);
  return 5;
}

TEST_F(SyncTest, EventWakesAThreadBlockedOnIt) {
  Relay r{CreateEventW(nullptr, FALSE, FALSE, nullptr), CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  HANDLE t = CreateThread(nullptr, 0, relay, &r, 0, nullptr);
  SetEvent(r.go);
  EXPECT_EQ(WaitForSingleObject(r.done, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 5u);
  for (HANDLE h : {r.go, r.done, t}) CloseHandle(h);
}

TEST_F(SyncTest, WaitAnyAnswersTheLowestSignalledIndex) {
  HANDLE e[3];
  for (auto &h : e) h = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), DWORD(WAIT_TIMEOUT));
  SetEvent(e[2]);
  SetEvent(e[1]);
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 2);  // e[1] was consumed
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), DWORD(WAIT_TIMEOUT));
  for (auto h : e) CloseHandle(h);
}

TEST_F(SyncTest, WaitAllTakesNothingUntilEverythingIsSignalled) {
  HANDLE e[2] = {CreateEventW(nullptr, FALSE, TRUE, nullptr), CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  EXPECT_EQ(WaitForMultipleObjects(2, e, TRUE, 0), DWORD(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForMultipleObjects(2, e, TRUE, 5), DWORD(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(e[0], 0), WAIT_OBJECT_0);  // still set: the wait took nothing
  SetEvent(e[0]);
  SetEvent(e[1]);
  EXPECT_EQ(WaitForMultipleObjects(2, e, TRUE, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e[0], 0), DWORD(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(e[1], 0), DWORD(WAIT_TIMEOUT));
  for (auto h : e) CloseHandle(h);
}

TEST_F(SyncTest, WaitRefusesBadArguments) {
  HANDLE e = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  HANDLE bogus = reinterpret_cast<HANDLE>(uintptr_t(0x7ffff0));
  struct Case {
    DWORD count;
    std::vector<HANDLE> handles;
    BOOL all;
    DWORD error;
  } cases[] = {
      {1, {bogus}, FALSE, ERROR_INVALID_HANDLE},
      {2, {e, bogus}, TRUE, ERROR_INVALID_HANDLE},
      {1, {nullptr}, FALSE, ERROR_INVALID_HANDLE},
      {0, {e}, FALSE, ERROR_INVALID_PARAMETER},
      {MAXIMUM_WAIT_OBJECTS + 1, std::vector<HANDLE>(MAXIMUM_WAIT_OBJECTS + 1, e), FALSE, ERROR_INVALID_PARAMETER},
      {2, {e, e}, TRUE, ERROR_INVALID_PARAMETER},
  };
  for (auto &c : cases) {
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles.data(), c.all, 0), WAIT_FAILED) << c.count;
    EXPECT_EQ(GetLastError(), c.error) << c.count;
  }
  // The same object twice is fine for wait-any.
  HANDLE twice[2] = {e, e};
  EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
  CloseHandle(e);
  SetLastError(0);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_FAILED);  // closed
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(SyncTest, ObjectFunctionsRefuseHandlesOfAnotherKind) {
  HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SetLastError(0);
  EXPECT_FALSE(SetEvent(m));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(e));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  SetLastError(0);
  EXPECT_FALSE(ReleaseSemaphore(e, 1, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  CloseHandle(m);
  CloseHandle(e);
}

struct MutexArgs {
  HANDLE mutex;
  DWORD wait_result = 0;
  BOOL released = TRUE;
  DWORD release_error = 0;
};

DWORD WINAPI take_and_leave(LPVOID p) {
  auto *a = static_cast<MutexArgs *>(p);
  a->wait_result = WaitForSingleObject(a->mutex, INFINITE);
  return 0;  // ends still owning the mutex
}

DWORD WINAPI release_foreign(LPVOID p) {
  auto *a = static_cast<MutexArgs *>(p);
  a->wait_result = WaitForSingleObject(a->mutex, 0);
  a->released = ReleaseMutex(a->mutex);
  a->release_error = GetLastError();
  return 0;
}

TEST_F(SyncTest, MutexIsRecursiveForItsOwnerOnly) {
  HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // owner: count 2
  MutexArgs a{m};
  HANDLE t = CreateThread(nullptr, 0, release_foreign, &a, 0, nullptr);
  WaitForSingleObject(t, INFINITE);
  EXPECT_EQ(a.wait_result, DWORD(WAIT_TIMEOUT));
  EXPECT_FALSE(a.released);
  EXPECT_EQ(a.release_error, DWORD(ERROR_NOT_OWNER));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(m));  // released as often as taken
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_OWNER));
  CloseHandle(t);
  CloseHandle(m);
}

TEST_F(SyncTest, MutexOfAnEndedThreadIsAbandoned) {
  HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
  MutexArgs a{m};
  HANDLE t = CreateThread(nullptr, 0, take_and_leave, &a, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(a.wait_result, WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(m));  // the new owner holds it normally
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(m));
  CloseHandle(t);

  // Among several objects the index of the abandoned mutex is reported.
  HANDLE t2 = CreateThread(nullptr, 0, take_and_leave, &a, 0, nullptr);
  WaitForSingleObject(t2, INFINITE);
  HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE both[2] = {e, m};
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_ABANDONED_0 + 1);
  ReleaseMutex(m);
  CloseHandle(t2);
  CloseHandle(e);
  CloseHandle(m);
}

TEST_F(SyncTest, SemaphoreCountsWithinItsLimit) {
  HANDLE s = CreateSemaphoreW(nullptr, 2, 2, nullptr);
  ASSERT_NE(s, nullptr);
  SetLastError(0);
  EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_TOO_MANY_POSTS));
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), DWORD(WAIT_TIMEOUT));
  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
  EXPECT_EQ(previous, 0);
  previous = -1;
  EXPECT_FALSE(ReleaseSemaphore(s, 1, &previous));
  EXPECT_TRUE(WaitForSingleObject(s, 0) == WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseSemaphore(s, 1, &previous));
  EXPECT_EQ(previous, 1);
  SetLastError(0);
  EXPECT_FALSE(ReleaseSemaphore(s, 0, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  CloseHandle(s);
}

TEST_F(SyncTest, SemaphoreRefusesImpossibleCounts) {
  struct {
    LONG initial, max;
  } cases[] = {{0, 0}, {3, 2}, {-1, 2}, {0, -5}};
  for (auto &c : cases) {
    SetLastError(0);
    EXPECT_EQ(CreateSemaphoreA(nullptr, c.initial, c.max, nullptr), nullptr) << c.initial << "/" << c.max;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  }
}

DWORD WINAPI bump(LPVOID p) {
  auto *v = static_cast<LONG volatile *>(p);
  for (int i = 0; i < 50000; ++i) InterlockedIncrement(v);
  for (int i = 0; i < 20000; ++i) InterlockedDecrement(v);
  return 0;
}

TEST_F(SyncTest, InterlockedOperations) {
  LONG volatile v = 5;
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchange(&v, 9), 5);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 8), 9);  // no match: unchanged
  EXPECT_EQ(v, 9);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 9), 9);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(InterlockedExchangeAdd(&v, -3), 1);
  EXPECT_EQ(v, -2);

  LONG volatile shared = 0;
  HANDLE t[4];
  for (auto &h : t) h = CreateThread(nullptr, 0, bump, const_cast<LONG *>(&shared), 0, nullptr);
  WaitForMultipleObjects(4, t, TRUE, INFINITE);
  EXPECT_EQ(shared, 4 * 30000);
  for (auto h : t) CloseHandle(h);
}

}  // namespace
