// Timer queues, window timers, GetTickCount64, critical sections and one-time
// initialisation of the Win32 stand-in, on the manual test clock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/common/StandIn.h"
#include "platform/win/Windows.h"

namespace {

// Drives timers, tick counts and one-time initialisation on a clock that moves only when a test
// advances it, so due times are exact. Advancing the clock does not itself run callbacks: tests
// then call RunDueTimerQueueTimers or PumpMessages. SetUp starts the clock at 1,000,000,000 ns and
// empties the message queue, so leftovers from earlier tests cannot be dispatched.
class WinTimersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    standin::Clock::UseManual(true, 1'000'000'000ull);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  void TearDown() override { standin::ResetAll(); }
};

void CountingCallback(void* parameter, BOOL) { ++*static_cast<int*>(parameter); }

TEST_F(WinTimersTest, TickCountFollowsTheTestClock) {
  ULONGLONG start = GetTickCount64();
  // 1,000,000,000 ns is 1000 ms.
  EXPECT_EQ(start, 1000u);
  standin::Clock::AdvanceMs(25);
  EXPECT_EQ(GetTickCount64(), start + 25);
}

TEST_F(WinTimersTest, PerformanceCounterCountsTheTestClockIn100NsTicks) {
  LARGE_INTEGER frequency{}, before{}, after{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 10'000'000);
  ASSERT_TRUE(QueryPerformanceCounter(&before));
  EXPECT_EQ(before.QuadPart, 10'000'000);
  // 2,550 ns is 25.5 ticks of 100 ns, and the half tick is dropped.
  standin::Clock::AdvanceNs(2'550);
  ASSERT_TRUE(QueryPerformanceCounter(&after));
  EXPECT_EQ(after.QuadPart - before.QuadPart, 25);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
  EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
}

TEST_F(WinTimersTest, QueueTimerFiresAtDueTimeThenEveryPeriod) {
  HANDLE queue = CreateTimerQueue();
  ASSERT_NE(queue, nullptr);
  int calls = 0;
  HANDLE timer = nullptr;
  ASSERT_TRUE(CreateTimerQueueTimer(&timer, queue, CountingCallback, &calls, 20, 20, WT_EXECUTEDEFAULT));
  struct Step {
    uint64_t advanceMs;
    int expectedCalls;
  };
  // The clock stands at 19, 20, 30, 40, 140 and 160 ms after these steps. The jump to 140 passes
  // the due times 60 to 140 but gives a single call, and the next comes at 160, still on the 20 ms
  // grid.
  const Step steps[] = {{19, 0}, {1, 1}, {10, 1}, {10, 2}, {100, 3} /* missed periods are skipped */, {20, 4}};
  for (const Step& s : steps) {
    standin::Clock::AdvanceMs(s.advanceMs);
    standin::win::RunDueTimerQueueTimers();
    SCOPED_TRACE(s.advanceMs);
    EXPECT_EQ(calls, s.expectedCalls);
  }
  // INVALID_HANDLE_VALUE makes the deletion wait for running callbacks, which matters because they
  // write to the local calls.
  EXPECT_TRUE(DeleteTimerQueueTimer(queue, timer, INVALID_HANDLE_VALUE));
  standin::Clock::AdvanceMs(100);
  standin::win::RunDueTimerQueueTimers();
  EXPECT_EQ(calls, 4);
  EXPECT_TRUE(DeleteTimerQueueEx(queue, INVALID_HANDLE_VALUE));
}

TEST_F(WinTimersTest, ScriptedTimerFailuresAreReported) {
  standin::Faults::Script("CreateTimerQueue", 0);
  EXPECT_EQ(CreateTimerQueue(), nullptr);
  // The scripted failure covered one call, so this queue is real and must be deleted below.
  HANDLE queue = CreateTimerQueue();
  standin::Faults::Script("CreateTimerQueueTimer", 0);
  int calls = 0;
  // Starts non-null to prove that a failed creation clears the handle.
  HANDLE timer = reinterpret_cast<HANDLE>(1);
  EXPECT_FALSE(CreateTimerQueueTimer(&timer, queue, CountingCallback, &calls, 20, 20, 0));
  EXPECT_EQ(timer, nullptr);
  DeleteTimerQueueEx(queue, INVALID_HANDLE_VALUE);
}

struct WindowTimerCount {
  // Static because the window procedure has no other way to reach the test; the test sets it to
  // zero before starting its timer.
  static inline int ticks = 0;
  static LRESULT Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_TIMER && w == 2) ++ticks;
    return DefWindowProcW(h, msg, w, l);
  }
};

