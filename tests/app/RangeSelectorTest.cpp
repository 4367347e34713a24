// The range selector's selection rules, its buttons' requests and its
// tasks, which give up when the generation changes under them.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/RangeSelector.h"
#include "app/VelmorThumpkin.h"
#include "platform/common/StandIn.h"
#include "tests/app/TestPlugin.h"

namespace {

using apptest::Plugin;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;
using VELMOR::RangeSelector;

const IMouseMod kLeftButton(true, false);
const IMouseMod kRightButton(false, true);

class RangeSelectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    RangeSelector& r = p.main.Range;
    r.View.Plane.Layout->SetRect(IRECT(100.f, 0.f, 1100.f, 100.f), true);
    r.View.ResetView(false, false);
    r.Length = 1000;
    r.ShownSamples = 1000;
  }
  void TearDown() override { standin::ResetAll(); }
  Plugin p;
};

TEST_F(RangeSelectorTest, ADoubleClickWithTheLeftButtonSelectsTheWholeSample) {
  RangeSelector& r = p.main.Range;
  r.SelStart = 200.0;
  r.SelEnd = 300.0;
  r.Double(kRightButton);
  EXPECT_EQ(r.SelStart, 200.0);
  EXPECT_EQ(r.SelEnd, 300.0);
  r.Double(kLeftButton);
  EXPECT_EQ(r.SelStart, 0.0);
  EXPECT_EQ(r.SelEnd, 1000.0);
}

TEST_F(RangeSelectorTest, APressOutsideTheEdgesStartsANewSelectionAndBothEndsAreClamped) {
  RangeSelector& r = p.main.Range;
  r.SelEnd = 5000.0;  // beyond the length
  r.Press(600.f, kLeftButton);
  EXPECT_TRUE(r.Dragging);
  EXPECT_NEAR(r.SelStart, 500.0, 1e-6);
  EXPECT_EQ(r.SelEnd, 1000.0);
  // Over an edge: no new selection.
  r.HoverEndEdge = true;
  r.Press(200.f, kLeftButton);
  EXPECT_FALSE(r.Dragging);
  EXPECT_NEAR(r.SelStart, 500.0, 1e-6);
  // Other buttons do nothing.
  r.HoverEndEdge = false;
  r.Press(200.f, kRightButton);
  EXPECT_NEAR(r.SelStart, 500.0, 1e-6);
  // A press left of the view clamps to 0.
  r.Press(0.f, kLeftButton);
  EXPECT_EQ(r.SelStart, 0.0);
}

TEST_F(RangeSelectorTest, SampleToDevicesDoesNothingWhileThePresetBrowserIsShown) {
  VELMOR::VelmorThumpkin& main = p.main;
  RangeSelector& r = main.Range;
  main.Win.OptionsOpen = true;
  main.Win.PresetsTab.SetState(1);
  const IRECT b = r.SampleToDevices.Rect();
  r.SampleToDevices.MouseDown(nullptr, b, b.MW(), b.MH(), kLeftButton);
  r.SampleToDevices.MouseUp(nullptr, b, b.MW(), b.MH(), kLeftButton);
  EXPECT_FALSE(r.SampleToDevicesRequest);
  EXPECT_FALSE(r.FinishRequest);
  main.Win.OptionsOpen = false;
  r.SampleToDevices.MouseDown(nullptr, b, b.MW(), b.MH(), kLeftButton);
  r.SampleToDevices.MouseUp(nullptr, b, b.MW(), b.MH(), kLeftButton);
  EXPECT_TRUE(r.SampleToDevicesRequest);
  EXPECT_TRUE(r.FinishRequest);
}

TEST_F(RangeSelectorTest, AGenerationChangeCancelsTheRunningTasks) {
  RangeSelector& r = p.main.Range;
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  r.TaskGate = [&] {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return open; });
  };
  auto sample = std::make_shared<const RangeSelector::SampleData>(
      RangeSelector::SampleData{std::vector<double>(100, 0.5), std::vector<double>(100, -0.5)});
  ASSERT_TRUE(r.StartAsyncLoad(sample, u"", 48000.0, false));
  EXPECT_FALSE(r.StartAsyncLoad(sample, u"", 48000.0, false)) << "one load at a time";
  r.NewGeneration();
  {
    std::lock_guard<std::mutex> lock(m);
    open = true;
  }
  cv.notify_all();
  const RangeSelector::AsyncLoadResult given = r.LoadTask.get();
  EXPECT_EQ(given.Sample, nullptr) << "gave up";
  // A current task delivers, and its result is taken.
  ASSERT_TRUE(r.StartAsyncLoad(sample, u"", 48000.0, false));
  r.LoadTask.wait();
  r.PollTasks();
  EXPECT_EQ(r.Shown, sample);
  EXPECT_EQ(r.Length, 100);
  // A selection started for this sample gives up when the sample changes.
  open = false;
  ASSERT_TRUE(r.StartAsyncSelect(10, 19));
  r.CurrentSample.store(std::make_shared<const RangeSelector::SampleData>());
  {
    std::lock_guard<std::mutex> lock(m);
    open = true;
  }
  cv.notify_all();
  EXPECT_TRUE(r.SelectTask.get().Cut.empty());
  r.CurrentSample.store(sample);
  ASSERT_TRUE(r.StartAsyncSelect(10, 19));
  r.SelectTask.wait();
  r.PollTasks();
  ASSERT_EQ(r.Cut.size(), 2u);
  EXPECT_EQ(r.Cut[0].size(), 10u);
}

TEST_F(RangeSelectorTest, ThePlayControlCommitsTheSelectionAndLoopsOrPlays) {
  RangeSelector& r = p.main.Range;
  r.PlayControl.Layout->SetRect(IRECT(0.f, 0.f, 40.f, 20.f), true);
  r.PlayRect = IRECT(0.f, 0.f, 20.f, 20.f);
  r.LoopRect = IRECT(20.f, 0.f, 40.f, 20.f);
  const bool loop = p.main.Preview.Loop.load();
  r.PlayControlPress(30.f, 10.f, kLeftButton);
  EXPECT_EQ(p.main.Preview.Loop.load(), !loop);
  EXPECT_FALSE(p.main.Preview.Active.load()) << "the commit stops the preview";
  r.PlayControlPress(10.f, 10.f, kLeftButton);
  EXPECT_TRUE(p.main.Preview.Active.load());
  EXPECT_TRUE(p.main.Preview.StartRequest.load());
  EXPECT_EQ(p.main.Preview.Loop.load(), !loop);
}

}  // namespace
