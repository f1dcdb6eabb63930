// Threads: creation, ids, exit codes, suspension at start, ExitThread and the run-time's
// _beginthreadex.
#include <machine_test.h>
#include <windows.h>

#include <set>

namespace {

using ThreadsTest = plattest::MachineTest;

struct Gate {
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD seen_id = 0;
  DWORD seen_id_again = 0;
  LONG volatile ran = 0;
  ~Gate() { CloseHandle(release); }
};

DWORD WINAPI held(LPVOID p) {
  auto *g = static_cast<Gate *>(p);
  g->seen_id = GetCurrentThreadId();
  InterlockedIncrement(&g->ran);
  WaitForSingleObject(g->release, INFINITE);
  g->seen_id_again = GetCurrentThreadId();
  return 1234567;
}

TEST_F(ThreadsTest, ExitCodeIsStillActiveUntilTheThreadReturns) {
  Gate g;
  DWORD tid = 0;
  HANDLE t = CreateThread(nullptr, 0, held, &g, 0, &tid);
  ASSERT_NE(t, nullptr);
  EXPECT_LT(reinterpret_cast<uintptr_t>(t), uintptr_t(1) << 31);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(t, 0), DWORD(WAIT_TIMEOUT));
  SetEvent(g.release);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 1234567u);
  EXPECT_EQ(g.seen_id, tid);
  EXPECT_EQ(g.seen_id_again, tid);
  EXPECT_NE(tid, GetCurrentThreadId());
  // The handle of an ended thread stays signalled until it is closed.
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(t));
  SetLastError(0);
  EXPECT_FALSE(GetExitCodeThread(t, &code));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

DWORD WINAPI quick(LPVOID) { return 0; }

TEST_F(ThreadsTest, ThreadIdsAreSmallAndDistinct) {
  std::set<DWORD> ids{GetCurrentThreadId()};
  for (int i = 0; i < 8; ++i) {
    DWORD tid = 0;
    HANDLE t = CreateThread(nullptr, 0, quick, nullptr, 0, &tid);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    EXPECT_TRUE(ids.insert(tid).second);
    EXPECT_EQ(tid % 4, 0u);
  }
  EXPECT_EQ(GetCurrentThreadId(), GetCurrentThreadId());
}

TEST_F(ThreadsTest, SuspendedThreadRunsOnlyAfterResume) {
  Gate g;
  SetEvent(g.release);
  HANDLE t = CreateThread(nullptr, 0, held, &g, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, 0), DWORD(WAIT_TIMEOUT));
  EXPECT_EQ(g.ran, 0);
  EXPECT_EQ(ResumeThread(t), 1u);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(g.ran, 1);
  EXPECT_EQ(ResumeThread(t), 0u);
  CloseHandle(t);
}

struct Flag {
  bool *set;
  ~Flag() { *set = true; }
};

void deep_exit(bool *unwound) {
  Flag f{unwound};
  ExitThread(77);
}

DWORD WINAPI exits_early(LPVOID p) {
  deep_exit(static_cast<bool *>(p));
  return 1;  // never reached
}

TEST_F(ThreadsTest, ExitThreadEndsTheThreadWithItsCode) {
  bool unwound = false;
  HANDLE t = CreateThread(nullptr, 0, exits_early, &unwound, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 77u);
  EXPECT_TRUE(unwound);  // the thread's stack was unwound
  CloseHandle(t);
}

unsigned WINAPI crt_thread(void *arg) {
  auto *value = static_cast<int *>(arg);
  *value *= 3;
  if (*value == 21) _endthreadex(21);
  return 9;
}

TEST_F(ThreadsTest, BeginThreadExHandleWaitsAndCloses) {
  int value = 7;
  unsigned tid = 0;
  uintptr_t h = _beginthreadex(nullptr, 0, crt_thread, &value, 0, &tid);
  ASSERT_NE(h, 0u);
  EXPECT_NE(tid, 0u);
  HANDLE t = reinterpret_cast<HANDLE>(h);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 21u);
  EXPECT_EQ(value, 21);
  EXPECT_TRUE(CloseHandle(t));

  value = 1;
  t = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, crt_thread, &value, 0, nullptr));
  WaitForSingleObject(t, INFINITE);
  GetExitCodeThread(t, &code);
  EXPECT_EQ(code, 9u);
  CloseHandle(t);
}

TEST_F(ThreadsTest, PseudoHandlesAndBadArguments) {
  EXPECT_EQ(GetCurrentThread(), reinterpret_cast<HANDLE>(LONG_PTR(-2)));
  EXPECT_EQ(GetCurrentProcess(), reinterpret_cast<HANDLE>(LONG_PTR(-1)));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(GetCurrentThread(), &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(GetCurrentThread(), 0), DWORD(WAIT_TIMEOUT));
  SetLastError(0);
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  HANDLE e = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  SetLastError(0);
  EXPECT_FALSE(GetExitCodeThread(e, &code));  // not a thread
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_EQ(ResumeThread(e), DWORD(-1));
  CloseHandle(e);
  Sleep(0);
  EXPECT_EQ(SleepEx(1, FALSE), 0u);
}

}  // namespace
