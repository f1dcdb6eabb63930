// Message queues: retrieval order, ranges, threads posting and sending to each other, the
// player's loop shape, broadcasts that never hang, timers on the layer clock.
#include "ui_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace uitest;

namespace {

class Queues : public WindowTest {};

TEST_F(Queues, PostedMessagesComeBeforePaintAndAPostDuringPaintAfterIt) {
  HWND h = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  platui::PumpUntilIdle();
  std::vector<UINT> order;
  recorder().keep = [](UINT m) { return m == WM_PAINT || m >= WM_USER; };
  recorder().answer = [&](HWND w, UINT m, WPARAM, LPARAM, LRESULT *) {
    if (m == WM_PAINT) PostMessageW(w, WM_USER + 2, 0, 0);  // as a sheet posts PSM_CHANGED
    return false;
  };
  recorder().clear();
  InvalidateRect(h, nullptr, TRUE);
  PostMessageW(h, WM_USER + 1, 0, 0);  // 1025
  platui::PumpUntilIdle();
  EXPECT_EQ(recorder().messages_of(h), (std::vector<UINT>{WM_USER + 1, WM_PAINT, WM_USER + 2}));
}

TEST_F(Queues, RetrievalOrderIsSentPostedInputPaintTimer) {
  HWND h = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  platui::PumpUntilIdle();
  SetFocus(h);
  recorder().keep = [](UINT) { return true; };
  SetTimer(h, 5, 100, nullptr);
  platui::AdvanceClock(0);
  InvalidateRect(h, nullptr, FALSE);
  platui::KeyDown('A');
  PostMessageW(h, WM_USER + 9, 0, 0);
  // A message sent by another thread is handled before anything is returned.
  std::atomic<bool> sent{false};
  std::thread t([&] {
    SendMessageW(h, WM_USER + 8, 0, 0);
    sent = true;
  });
  while (true) {
    MSG m;
    if (PeekMessageW(&m, nullptr, WM_USER + 100, WM_USER + 100, PM_NOREMOVE)) break;
    if (recorder().count(h, WM_USER + 8)) break;
    Sleep(1);
  }
  t.join();
  EXPECT_TRUE(sent);
  ASSERT_EQ(KillTimer(h, 5), TRUE);
  SetTimer(h, 5, 10, nullptr);
  platui::AdvanceClock(10);  // delivers what is pending, in order
  std::vector<UINT> got;
  for (auto &s : recorder().log)
    if (s.hwnd == h && (s.msg == WM_USER + 8 || s.msg == WM_USER + 9 || s.msg == WM_KEYDOWN || s.msg == WM_PAINT ||
                        s.msg == WM_TIMER))
      got.push_back(s.msg);
  // WM_USER+8 was handled while peeking; then posted, input, paint and the timer.
  ASSERT_GE(got.size(), 5u);
  EXPECT_EQ(got[0], WM_USER + 8u);
  EXPECT_EQ(got[1], WM_USER + 9u);
  EXPECT_EQ(got[2], static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(got[3], static_cast<UINT>(WM_PAINT));
  EXPECT_EQ(got[4], static_cast<UINT>(WM_TIMER));
}

TEST_F(Queues, PeekWithARangeLeavesTheRest) {
  HWND h = Top();
  PostMessageW(h, WM_USER + 1, 0, 0);
  PostMessageW(h, WM_USER + 5, 0, 0);
  PostThreadMessageW(GetCurrentThreadId(), WM_USER + 3, 7, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 2, WM_USER + 9, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 5u);
  ASSERT_TRUE(PeekMessageW(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 3u) << "thread messages only";
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 1u);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 3u);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

// The journal player's shape: the playback thread posts WM_CLOSE to the window thread, whose
// procedure destroys the window and posts the quit; GetMessageW then answers 0 with the code.
TEST_F(Queues, AnotherThreadClosesTheWindowAndTheLoopEndsWithTheQuitCode) {
  HWND h = Top();
  recorder().answer = [](HWND, UINT m, WPARAM, LPARAM, LRESULT *) {
    if (m == WM_DESTROY) PostQuitMessage(3);
    return false;
  };
  std::thread playback([h] {
    Sleep(20);
    PostMessageW(h, WM_CLOSE, 0, 0);
  });
  MSG m;
  BOOL r;
  int guard = 0;
  while ((r = GetMessageW(&m, nullptr, 0, 0)) > 0 && ++guard < 1000) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  playback.join();
  EXPECT_EQ(r, FALSE);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(Queues, ThreadsSendingToEachOtherAtOnceBothComplete) {
  HWND mine = Top();
  std::atomic<HWND> theirs{nullptr};
  std::atomic<bool> stop{false};
  std::atomic<LRESULT> their_answer{0};
  std::thread other([&] {
    HWND w = CreateWindowExW(0, kClass, u"other", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    theirs = w;
    // Sends to the main thread's window while the main thread sends to this one.
    their_answer = SendMessageW(mine, WM_USER + 20, 0, 0);
    MSG m;
    while (!stop) {
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
      Sleep(1);
    }
    DestroyWindow(w);
  });
  while (!theirs) Sleep(1);
  recorder().answer = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT *r) {
    if (m == WM_USER + 20) {
      *r = 20;
      return true;
    }
    if (m == WM_USER + 21) {
      *r = 21;
      return true;
    }
    return false;
  };
  EXPECT_EQ(SendMessageW(theirs, WM_USER + 21, 0, 0), 21);
  stop = true;
  other.join();
  EXPECT_EQ(their_answer, 20);
}

TEST_F(Queues, DevmodeChangeBroadcastReachesEveryThreadAndReturnsWhenOneNeverPumps) {
  HWND mine = Top();
  std::atomic<HWND> pumping{nullptr}, stuck{nullptr};
  std::atomic<bool> stop{false};
  std::atomic<int> pumping_saw{0};
  static std::atomic<int> stuck_saw;
  stuck_saw = 0;
  std::thread pumper([&] {
    HWND w = CreateWindowExW(0, kClass, u"pumps", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    pumping = w;
    MSG m;
    while (!stop) {
      if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
      else Sleep(1);
    }
    DestroyWindow(w);
  });
  std::thread sleeper([&] {
    HWND w = CreateWindowExW(0, kClass, u"never pumps", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    stuck = w;
    while (!stop) Sleep(5);
    DestroyWindow(w);
  });
  while (!pumping || !stuck) Sleep(1);
  HWND pw = pumping;
  recorder().answer = [&](HWND h, UINT m, WPARAM, LPARAM lp, LRESULT *) {
    if (m == WM_DEVMODECHANGE && h == pw && std::u16string(reinterpret_cast<LPCWSTR>(lp)) == u"ZORVA VT-K820")
      ++pumping_saw;
    return false;
  };
  recorder().keep = [](UINT m) { return m == WM_DEVMODECHANGE; };
  const char16_t device[] = u"ZORVA VT-K820";
  DWORD start = GetTickCount();
  (void)start;
  EXPECT_TRUE(SendMessageTimeoutW(HWND_BROADCAST, WM_DEVMODECHANGE, 0, reinterpret_cast<LPARAM>(device),
                                  SMTO_ABORTIFHUNG, 300, nullptr));
  SendMessageW(HWND_BROADCAST, WM_DEVMODECHANGE, 0, reinterpret_cast<LPARAM>(device));
  EXPECT_EQ(recorder().count(mine, WM_DEVMODECHANGE), 2u);
  EXPECT_EQ(pumping_saw, 2);
  stop = true;
  pumper.join();
  sleeper.join();
}

TEST_F(Queues, WindowsOfAnotherThreadCannotBeDestroyedFromHere) {
  std::atomic<HWND> theirs{nullptr};
  std::atomic<bool> stop{false};
  std::thread other([&] {
    theirs = CreateWindowExW(0, kClass, u"x", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    while (!stop) Sleep(1);
    DestroyWindow(theirs);
  });
  while (!theirs) Sleep(1);
  EXPECT_FALSE(DestroyWindow(theirs));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  stop = true;
  other.join();
}

TEST_F(Queues, SendMessageTimeoutGivesUpOnAThreadThatDoesNotAnswer) {
  std::atomic<HWND> theirs{nullptr};
  std::atomic<bool> stop{false};
  std::thread other([&] {
    theirs = CreateWindowExW(0, kClass, u"x", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    while (!stop) Sleep(1);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    DestroyWindow(theirs);
  });
  while (!theirs) Sleep(1);
  DWORD_PTR result = 9;
  EXPECT_FALSE(SendMessageTimeoutW(theirs, WM_USER + 1, 0, 0, SMTO_NORMAL, 50, &result));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(result, 0u);
  stop = true;
  other.join();
  EXPECT_EQ(recorder().count(theirs, WM_USER + 1), 0u) << "an abandoned message is not handled later";
}

TEST_F(Queues, ChangedSystemColoursReachTheTopLevelWindows) {
  HWND a = Top(), b = Top();
  recorder().keep = [](UINT m) { return m == WM_SYSCOLORCHANGE; };
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
  platui::SetSysColor(COLOR_WINDOW, RGB(0, 0, 0));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(0, 0, 0));
  EXPECT_EQ(recorder().count(a, WM_SYSCOLORCHANGE), 1u);
  EXPECT_EQ(recorder().count(b, WM_SYSCOLORCHANGE), 1u);
  LOGBRUSH lb;
  GetObjectW(GetSysColorBrush(COLOR_WINDOW), sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, RGB(0, 0, 0)) << "the colour's brush follows";
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
  platui::SetSystemMetric(SM_CYCAPTION, 22);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 22);
  platui::SetDialogBaseUnits(6, 13);
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(6, 13));
}

TEST_F(Queues, AThreadThatEndsTakesItsWindowsAlong) {
  size_t before = plattest::WindowCount();
  HWND left = nullptr;
  std::thread t([&] {
    left = CreateWindowExW(0, kClass, u"left behind", WS_POPUP | WS_VISIBLE, 0, 0, 5, 5, nullptr, nullptr, nullptr,
                           nullptr);
    CreateWindowExW(0, kClass, u"", WS_CHILD, 0, 0, 1, 1, left, nullptr, nullptr, nullptr);
  });
  t.join();
  EXPECT_FALSE(IsWindow(left));
  EXPECT_EQ(plattest::WindowCount(), before);
  EXPECT_FALSE(PostMessageW(left, WM_USER, 0, 0));
}

TEST_F(Queues, RegisteredMessagesAreOnePerNameWithoutCase) {
  UINT a = RegisterWindowMessageW(u"commdlg_help");
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessageW(u"COMMDLG_HELP"), a);
  EXPECT_NE(RegisterWindowMessageW(u"another"), a);
}

class Timers : public WindowTest {
 protected:
  std::vector<std::pair<UINT_PTR, uint64_t>> fired;
  void SetUp() override {
    WindowTest::SetUp();
    recorder().keep = [](UINT m) { return m == WM_TIMER; };
    recorder().answer = [this](HWND, UINT m, WPARAM wp, LPARAM, LRESULT *) {
      if (m == WM_TIMER) fired.emplace_back(wp, platui::ClockNow());
      return false;
    };
  }
};

TEST_F(Timers, ManualTimeDeliversADueTimerOnce) {
  HWND h = Top();
  uint64_t t0 = platui::ClockNow();
  SetTimer(h, 1000, 750, nullptr);
  platui::AdvanceClock(749);
  EXPECT_TRUE(fired.empty());
  platui::AdvanceClock(1);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].first, 1000u);
  EXPECT_EQ(fired[0].second, t0 + 750);
  platui::PumpUntilIdle();
  EXPECT_EQ(fired.size(), 1u);
}

TEST_F(Timers, RestartedTimerUsesTheNewPeriod) {
  HWND h = Top();
  uint64_t t0 = platui::ClockNow();
  SetTimer(h, 7, 200, nullptr);
  platui::AdvanceClock(100);
  SetTimer(h, 7, 190, nullptr);  // restarted now, as the spinner's auto-repeat does
  platui::AdvanceClock(190);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].second, t0 + 290);
}

