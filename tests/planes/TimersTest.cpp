// Polled timeouts, value tweens and tween sequences on the steady clock,
// driven by the platform layer's manual clock.
#include <gtest/gtest.h>

#include <vector>

#include "planes/SteadyClock.h"
#include "planes/Timeout.h"
#include "planes/ValueTween.h"
#include "platform/common/StandIn.h"

namespace {

using VELMOR::TweenSequence;
using VELMOR::ValueTween;

class TimersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    standin::Clock::UseManual(true, 5'000'000'000ull);
  }
  void TearDown() override { standin::ResetAll(); }
  static void AdvanceUs(uint64_t us) { standin::Clock::AdvanceNs(us * 1000); }
};

TEST_F(TimersTest, SteadyClockReadsThePerformanceCounter) {
  const int64_t start = VELMOR::SteadyNowNs();
  EXPECT_EQ(start, 5'000'000'000);
  // 1234 ns holds 12 whole counts of 100 ns, so the reading moves by 1200.
  standin::Clock::AdvanceNs(1234);  // below the counter's 100 ns resolution: 1200 counts
  EXPECT_EQ(VELMOR::SteadyNowNs() - start, 1200);
  EXPECT_EQ(VELMOR::SteadyNowMs(), 5000);
}

TEST_F(TimersTest, TimeoutExpiresAtTheWholeDurationNeverEarlier) {
  struct Case {
    const char* name;
    double duration;
    uint64_t afterUs;
    bool expired;
  } cases[] = {
      {"499.9 ms of 500", 500, 499'900, false}, {"500 ms of 500", 500, 500'000, true},
      {"long after", 500, 9'000'000, true},     {"zero duration, same ms", 0, 999, false},
      {"zero duration, 1 ms", 0, 1'000, true},  {"299.9 truncated to 299", 299.9, 299'000, true},
  };
  // A timeout set to 0 through SetDuration and Start still needs one full millisecond: it holds at
  // 999 us and expires at 1000 us. Fractions of the duration are cut off, not rounded, so 299.9 is
  // already over after 299 ms.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Timeout t;
    t.SetDuration(c.duration);
    t.Start();
    AdvanceUs(c.afterUs);
    EXPECT_EQ(t.IsExpired(), c.expired);
  }
  Timeout t;
  t.SetDuration(299.9);
  EXPECT_EQ(t.Duration, 299);
}

