// The range selector: its tasks give up when the generation or the sample
// changes under them, a loaded sample is shown and its selection previewed,
// selections are remembered per sample, gestures keep start before end, a
// selection changed during a cut is cut again, closing during a load leaves
// nothing behind, and finishing hands the sampler a "_subset" sample.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "app/RangeSelector.h"
#include "app/VelmorThumpkin.h"
#include "devices/models/SamplerDevice.h"
#include "platform/common/StandIn.h"
#include "tests/app/TestPlugin.h"

namespace {

using apptest::Plugin;
using ikit::igfx::IMouseMod;
using ikit::igfx::IRECT;
using VELMOR::RangeSelector;
using VELMOR::SampleLibrary;

const IMouseMod kRangeLeft(true, false);
const IMouseMod kRangeRight(false, true);

// Holds the task threads at their first look until opened.
struct RangeGate {
  std::mutex m;
  std::condition_variable cv;
  bool open = true;
  void Close() {
    std::lock_guard<std::mutex> lock(m);
    open = false;
  }
  void Open() {
    {
      std::lock_guard<std::mutex> lock(m);
      open = true;
    }
    cv.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [this] { return open; });
  }
};

class RangeSelectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    r().Owner.SampleRate = [] { return 48000.0; };
    r().Owner.SizeUnit = [] { return 10.f; };
    r().TaskGate = [this] { gate.Wait(); };
    r().Main.Layout->SetRect(IRECT(0.f, 0.f, 1000.f, 100.f), true);
    r().View.Plane.Layout->SetRect(IRECT(0.f, 10.f, 1000.f, 90.f), true);
  }
  void TearDown() override {
    gate.Open();
    r().StopTasks();
    standin::ResetAll();
  }
  RangeSelector& r() { return p.main.Range; }
  SampleLibrary::Sample* MakeSample(const std::string& name, size_t n, double value) {
    std::vector<double> left(n), right(n);
    for (size_t i = 0; i < n; ++i) {
      left[i] = value * static_cast<double>(i % 100) / 100.0;
      right[i] = -left[i];
    }
    return p.main.Core.Samples.AddSampleData(name, 48000.0, left, right);
  }
  // Idle steps until both tasks are done and taken.
  void Settle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
      r().OnIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while ((r().LoadRunning || r().SelectRunning) && std::chrono::steady_clock::now() < deadline);
  }
  // The view covers the whole sample over the plane: pixel x is sample x.
  void FitView() {
    r().View.MarginStart = r().View.MarginEnd = 0.f;
    r().View.AdjustView = nullptr;
    r().View.ResetView(false, false);
  }
  RangeGate gate;
  Plugin p;
};