TEST_F(Timers, DueTimersArriveInOrderAndTimerProceduresRunAtDispatch) {
  HWND h = Top();
  static std::vector<UINT_PTR> proc_calls;
  proc_calls.clear();
  struct P {
    static void CALLBACK Proc(HWND, UINT, UINT_PTR id, DWORD) { proc_calls.push_back(id); }
  };
  uint64_t t0 = platui::ClockNow();
  SetTimer(h, 2, 300, nullptr);
  SetTimer(h, 1, 100, nullptr);
  UINT_PTR thread_timer = SetTimer(nullptr, 0, 200, &P::Proc);
  EXPECT_NE(thread_timer, 0u);
  platui::AdvanceClock(300);
  // 1 at 100; 1 and the thread's timer at 200; 2 (set first) and 1 at 300.
  std::vector<std::pair<UINT_PTR, uint64_t>> want = {{1, 100}, {1, 200}, {2, 300}, {1, 300}};
  ASSERT_EQ(fired.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(fired[i].first, want[i].first);
    EXPECT_EQ(fired[i].second - t0, want[i].second);
  }
  EXPECT_EQ(proc_calls, (std::vector<UINT_PTR>{thread_timer}));
  EXPECT_TRUE(KillTimer(nullptr, thread_timer));
  EXPECT_TRUE(KillTimer(h, 1));
  EXPECT_FALSE(KillTimer(h, 1));
}

TEST_F(Timers, AutoAdvanceJumpsAWaitingLoopToTheTimer) {
  platui::SetClockMode(platui::ClockMode::AutoAdvance);
  HWND h = Top();
  uint64_t t0 = platui::ClockNow();
  SetTimer(h, 0x7FFF, 500, nullptr);
  MSG m;
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(platui::ClockNow() - t0, 500u);
  EXPECT_EQ(GetTickCount(), static_cast<DWORD>(t0 + 500));
}

TEST_F(Timers, TheTickClockStillAdvancesWhilePolled) {
  platui::SetClockMode(platui::ClockMode::Real);
  plattest::SetTickClock(1000, 250);
  EXPECT_EQ(GetTickCount(), 1000u);
  EXPECT_EQ(GetTickCount(), 1250u);
  EXPECT_EQ(platui::ClockNow(), 1500u);
}

TEST_F(Timers, SetTimerFailsOnDemand) {
  HWND h = Top();
  plattest::FailCall("SetTimer");
  EXPECT_EQ(SetTimer(h, 1, 100, nullptr), 0u);
  EXPECT_NE(SetTimer(h, 1, 100, nullptr), 0u);
}

}  // namespace