TEST_F(TimersTest, StoppedClearedOrNeverStartedTimeoutsDoNotExpire) {
  Timeout fresh;
  // Setting the field directly does not start the timeout, so the 50 ms that follow do not count.
  fresh.Duration = 10;
  AdvanceUs(50'000);
  EXPECT_FALSE(fresh.IsExpired());

  Timeout t;
  t.Restart(10);
  AdvanceUs(20'000);
  EXPECT_TRUE(t.IsExpired());
  EXPECT_TRUE(t.IsExpired());  // not latched, not consumed
  t.Stop();
  EXPECT_FALSE(t.IsExpired());
  t.Start();
  EXPECT_FALSE(t.Stopped);
  // Unlike the Stop above, this is checked to take the start time back to 0 as well.
  t.Clear();
  AdvanceUs(20'000);
  EXPECT_FALSE(t.IsExpired());
  EXPECT_EQ(t.StartTime, 0);
}

// A start time of 0 is what Clear leaves behind, so a timeout started while the clock reads 0 has
// to store something else or it would pass for one that was not started.
TEST_F(TimersTest, AClockThatReadsZeroStillStartsATimeout) {
  standin::Clock::UseManual(true, 0);
  Timeout t;
  t.Restart(1);
  EXPECT_NE(t.StartTime, 0);
  AdvanceUs(2'000);
  EXPECT_TRUE(t.IsExpired());
}

// Reads the tween at the given offsets from its start (ms) and the state after each read.
struct Reading {
  int64_t atMs;
  std::vector<double> values;
  bool running;
};

// Offsets count from the start of the tween and must not decrease, since the difference goes
// through an unsigned cast. GetValues comes before the check of Running because reading the values
// is what moves the tween on and ends it.
void Follow(ValueTween& tween, const std::vector<Reading>& readings) {
  int64_t now = 0;
  for (const Reading& r : readings) {
    SCOPED_TRACE(r.atMs);
    standin::Clock::AdvanceNs(uint64_t(r.atMs - now) * 1'000'000);
    now = r.atMs;
    EXPECT_EQ(tween.GetValues(), r.values);
    EXPECT_EQ(tween.Running, r.running);
  }
}

TEST_F(TimersTest, PingPongGoesThereAndBackThenRestsAtTheStart) {
  ValueTween tween;
  tween.From = {0, 10};
  tween.To = {100, 20};
  tween.Duration = 100;
  tween.Mode = ValueTween::PingPong;
  // Each direction counts as one pass, so two loops of 100 ms are one trip there and back. At 125
  // ms a quarter of the way back is done: 100 - 25 = 75 and 20 - 2.5 = 17.5.
  tween.Loops = 2;
  tween.Start();
  Follow(tween, {{50, {50, 15}, true},
                 {100, {100, 20}, true},  // first pass complete: turns round
                 {125, {75, 17.5}, true},
                 {200, {0, 10}, false},  // second pass complete: stops
                 {300, {0, 10}, false}});
  EXPECT_EQ(tween.Done, 2);
}

TEST_F(TimersTest, OnceHoldKeepsTheEndOnceKeepsTheStart) {
  struct Case {
    const char* name;
    int32_t mode;
    std::vector<double> after;
  } cases[] = {{"OnceHold", ValueTween::OnceHold, {4}}, {"Once", ValueTween::Once, {2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ValueTween tween;
    tween.From = {2};
    tween.To = {4};
    tween.Duration = 400;
    tween.Mode = c.mode;
    tween.Start();
    // Both modes give the end value 4 on the read that completes the pass; they differ from the
    // next read on, which is why a third reading is needed.
    Follow(tween, {{200, {3}, true}, {400, {4}, false}, {500, c.after, false}});
  }
}

TEST_F(TimersTest, LoopRestartsEachPassAndNeverRunningTweensAnswerTheirRestingValues) {
  ValueTween loop;
  loop.From = {0};
  loop.To = {10};
  loop.Duration = 10;
  loop.Mode = ValueTween::Loop;
  loop.Loops = 3;
  loop.Start();
  // A read exactly on a pass boundary gives the end of that pass, 10, and not the start of the
  // next one. The third boundary, at 30 ms, stops the tween.
  Follow(loop, {{5, {5}, true}, {10, {10}, true}, {15, {5}, true}, {20, {10}, true}, {30, {10}, false}});

  ValueTween held;  // the length selectors' tweens: never set running
  held.From = {1};
  held.To = {9};
  held.Mode = ValueTween::OnceHold;
  EXPECT_EQ(held.GetValues(), std::vector<double>{9});
  // Reverse swaps the resting end, so a held tween answers From in place of To.
  held.Reverse = 1;
  EXPECT_EQ(held.GetValues(), std::vector<double>{1});

  ValueTween instant;  // no length: complete at once, no NaN
  instant.From = {1};
  instant.To = {3};
  instant.Duration = 0;
  instant.Start();
  EXPECT_EQ(instant.GetValues(), std::vector<double>{3});
  EXPECT_FALSE(instant.Running);
}

TEST_F(TimersTest, SequenceFirstStepHasNoDurationAndTheTimerCoversTheTotal) {
  TweenSequence seq;
  // The 250 given for the first step is dropped, as there is nothing before it to move from. The
  // total is 100.7 + 50 = 150.7, and the timer keeps the whole 150 ms.
  seq.AddStep({1, 2}, 250);
  seq.AddStep({3, 4}, 100.7);
  seq.AddStep({5, 6}, 50);
  ASSERT_EQ(seq.Steps.size(), 3u);
  EXPECT_EQ(seq.Steps[0].Duration, 0.0);
  EXPECT_DOUBLE_EQ(seq.Total, 150.7);
  seq.Start();
  EXPECT_EQ(seq.Timer.Duration, 150);
  AdvanceUs(149'999);
  EXPECT_FALSE(seq.Timer.IsExpired());
  AdvanceUs(1);
  EXPECT_TRUE(seq.Timer.IsExpired());
  seq.Clear();
  EXPECT_TRUE(seq.Steps.empty());
  EXPECT_EQ(seq.Total, 0.0);
}

}  // namespace
