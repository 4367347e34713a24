// The idle timer on the stand-in message queue, driven by the test clock:
// ticks every 20 ms, coalesced, never delivered to a stopped timer; any
// thread may ask for the next tick at once.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "host/IKitTimer.h"
#include "platform/common/StandIn.h"

namespace {

class IKitTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    standin::Clock::UseManual(true, 5'000'000'000ull);
    standin::win::PumpMessages();
  }
  void TearDown() override { standin::ResetAll(); }
  // Advances the clock in steps; the timer-queue callbacks run at each step.
  static void Advance(int ms, int stepMs = 1) {
    for (int t = 0; t < ms; t += stepMs) {
      standin::Clock::AdvanceMs(static_cast<uint64_t>(stepMs));
      standin::win::RunDueTimerQueueTimers();
    }
  }
};

TEST_F(IKitTimerTest, TicksEveryTwentyMillisecondsOnThePumpingThread) {
  int ticks = 0;
  std::unique_ptr<ikit::Timer> timer(ikit::Timer::Create([&](ikit::Timer&) { ++ticks; }));
  ASSERT_TRUE(static_cast<ikit::Timer_impl*>(timer.get())->IsActive());
  struct Step {
    int advanceMs, ticksAfterPump;
  } steps[] = {{19, 0}, {1, 1}, {20, 2}, {10, 2}, {10, 3}};
  for (auto s : steps) {
    Advance(s.advanceMs);
    standin::win::PumpMessages();
    SCOPED_TRACE(s.advanceMs);
    EXPECT_EQ(ticks, s.ticksAfterPump);
  }
}

TEST_F(IKitTimerTest, TicksCoalesceWhileOneIsPending) {
  int ticks = 0;
  std::unique_ptr<ikit::Timer> timer(ikit::Timer::Create([&](ikit::Timer&) { ++ticks; }));
  Advance(100);  // five periods pass without pumping
  EXPECT_TRUE(static_cast<ikit::Timer_impl*>(timer.get())->IsPending());
  EXPECT_EQ(standin::win::PumpMessages(), 1);
  EXPECT_EQ(ticks, 1);
}

TEST_F(IKitTimerTest, ATickQueuedForAStoppedTimerIsIgnored) {
  int ticks = 0;
  std::unique_ptr<ikit::Timer> timer(ikit::Timer::Create([&](ikit::Timer&) { ++ticks; }));
  int before = ikit::Timer_impl::LiveTimers();
  Advance(20);
  timer.reset();  // the message is still in the queue
  EXPECT_EQ(ikit::Timer_impl::LiveTimers(), before - 1);
  EXPECT_EQ(standin::win::PumpMessages(), 1);
  EXPECT_EQ(ticks, 0);
}

TEST_F(IKitTimerTest, TwoTimersShareOneWindowAndTickIndependently) {
  int a = 0, b = 0;
  std::unique_ptr<ikit::Timer> ta(ikit::Timer::Create([&](ikit::Timer&) { ++a; }));
  Advance(10);
  std::unique_ptr<ikit::Timer> tb(ikit::Timer::Create([&](ikit::Timer&) { ++b; }));
  Advance(10);
  standin::win::PumpMessages();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  Advance(10);
  standin::win::PumpMessages();
  EXPECT_EQ(b, 1);
  EXPECT_NE(ikit::Timer_impl::MessageWindow(), nullptr);
}

TEST_F(IKitTimerTest, AFailedTimerStaysInactive) {
  standin::Faults::Script("CreateTimerQueueTimer", 0);
  int ticks = 0;
  std::unique_ptr<ikit::Timer> timer(ikit::Timer::Create([&](ikit::Timer&) { ++ticks; }));
  EXPECT_FALSE(static_cast<ikit::Timer_impl*>(timer.get())->IsActive());
  Advance(40);
  standin::win::PumpMessages();
  EXPECT_EQ(ticks, 0);
}

TEST_F(IKitTimerTest, AStrayTickMessageIsIgnored) {
  int ticks = 0;
  std::unique_ptr<ikit::Timer> timer(ikit::Timer::Create([&](ikit::Timer&) { ++ticks; }));
  HWND window = ikit::Timer_impl::MessageWindow();
  EXPECT_EQ(SendMessageW(window, ikit::Timer::kTickMessage, 0, 0), 0);
  int unknown = 0;
  EXPECT_EQ(SendMessageW(window, ikit::Timer::kTickMessage, reinterpret_cast<WPARAM>(&unknown), 0), 0);
  EXPECT_EQ(ticks, 0);
}

TEST_F(IKitTimerTest, AskedFromAnotherThreadTheNextTickComesAtOnce) {
  int ticks = 0;
  std::unique_ptr<ikit::Timer> timer(ikit::Timer::Create([&](ikit::Timer&) { ++ticks; }));
  Advance(5);  // a quarter of a period: no tick due
  std::thread worker([t = timer.get()] {
    ikit::Timer::TickSoon(t);
    ikit::Timer::TickSoon(t);  // coalesced with the first
  });
  worker.join();
  EXPECT_EQ(standin::win::PumpMessages(), 1);
  EXPECT_EQ(ticks, 1);
  // The period goes on as before.
  Advance(15);
  standin::win::PumpMessages();
  EXPECT_EQ(ticks, 2);
}

TEST_F(IKitTimerTest, AskingAStoppedOrDestroyedTimerForATickDoesNothing) {
  int ticks = 0;
  std::unique_ptr<ikit::Timer> timer(ikit::Timer::Create([&](ikit::Timer&) { ++ticks; }));
  ikit::Timer* stale = timer.get();
  timer->Stop();
  ikit::Timer::TickSoon(stale);
  EXPECT_EQ(standin::win::PumpMessages(), 0);
  timer.reset();
  ikit::Timer::TickSoon(stale);  // only compared with the live timers, never touched
  ikit::Timer::TickSoon(nullptr);
  EXPECT_EQ(standin::win::PumpMessages(), 0);
  EXPECT_EQ(ticks, 0);
}

}  // namespace
