// Paint scheduler: budget from the window area, region tiers, the decision
// order, deferral and flush, paint completion and the paint-budget reports.
#include "graphics/win/PaintScheduler.h"

#include <gtest/gtest.h>

#include "tests/graphics/win/PaintTestSupport.h"

using namespace ikit::igfx;
using painttest::FakeHost;

namespace {

class PaintSchedulerTest : public ::testing::Test {
 protected:
  painttest::SchedulerCapture mCapture;
  FakeHost mHost{1200, 500};
  PaintScheduler mScheduler{mHost};
  // FakeHost empties its list when the scheduler reads it, so every tick needs its rectangles
  // anew; an empty list here means no damage at all.
  void Tick(std::vector<IRECT> rects) {
    mHost.dirty = std::move(rects);
    mScheduler.OnDisplayTick(0, false);
  }
};

}  // namespace

TEST_F(PaintSchedulerTest, BudgetGrowsWithWindowArea) {
  // 600,000 pixels give 4; a screen scale of 2 makes that 2,400,000 and gives 5; 3840 x 2160,
  // about 8.3 million, gives 9. The 10 x 10 window shows that a tiny area still gets 4.
  struct Case {
    float width, height, screenScale;
    int32_t budget;
  } cases[] = {{1200, 500, 1.0f, 4}, {1200, 500, 2.0f, 5}, {3840, 2160, 1.0f, 9}, {10, 10, 1.0f, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " @" << c.screenScale);
    FakeHost host(int(c.width), int(c.height));
    host.screenScale = c.screenScale;
    PaintScheduler scheduler(host);
    EXPECT_EQ(scheduler.Budget().budget.load(), 3);
    host.dirty = {IRECT{0, 0, 1, 1}};
    scheduler.OnDisplayTick(0, false);
    EXPECT_EQ(scheduler.Budget().budget.load(), c.budget);
  }
}

