// Tooltips: the resting rule (a spread below 5 units over the last 45
// frames, then 750 ms), the region, Enabled and short delays, lines split at
// "<br>", and a picture of a tip.
#include "widgets/ToolTips.h"

#include <functional>

#include "tests/widgets/WidgetTestRig.h"

namespace {

using namespace widgetstest;
using VELMOR::ToolTips;

class ToolTipsTest : public WidgetTest {
 protected:
  ToolTipsTest() : tips(&hub, "ToolTips") {
    OpenEditor();
    AddBackground();
    tips.Plane.Attach(g);
    tips.Region = IRECT(400.f, 200.f, 600.f, 300.f);
    tips.Text = "Gain";
    PointAt(500.f, 250.f);
  }
  void PointAt(float x, float y) {
    g->pointerX = x;
    g->pointerY = y;
  }
  // `count` frames 16 ms apart.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      AdvanceMs(16);
      Frame(*g);
    }
  }

  ToolTips tips;
};

TEST_F(ToolTipsTest, BuildsAHiddenPlaneThatIgnoresTheMouse) {
  EXPECT_EQ(tips.Plane.Layout->GetParent(), hub.Master->Plane.Layout);
  EXPECT_TRUE(tips.Plane.IgnoreMouse);
  EXPECT_TRUE(tips.Style.BorderOn);
  EXPECT_EQ(tips.Delay, 750.f);
  EXPECT_EQ(tips.Text, "Gain");
  ToolTips fresh(&hub, "Fresh");
  EXPECT_EQ(fresh.Text, "init");
  EXPECT_FALSE(fresh.Region.Contains(0.f, 0.f));
}

TEST_F(ToolTipsTest, ARestingPointerShowsTheTipAfterTheDelay) {
  Frame(*g);  // the first resting frame arms the timer
  EXPECT_TRUE(tips.Armed);
  EXPECT_EQ(tips.Plane.Rect(), IRECT(-1.f, -1.f, 1.f, 1.f));
  AdvanceMs(749);
  Frame(*g);
  EXPECT_FALSE(tips.IsShowing());
  AdvanceMs(1);
  Frame(*g);
  EXPECT_TRUE(tips.IsShowing());
  EXPECT_EQ(tips.Plane.Rect(), hub.Master->GetContentRect()->Rect);
  Frames(100);  // stays while the pointer rests
  EXPECT_TRUE(tips.IsShowing());
}

TEST_F(ToolTipsTest, FramesStopOnceTheRuleSettlesAndComeBackWithAChange) {
  struct Row {
    const char* name;
    std::function<void()> change;
    bool showing;  // after the change has settled
  } rows[] = {{"pointer moves out", [&] { PointAt(700.f, 250.f); }, false},
              {"pointer comes back", [&] { PointAt(500.f, 250.f); }, true},
              {"text", [&] { tips.Text = "Decay"; }, true},
              {"region", [&] { tips.Region = IRECT(0.f, 0.f, 10.f, 10.f); }, false},
              {"disabled", [&] { tips.Region = IRECT(400.f, 200.f, 600.f, 300.f), tips.Enabled = false; }, false}};
  Frames(60);
  ASSERT_TRUE(tips.IsShowing());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AdvanceMs(16);
    EXPECT_FALSE(Frame(*g)) << "settled: no frame";
    row.change();
    EXPECT_TRUE(Frame(*g));
    Frames(100);  // a quiet trail, then the delay
    EXPECT_EQ(tips.IsShowing(), row.showing);
  }
}

TEST_F(ToolTipsTest, TheDefaultRegionNeverShowsATip) {
  ToolTips fresh(&hub, "Fresh");
  fresh.Plane.Attach(g);
  Frames(100);
  EXPECT_TRUE(fresh.Armed);
  EXPECT_FALSE(fresh.IsShowing());
}