TEST_F(WinTimersTest, WindowTimerProducesOneWmTimerPerDuePeriod) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowTimerCount::Proc;
  wc.lpszClassName = u"wtimer_class";
  RegisterClassW(&wc);
  // A message-only window receives timer messages without being shown.
  HWND h = CreateWindowExW(0, u"wtimer_class", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  WindowTimerCount::ticks = 0;
  EXPECT_EQ(SetTimer(h, 2, 15, nullptr), 2u);
  // One millisecond short of the 15 ms period, so no tick is due yet.
  standin::Clock::AdvanceMs(14);
  standin::win::PumpMessages();
  EXPECT_EQ(WindowTimerCount::ticks, 0);
  standin::Clock::AdvanceMs(1);
  standin::win::PumpMessages();
  EXPECT_EQ(WindowTimerCount::ticks, 1);
  standin::Clock::AdvanceMs(60);  // several periods late: still one message
  standin::win::PumpMessages();
  EXPECT_EQ(WindowTimerCount::ticks, 2);
  EXPECT_TRUE(KillTimer(h, 2));
  standin::Clock::AdvanceMs(60);
  standin::win::PumpMessages();
  EXPECT_EQ(WindowTimerCount::ticks, 2);
  // The timer is already gone, so a second kill reports failure.
  EXPECT_FALSE(KillTimer(h, 2));
  DestroyWindow(h);
  UnregisterClassW(u"wtimer_class", nullptr);
}

TEST_F(WinTimersTest, CriticalSectionIsReEntrantAndExcludesOtherThreads) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_EQ(cs.RecursionCount, 2);
  // Starts as true, so the check below fails unless the thread ran and was refused.
  bool otherGotIt = true;
  // Tries rather than enters: a blocking enter would wait for this thread while this thread waits
  // in join.
  std::thread([&] { otherGotIt = TryEnterCriticalSection(&cs) != FALSE; }).join();
  EXPECT_FALSE(otherGotIt);
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  EXPECT_EQ(cs.RecursionCount, 0);
  std::thread([&] {
    otherGotIt = TryEnterCriticalSection(&cs) != FALSE;
    // The thread that entered has to leave, before the section is deleted.
    if (otherGotIt) LeaveCriticalSection(&cs);
  }).join();
  EXPECT_TRUE(otherGotIt);
  DeleteCriticalSection(&cs);
}

TEST_F(WinTimersTest, InitOnceRunsOnceAndRetriesAfterFailure) {
  // Static so that the lambda can use them without a capture and still convert to the callback
  // type; they are set again below in case the test is repeated in one process.
  static int runs = 0;
  static bool succeed = false;
  runs = 0;
  succeed = false;
  INIT_ONCE once = INIT_ONCE_STATIC_INIT;
  auto fn = [](PINIT_ONCE, void*, void** ctx) -> BOOL {
    ++runs;
    *ctx = &runs;
    return succeed ? TRUE : FALSE;
  };
  void* ctx = nullptr;
  // A failed callback leaves the INIT_ONCE open, so the second call runs it again. The third finds
  // it done, which gives two runs for three calls.
  EXPECT_FALSE(InitOnceExecuteOnce(&once, fn, nullptr, &ctx));
  succeed = true;
  EXPECT_TRUE(InitOnceExecuteOnce(&once, fn, nullptr, &ctx));
  EXPECT_TRUE(InitOnceExecuteOnce(&once, fn, nullptr, &ctx));
  EXPECT_EQ(runs, 2);
  // The completed INIT_ONCE keeps the context and hands it out on later calls. It reserves the low
  // two bits, which are zero in the address of an int.
  EXPECT_EQ(ctx, &runs);
}

}  // namespace