TEST_F(PaintSchedulerTest, RegionTiers) {
  // At 1200 x 500 the window has 600,000 pixels. 64 x 64 is 4096 and still small, 17 x 241 is 4097
  // and stands alone; 600 x 350 is 210,000, exactly 35 %; 1198 is 1200 - 2. The ten small
  // rectangles span 0 to 1102 and 0 to 482, which is the one union invalidated.
  struct Case {
    const char* label;
    std::vector<IRECT> rects;
    std::vector<std::string> invalidated;
  } cases[] = {
      {"exactly 4096 joins the small union", {{0, 0, 64, 64}, {100, 100, 101, 101}}, {"0,0,101,101"}},
      {"4097 is a region of its own", {{0, 0, 17, 241}, {100, 100, 101, 101}}, {"0,0,17,241", "100,100,101,101"}},
      {"35 % escalates, later ones ignored", {{0, 0, 600, 350}, {0, 0, 10, 10}}, {"0,0,1200,500"}},
      {"as wide as the window less 2 escalates", {{0, 0, 1198, 10}}, {"0,0,1200,500"}},
      {"ten small ones become their union",
       {{0, 0, 2, 2}, {10, 10, 12, 12}, {20, 400, 22, 402}, {1100, 5, 1102, 7}, {50, 50, 52, 52},
        {60, 60, 62, 62}, {70, 70, 72, 72}, {80, 80, 82, 82}, {90, 90, 92, 92}, {5, 480, 7, 482}},
       {"0,0,1102,482"}},
      {"five large ones become one bounding region",
       {{0, 0, 100, 100}, {200, 0, 300, 100}, {400, 0, 500, 100}, {600, 0, 700, 100}, {800, 300, 900, 400}},
       {"0,0,900,400"}},
      {"dirty without rectangles repaints all", {}, {"0,0,1200,500"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeHost host(1200, 500);
    PaintScheduler scheduler(host);
    standin::CallLog::Clear();
    host.dirty = c.rects;
    host.dirtyWithoutRects = c.rects.empty();
    scheduler.OnDisplayTick(0, false);
    EXPECT_EQ(painttest::Invalidations(), c.invalidated);
    EXPECT_TRUE(scheduler.PaintPending());
    // Counts the paint to come, not regions: two invalidated rectangles still make one pending
    // paint.
    EXPECT_EQ(scheduler.Budget().pendingPaints.load(), 1);
  }
}

TEST_F(PaintSchedulerTest, EscalationAndBurstAreReported) {
  Tick({{0, 0, 600, 350}});
  EXPECT_EQ(painttest::CountRecords("\"stage\":\"invalidate.escalate\",\"severity\":\"info\",\"reason\":\"TierEscalation\""), 1u);
  EXPECT_EQ(mScheduler.Snapshot().decisionKind, PaintDecision::TierEscalation);

  // A new scheduler, because the first one now waits for its drain and would defer the burst.
  FakeHost host(1200, 500);
  PaintScheduler scheduler(host);
  std::vector<IRECT> five{{0, 0, 100, 100}, {200, 0, 300, 100}, {400, 0, 500, 100}, {600, 0, 700, 100},
                          {800, 300, 900, 400}};
  painttest::ClearRecords();
  host.dirty = five;
  scheduler.OnDisplayTick(0, false);
  // The report of a collapsed burst is "debug" unless a drain is needed:
  // emitted records are only those that pass the level filter.
  EXPECT_EQ(scheduler.Snapshot().decisionKind, PaintDecision::BurstCooling);
  EXPECT_TRUE(scheduler.Budget().burstCooling.load());
  // Paint completes; a second burst within 32 ms starting with no paint
  // outstanding invalidates without a new burst decision.
  scheduler.CompletePaint(1, 900, 400);
  standin::Clock::AdvanceMs(10);
  standin::CallLog::Clear();
  host.dirty = five;
  scheduler.OnDisplayTick(0, false);
  // Burst cooling does not hold back a tick that finds no paint outstanding; the five are still
  // merged into one region.
  EXPECT_EQ(painttest::Invalidations().size(), 1u);
  // A third within the period, with that paint outstanding: deferred as BurstCooling.
  standin::CallLog::Clear();
  painttest::ClearRecords();
  host.dirty = five;
  scheduler.OnDisplayTick(0, false);
  EXPECT_TRUE(painttest::Invalidations().empty());
  EXPECT_EQ(painttest::CountRecords("\"stage\":\"invalidate.defer\""), 1u);
  EXPECT_EQ(painttest::CountRecords("\"reason\":\"BurstCooling\""), 1u);
}

TEST_F(PaintSchedulerTest, DeferWhileDrainNeededThenFlushAfterPaint) {
  Tick({{0, 0, 600, 350}});  // escalation: needsDrain set, paint outstanding
  ASSERT_TRUE(mScheduler.Budget().needsDrain.load());
  standin::CallLog::Clear();
  painttest::ClearRecords();
  Tick({{10, 10, 20, 20}});
  EXPECT_TRUE(painttest::Invalidations().empty());
  EXPECT_EQ(painttest::CountRecords("\"stage\":\"invalidate.defer\",\"severity\":\"info\",\"reason\":\"NeedsDrain\""), 1u);
  ASSERT_TRUE(mScheduler.HasDeferredRect());
  EXPECT_EQ(mScheduler.DeferredRect().left, 10);

  // Completion does the flush itself: the held 10,10,20,20 is invalidated without waiting for
  // another tick, which makes a paint pending again.
  ASSERT_TRUE(mScheduler.CompletePaint(1, 1200, 500));
  // Drained below the budget: the completion report is "debug" and not emitted.
  EXPECT_EQ(painttest::CountRecords("\"stage\":\"paint.completed\""), 0u);
  EXPECT_EQ(painttest::CountRecords("\"stage\":\"invalidate.flush\",\"severity\":\"info\",\"reason\":\"DeferredFlush\""), 1u);
  EXPECT_EQ(painttest::Invalidations(), std::vector<std::string>{"10,10,20,20"});
  EXPECT_FALSE(mScheduler.HasDeferredRect());
  EXPECT_TRUE(mScheduler.Budget().needsDrain.load());
  EXPECT_TRUE(mScheduler.PaintPending());
}

TEST_F(PaintSchedulerTest, StaleDrainAfterMoreThan24ms) {
  // The limit itself is allowed: 24 ms after the last drain the tick still invalidates, at 25 ms
  // it defers.
  struct Case {
    uint64_t sinceDrainMs;
    bool deferred;
  } cases[] = {{25, true}, {24, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sinceDrainMs);
    FakeHost host(1200, 500);
    PaintScheduler scheduler(host);
    host.dirty = {{0, 0, 10, 10}};
    scheduler.OnDisplayTick(0, false);
    scheduler.CompletePaint(1, 10, 10);  // lastDrainTime = now
    host.dirty = {{0, 0, 10, 10}};
    // The tick under test must find a paint outstanding, so this one provides it before time moves
    // on.
    scheduler.OnDisplayTick(0, false);  // paint outstanding again
    standin::Clock::AdvanceMs(c.sinceDrainMs);
    standin::CallLog::Clear();
    painttest::ClearRecords();
    host.dirty = {{20, 20, 30, 30}};
    scheduler.OnDisplayTick(0, false);
    EXPECT_EQ(painttest::Invalidations().empty(), c.deferred);
    EXPECT_EQ(scheduler.Snapshot().decisionKind == PaintDecision::StaleDrain, c.deferred);
  }
}

TEST_F(PaintSchedulerTest, QueuedWorkOverTheBudgetDefersAPendingTick) {
  // Eight separate medium regions collapse (more than four), so reach the
  // budget with queued work instead: three outstanding ticks of one region.
  mScheduler.Budget().budget = 4;
  mScheduler.Budget().queuedInvalidates = 4;
  mScheduler.Budget().pendingPaints = 1;
  standin::CallLog::Clear();
  Tick({{0, 0, 100, 100}});
  EXPECT_EQ(mScheduler.Snapshot().decisionKind, PaintDecision::Idle);  // no paint pending on entry: invalidated
  EXPECT_EQ(painttest::Invalidations().size(), 1u);
  standin::CallLog::Clear();
  Tick({{0, 0, 100, 100}});  // now pending on entry and 5 + 1 > 4
  EXPECT_TRUE(painttest::Invalidations().empty());
  EXPECT_EQ(painttest::CountRecords("\"reason\":\"BudgetExceeded\""), 1u);
}

TEST_F(PaintSchedulerTest, TooManyRegionsWithoutAPendingPaintAreInvalidatedAndMarkTheDrain) {
  // Four medium regions (not yet "many") and the union of the small ones:
  // five regions against the budget of four at 1200 x 500. Nothing is pending,
  // so all five are invalidated, and the next ticks must wait for the drain.
  Tick({{0, 0, 100, 100}, {200, 0, 300, 100}, {400, 0, 500, 100}, {600, 0, 700, 100}, {900, 400, 910, 410}});
  EXPECT_EQ(painttest::Invalidations().size(), 5u);
  EXPECT_EQ(painttest::CountRecords("\"stage\":\"invalidate.markDrain\""), 1u);
  EXPECT_EQ(painttest::CountRecords("\"reason\":\"BudgetExceeded\""), 1u);
  EXPECT_EQ(mScheduler.Snapshot().decisionKind, PaintDecision::BudgetExceeded);
  EXPECT_TRUE(mScheduler.Budget().needsDrain.load());
  EXPECT_TRUE(mScheduler.PaintPending());

  standin::CallLog::Clear();
  Tick({{10, 10, 20, 20}});
  EXPECT_TRUE(painttest::Invalidations().empty()) << "deferred until the paint drains";
  EXPECT_TRUE(mScheduler.HasDeferredRect());
}

TEST_F(PaintSchedulerTest, EachTickResyncsTheScreenScaleUnlessTheMouseIsCaptured) {
  Tick({});
  EXPECT_EQ(mHost.scaleSyncs, 1);
  SetCapture(mHost.window);  // a drag: the scale stays as it is until it ends
  Tick({});
  EXPECT_EQ(mHost.scaleSyncs, 1);
  ReleaseCapture();
  Tick({});
  EXPECT_EQ(mHost.scaleSyncs, 2);
  mHost.moving = true;  // a moving window skips the whole tick
  Tick({});
  EXPECT_EQ(mHost.scaleSyncs, 2);
}

TEST_F(PaintSchedulerTest, CompletionNeverGoesNegative) {
  // Both counters start at 0 and must stop there, since a negative count would hide later work
  // from the budget. The second argument is the time stored as lastDrainTime.
  mScheduler.Budget().OnPaintCompleted(0, 5);
  EXPECT_EQ(mScheduler.Budget().pendingPaints.load(), 0);
  EXPECT_EQ(mScheduler.Budget().queuedInvalidates.load(), 0);
  EXPECT_EQ(mScheduler.Budget().lastDrainTime.load(), 5u);
  mScheduler.Budget().queuedInvalidates = 3;
  mScheduler.Budget().OnPaintCompleted(0, 6);  // an empty update region still drains one
  EXPECT_EQ(mScheduler.Budget().queuedInvalidates.load(), 2);
  EXPECT_FALSE(mScheduler.CompletePaint(1, 0, 0));  // nothing was pending
}

TEST_F(PaintSchedulerTest, MovingOrTextEntryTickPaintsNothing) {
  mHost.moving = true;
  Tick({{0, 0, 10, 10}});
  mHost.moving = false;
  mHost.textEntryBusy = true;
  Tick({{0, 0, 10, 10}});
  EXPECT_TRUE(painttest::Invalidations().empty());
  // Neither tick gets as far as marking controls clean, so their damage is not lost and a later
  // tick can paint it.
  EXPECT_EQ(mHost.cleaned, 0);
  EXPECT_EQ(mScheduler.Snapshot().overBudgetConsecutive, 0);
}

TEST_F(PaintSchedulerTest, DecisionNames) {
  const char* names[] = {"Idle",       "NeedsDrain",     "BurstCooling",  "BudgetExceeded",
                         "StaleDrain", "TierEscalation", "DeferredFlush", "DrainComplete"};
  for (int i = 0; i < 8; ++i) EXPECT_STREQ(PaintDecisionName(static_cast<PaintDecision>(i)), names[i]);
  // 8 is one past the last decision; an unknown value must still give a printable name.
  EXPECT_STREQ(PaintDecisionName(static_cast<PaintDecision>(8)), "Idle");
}

// With a budget of 4, 9 queued warns at once. 7 queued warns only on the third report in a row;
// until then a needed drain decides between info and nothing emitted. 6 is over the budget too,
// yet stays at info through all three reports.
TEST_F(PaintSchedulerTest, ReportSeverityFollowsStreak) {
  struct Case {
    int32_t queued;
    bool needsDrain;
    std::vector<const char*> severities;  // per report; null = not emitted
  } cases[] = {
      {7, true, {"info", "info", "warn"}},
      {7, false, {nullptr, nullptr, "warn"}},
      {9, false, {"warn", "warn", "warn"}},
      {6, true, {"info", "info", "info"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.queued << (c.needsDrain ? " drain" : ""));
    // The streak lives in the scheduler, so every case starts with a new one at zero.
    FakeHost host(1200, 500);
    PaintScheduler scheduler(host);
    scheduler.Budget().budget = 4;
    scheduler.Budget().queuedInvalidates = c.queued;
    scheduler.Budget().needsDrain = c.needsDrain;
    for (size_t i = 0; i < c.severities.size(); ++i) {
      painttest::ClearRecords();
      scheduler.ReportPaintBudget("s", "r", 0, 0);
      if (!c.severities[i]) {
        EXPECT_TRUE(painttest::Records().empty());
      } else {
        ASSERT_EQ(painttest::Records().size(), 1u);
        EXPECT_NE(painttest::Records()[0].find(std::string("\"severity\":\"") + c.severities[i] + "\""),
                  std::string::npos);
      }
    }
  }
}

TEST_F(PaintSchedulerTest, ReportTextAndNullStage) {
  // Raises the report to info, so that the missing record is due to the null stage and not to the
  // level filter.
  mScheduler.Budget().needsDrain = true;
  mScheduler.ReportPaintBudget(nullptr, "r", 0, 0);
  EXPECT_TRUE(painttest::Records().empty());
  // A null reason is written as "Idle", and the 2 comes out as drainedRegions. No tick has run, so
  // the budget is still the starting 3.
  mScheduler.ReportPaintBudget("vblank.pause", nullptr, 2, 0);
  ASSERT_EQ(painttest::Records().size(), 1u);
  EXPECT_EQ(painttest::Records()[0],
            "{\"category\":\"/IGFX/SCHED/PaintBudget\",\"stage\":\"vblank.pause\",\"severity\":\"info\","
            "\"reason\":\"Idle\",\"pendingPaints\":0,\"queuedInvalidates\":0,\"budget\":3,\"needsDrain\":true,"
            "\"burstCooling\":false,\"overBudgetConsecutive\":0,\"lastDrainMs\":0,\"decisionRegions\":0,"
            "\"decisionWidth\":0,\"decisionHeight\":0,\"drainedRegions\":2}");
}