TEST_F(ToolTipsTest, MovingFiveUnitsWithinTheTrailCountsAsMoving) {
  struct Row {
    const char* name;
    float dx;
    float dy;
    bool resting;
  } rows[] = {{"4.9 across", 4.9f, 0.f, true}, {"4.9 down", 0.f, 4.9f, true}, {"5 across", 5.f, 0.f, false},
              {"5 down", 0.f, 5.f, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Frames(60);  // rests long enough
    ASSERT_TRUE(tips.IsShowing());
    PointAt(500.f + row.dx, 250.f + row.dy);
    Frames(1);
    EXPECT_EQ(tips.IsShowing(), row.resting);
    EXPECT_EQ(tips.Armed, row.resting);
    PointAt(500.f, 250.f);
    Frames(46);  // the moving positions leave the trail
  }
}

TEST_F(ToolTipsTest, AMovementDisarmsAndTheRuleHoldsAgainOnceTheTrailIsQuiet) {
  Frames(60);
  ASSERT_TRUE(tips.IsShowing());
  PointAt(520.f, 250.f);
  Frames(44);  // the old position is still in the last 45 frames
  EXPECT_FALSE(tips.Armed);
  Frames(1);
  EXPECT_TRUE(tips.Armed);  // resting again: a new timer
  EXPECT_FALSE(tips.IsShowing());
  Frames(47);
  EXPECT_TRUE(tips.IsShowing());
}

TEST_F(ToolTipsTest, TheTipHidesAsSoonAsThePointerLeavesTheRegion) {
  tips.Region = IRECT(400.f, 200.f, 501.f, 300.f);
  Frames(60);
  ASSERT_TRUE(tips.IsShowing());
  PointAt(502.f, 250.f);  // two units: still resting, but outside
  Frames(1);
  EXPECT_TRUE(tips.Armed);
  EXPECT_FALSE(tips.IsShowing());
  PointAt(501.f, 250.f);  // the right edge counts as inside
  Frames(1);
  EXPECT_TRUE(tips.IsShowing());
}

TEST_F(ToolTipsTest, NothingShowsWhileDisabledOrWithADelayBelowOneFrame) {
  tips.Enabled = false;
  Frames(100);
  EXPECT_FALSE(tips.Armed);
  EXPECT_FALSE(tips.IsShowing());

  tips.Enabled = true;
  tips.Delay = 16.f;  // 16 * 60 / 1000 = 0 positions kept
  Frames(100);
  EXPECT_TRUE(tips.Trail.empty());
  EXPECT_FALSE(tips.Armed);
  EXPECT_FALSE(tips.IsShowing());
}

TEST_F(ToolTipsTest, TheTrailKeepsTheLastFortyFivePositions) {
  Frames(100);
  EXPECT_EQ(tips.Trail.size(), 45u);
  tips.Delay = 1000.f;
  Frames(100);
  EXPECT_EQ(tips.Trail.size(), 60u);
}

TEST_F(ToolTipsTest, LinesSplitAtBreaksAndTheLongestSetsTheWidth) {
  tips.Text = "Decay";
  Frames(60);
  const IRECT one = tips.TipRect();
  tips.Text = "Gain<br>Decay";
  Frames(1);
  const IRECT two = tips.TipRect();
  EXPECT_NEAR(two.W(), one.W(), 0.01f);
  EXPECT_GT(two.H(), one.H() * 1.3f);
  tips.Text = "no break at all";
  Frames(1);
  EXPECT_TRUE(tips.IsShowing());
  EXPECT_GT(tips.TipRect().W(), one.W());
}

TEST_F(ToolTipsTest, Picture) {
  tips.Text = "Compare Slots:<br> - Selects this Slot as the<br>   active Slot";
  Frames(60);
  KeepWidgetPng(*g, "tooltip.png");
  ASSERT_TRUE(tips.IsShowing());
  const IRECT r = tips.TipRect();
  EXPECT_EQ(Rgb(r.L + 4.f, r.MH()), 0x323232u);  // the tip's fill
  EXPECT_FALSE(r.Contains(500.f, 250.f));         // beside the pointer, not under it
}

}  // namespace