TEST_F(RangeSelectorTest, AStaleTaskGivesUpAndACurrentOneIsShownAndPreviewed) {
  SampleLibrary::Sample* s = MakeSample("a", 1000, 0.5);
  gate.Close();
  r().Open(s, nullptr, false);
  ASSERT_TRUE(r().LoadRunning);
  EXPECT_FALSE(r().StartAsyncLoad()) << "one load at a time";
  r().Generation.fetch_add(1);  // a stop while the task waits
  gate.Open();
  r().LoadTask.wait();
  r().OnIdle();
  EXPECT_FALSE(r().LoadRunning);
  EXPECT_TRUE(r().Display.empty()) << "the stale result is dropped";

  // A new sample number makes a running cut give up as well.
  gate.Close();
  ASSERT_TRUE(r().StartAsyncSelect(0, 10));
  r().SampleNumber.fetch_add(1);
  gate.Open();
  EXPECT_TRUE(r().SelectTask.get().Left.empty());
  r().SelectRunning = false;

  // Current tasks deliver: the data is shown, the whole sample selected
  // and its cut handed to the preview player.
  r().Open(s, nullptr, false);
  Settle();
  ASSERT_EQ(r().Length, 1000);
  EXPECT_TRUE(r().Stereo);
  EXPECT_EQ(r().Display[50], 0.0) << "left and right mixed";
  EXPECT_EQ(r().SelStart, 0.0);
  EXPECT_EQ(r().SelEnd, 1000.0);
  VELMOR::AudioStreamer::Player& player = p.main.Preview;
  EXPECT_TRUE(player.Active.load());
  double left = 0.0, right = 0.0;
  for (int i = 0; i < 51; ++i) player.Process(left, right, 1'000'000'000 + i);
  EXPECT_DOUBLE_EQ(left, 0.25);
  EXPECT_DOUBLE_EQ(right, -0.25);
}

TEST_F(RangeSelectorTest, ASampleOpenedAgainGetsItsSelectionBackAndANewOneIsSelectedWhole) {
  SampleLibrary::Sample* a = MakeSample("a", 1000, 0.5);
  SampleLibrary::Sample* b = MakeSample("b", 600, 0.25);
  r().Open(a, nullptr, false);
  Settle();
  r().SelStart = 100.0;
  r().SelEnd = 200.0;
  r().Open(b, nullptr, false);
  Settle();
  EXPECT_EQ(r().SelStart, 0.0);
  EXPECT_EQ(r().SelEnd, 600.0);
  r().Open(a, nullptr, false);
  EXPECT_EQ(r().SelStart, 100.0);
  EXPECT_EQ(r().SelEnd, 200.0);
  Settle();
  EXPECT_EQ(r().SelStart, 100.0) << "the load keeps a remembered selection";
  EXPECT_EQ(r().SelEnd, 200.0);
}

TEST_F(RangeSelectorTest, GesturesSelectFromRightToLeftAndTheDoubleClickSelectsAll) {
  r().Open(MakeSample("a", 1000, 0.5), nullptr, false);
  Settle();
  FitView();
  r().Over(800.f, 20.f);  // the upper half holds no handle
  r().Press(800.f, kRangeLeft);
  EXPECT_TRUE(r().GrabNew);
  r().Drag(300.f, -500.f, kRangeLeft);
  r().Release(300.f);
  EXPECT_NEAR(r().SelStart, 300.0, 1.0);
  EXPECT_NEAR(r().SelEnd, 800.0, 1.0);
  EXPECT_TRUE(r().SelectRunning || r().PendingSelection || p.main.Preview.StartRequest.load())
      << "the release asks for a preview";
  Settle();
  // The end handle lies at the selection's end, in the lower half.
  const IRECT end = r().EndHandle();
  r().Over(end.MW(), end.MH());
  EXPECT_TRUE(r().GrabEnd);
  r().Press(end.MW(), kRangeLeft);
  r().Release(1200.f);  // beyond the sample: clamped
  EXPECT_EQ(r().SelEnd, 1000.0);
  r().Press(500.f, kRangeRight);  // other buttons start nothing
  r().Double(kRangeRight);
  EXPECT_NEAR(r().SelStart, 300.0, 1.0);
  r().Double(kRangeLeft);
  EXPECT_EQ(r().SelStart, 0.0);
  EXPECT_EQ(r().SelEnd, 1000.0);
  Settle();
}

TEST_F(RangeSelectorTest, ASelectionChangedDuringACutIsCutAgain) {
  r().Open(MakeSample("a", 1000, 0.5), nullptr, false);
  Settle();
  gate.Close();
  r().SelStart = 10.0;
  r().SelEnd = 20.0;
  r().RequestSelection();
  ASSERT_TRUE(r().SelectRunning);
  r().SelStart = 100.0;
  r().SelEnd = 400.0;
  r().RequestSelection();
  EXPECT_TRUE(r().PendingSelection);
  EXPECT_EQ(r().PendingStart, 100);
  EXPECT_EQ(r().PendingEnd, 400);
  gate.Open();
  r().SelectTask.wait();
  r().OnIdle();
  EXPECT_FALSE(r().PendingSelection);
  EXPECT_TRUE(r().SelectRunning) << "the pending selection is cut now";
  Settle();
}

TEST_F(RangeSelectorTest, ClosingDuringALoadLeavesNothingAndTheNextOpenStartsCleanly) {
  SampleLibrary::Sample* s = MakeSample("a", 1000, 0.5);
  gate.Close();
  r().Open(s, nullptr, false);
  std::thread opener([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    gate.Open();
  });
  r().Detach(nullptr);  // waits for the task, which gives up
  opener.join();
  EXPECT_FALSE(r().LoadRunning);
  r().OnIdle();
  EXPECT_TRUE(r().Display.empty());
  EXPECT_FALSE(p.main.Preview.Active.load());
  r().Open(s, nullptr, false);
  Settle();
  EXPECT_EQ(r().Length, 1000);
}

TEST_F(RangeSelectorTest, FinishingGivesTheSamplerASubsetOfTheSelectedLength) {
  VELMOR::ThumpkinDevice* device =
      p.main.MainChain->AddDeviceOfType(VELMOR::ThumpkinDevice::Sampler, -1, nullptr, false);
  ASSERT_NE(device, nullptr);
  auto* sampler = device->As<VELMOR::SamplerDevice>();
  SampleLibrary::Sample* s = MakeSample("kick", 9600, 0.5);
  r().Open(s, device, true);
  EXPECT_EQ(sampler->CurrentSample, s) << "the sampler takes the sample at once";
  Settle();
  r().SelStart = 4900.0;  // from right to left
  r().SelEnd = 100.0;
  EXPECT_EQ(r().LengthText(), "100.000 ms");
  r().FinishRequest = true;
  r().OnIdle();
  ASSERT_NE(sampler->CurrentSample, nullptr);
  EXPECT_EQ(sampler->CurrentSample->FileName, "kick_subset");
  EXPECT_EQ(sampler->CurrentSample->GetChannels()[0].size(), 4800u);
  EXPECT_EQ(sampler->CurrentSample->GetChannels()[0][0], s->GetChannels()[0][100]);
  EXPECT_FALSE(p.main.Preview.Active.load());
}

TEST_F(RangeSelectorTest, SampleToDevicesDoesNothingWhileThePresetBrowserIsShown) {
  VELMOR::VelmorThumpkin& main = p.main;
  main.Window.OptionsOpen = true;
  main.Buttons.PresetsTab.SetState(1);
  const IRECT b = r().SampleToDevices.Rect();
  r().SampleToDevices.MouseDown(nullptr, b, b.MW(), b.MH(), kRangeLeft);
  r().SampleToDevices.MouseUp(nullptr, b, b.MW(), b.MH(), kRangeLeft);
  EXPECT_FALSE(r().SampleToDevicesRequest);
  EXPECT_FALSE(r().FinishRequest);
  main.Window.OptionsOpen = false;
  r().SampleToDevices.MouseDown(nullptr, b, b.MW(), b.MH(), kRangeLeft);
  r().SampleToDevices.MouseUp(nullptr, b, b.MW(), b.MH(), kRangeLeft);
  EXPECT_TRUE(r().SampleToDevicesRequest);
  EXPECT_TRUE(r().FinishRequest);
}

TEST_F(RangeSelectorTest, ThePlayControlLoopsAndPlays) {
  r().Layout(IRECT(0.f, 0.f, 800.f, 500.f));
  const bool loop = p.main.Preview.Loop.load();
  r().PlayControlPress(r().LoopRect.MW(), r().LoopRect.MH(), kRangeLeft);
  EXPECT_EQ(p.main.Preview.Loop.load(), !loop);
  p.main.Preview.StartRequest.store(false);
  r().PlayControlPress(r().PlayRect.MW(), r().PlayRect.MH(), kRangeLeft);
  EXPECT_TRUE(p.main.Preview.StartRequest.load());
  EXPECT_EQ(p.main.Preview.Loop.load(), !loop);
}

}  // namespace
