// The sample-to-devices conversion as the main object runs it: a sampler
// playing a decaying sine sweep, asked for its conversion through its own
// button or the range selector's, ends with the oscillator and envelope in
// the main chain, the settings panel in the split layout's device area of
// the editor (and of a new one) and
// the sampler off; the button again closes the panel and keeps the devices;
// a state load during the run cancels it and closes the panel; the button
// waits while a render worker may write the sampler's sound. The sampler's
// sample browser closes for the panel, whose rows are 1.5 size units high.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "devices/models/EnvelopeDevice.h"
#include "devices/models/OscillatorDevice.h"
#include "devices/models/SamplerDevice.h"
#include "platform/common/StandIn.h"
#include "render/RenderPool.h"
#include "tests/app/EditorPictureFixture.h"
#include "tests/app/TestPlugin.h"
#include "tests/support/DeviceFrames.h"

namespace {

using VELMOR::ThumpkinDevice;

// 200 Hz falling to 50 Hz over 200 ms at 48 kHz, amplitude 0.5 e^(-6 t).
std::vector<double> MainSweep() {
  std::vector<double> out(9600);
  double phase = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / 48000.0;
    out[i] = 0.5 * std::sin(phase) * std::exp(-6.0 * t);
    phase += 2.0 * std::numbers::pi * 200.0 * std::pow(0.25, t / 0.2) / 48000.0;
  }
  return out;
}

class SampleConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    standin::Clock::UseManual(true, 1'000'000'000ull);
    p = std::make_unique<apptest::Plugin>();
    p->main.Core.ResetToInitRequested = false;  // the chain holds the sampler only
    ASSERT_NE(p->OpenEditor(), nullptr);
    ASSERT_TRUE(p->main.mAttached);
    auto& chain = *p->main.MainChain;
    ThumpkinDevice* device = chain.AddDeviceOfType(ThumpkinDevice::Sampler, -1, nullptr, false);
    ASSERT_NE(device, nullptr);
    sampler = device->As<VELMOR::SamplerDevice>();
    ASSERT_NE(sampler, nullptr);
    const std::vector<double> sweep = MainSweep();
    sampler->SetSample(p->main.Core.Samples.AddSampleData("sweep", 48000.0, sweep, sweep));
    sampler->needsUpdate = true;
    // The sampler has rendered its sound before anyone asks for it.
    // The sampler's output is read only while no worker owns it.
    ASSERT_TRUE(TickUntil([&] {
      if (chain.Chain.processor.OutputsInUse()) return false;
      const auto& out = sampler->dsp->outLeft;
      return std::any_of(out.begin(), out.end(), [](double v) { return std::abs(v) > 0.3; });
    }));
    for (int i = 0; i < 3; ++i) p->main.OnIdle();
    ASSERT_TRUE(TickUntil([&] { return !chain.Chain.processor.OutputsInUse(); }));
  }
  void TearDown() override {
    p.reset();
    standin::ResetAll();
  }
  // Idle ticks until `done`; the deadline only keeps a fault from hanging the suite.
  bool TickUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      p->main.OnIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  bool InMainChain(const ThumpkinDevice* device) const {
    const auto all = p->main.MainChain->GetAllDevices();
    return device != nullptr && std::find(all.begin(), all.end(), device) != all.end();
  }

  std::unique_ptr<apptest::Plugin> p;
  VELMOR::SamplerDevice* sampler = nullptr;
};

TEST_F(SampleConversionTest, EitherButtonTurnsTheSweepIntoAChainAndTheSamplersButtonClosesThePanel) {
  struct Route {
    const char* name;
    std::function<void()> ask;
  };
  const Route routes[] = {
      {"the sampler's button",
       [this] {
         VELMOR::test::FrameOf(*sampler).SetSidePanel(true, -1.f);  // its sample browser open
         ASSERT_TRUE(sampler->viewState.SidePanelIsOpen);
         sampler->OpenConverterRequested = true;
       }},
      {"the range selector's button",
       [this] {
         VELMOR::RangeSelector& range = p->main.Range;
         range.Open(sampler->CurrentSample, sampler, false);
         ASSERT_TRUE(TickUntil([&] { return !range.LoadRunning && !range.SelectRunning; }));
         // Its press asks for the finish, which hands the cut over for the conversion.
         range.SampleToDevicesRequest = true;
         range.FinishRequest = true;
       }},
  };
  bool first = true;
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    VELMOR::SampleToDevices& std_ = p->main.STD;
    ASSERT_EQ(std_.StateName(), "Closed");
    route.ask();
    // The range selector's request waits for the render of the cut sample.
    ASSERT_TRUE(TickUntil([&] { return std_.PanelOpen; }));
    EXPECT_FALSE(p->main.Range.SampleToDevicesRequest);
    EXPECT_FALSE(sampler->OpenConverterRequested) << "the request is taken once";
    EXPECT_TRUE(std_.PanelOpen);
    EXPECT_NE(std_.SettingsPanel.Background.Control, nullptr) << "the settings panel is in the editor";
    EXPECT_FALSE(sampler->viewState.SidePanelIsOpen) << "the sample browser makes way for the panel";
    EXPECT_FLOAT_EQ(std_.SettingsPanel.Table.UnitLength, 1.5f * std_.Main.SizeUnit()) << "rows 1.5 size units high";
    // It opens in the split layout's device area, beside the work area.
    const VELMOR::MainWindow& w = p->main.Window;
    EXPECT_TRUE(w.SplitMode);
    EXPECT_GT(w.DeviceArea.W(), 0.f);
    EXPECT_EQ(std_.SettingsPanel.Background.Rect(), w.DeviceArea);
    EXPECT_LE(w.DeviceArea.R, w.WorkRect.L) << "the work area stays beside the panel";
    EXPECT_GT(w.WorkRect.W(), w.DeviceArea.W());
    bool running = std_.StateName() == "Running";
    ASSERT_TRUE(TickUntil([&] {
      running = running || std_.StateName() == "Running";
      return std_.StateName() == "Tuning";
    })) << std_.StateName();
    EXPECT_TRUE(running);
    EXPECT_EQ(std_.Status(), "Finished...");
    EXPECT_TRUE(InMainChain(std_.Oscillator));
    EXPECT_TRUE(InMainChain(std_.Envelope));
    EXPECT_FALSE(sampler->DeviceIsOn) << "the oscillator replaces the sampler";
    EXPECT_TRUE(std_.Oscillator->DeviceIsOn);
    EXPECT_FALSE(p->main.MainChain->Chain.processor.StartBlocked.load());
    EXPECT_EQ(std_.StatusPanel.Overlay.Control, nullptr) << "the status box goes with the task";
    EXPECT_DOUBLE_EQ(p->main.Core.State.GPhaseStartPerc, std::clamp(std_.PhaseStart, 0.0, 1.0));
    if (route.name == routes[0].name) {
      testfonts::RegisterEmbeddedFonts(*p->GetUI());
      apptest::DrawWhole(*p->GetUI());
      apptest::KeepPicture(*p->GetUI(), "editor-conversion-panel.png");
    }

    // A new editor gets the open panel.
    p->CloseWindow();
    p->main.OnIdle();
    ASSERT_NE(p->OpenEditor(), nullptr);
    EXPECT_NE(std_.SettingsPanel.Background.Control, nullptr) << "the panel is in the new editor";

    // The sampler's button again: the panel closes, the new chain stays.
    sampler->OpenConverterRequested = true;
    p->main.OnIdle();
    EXPECT_EQ(std_.StateName(), "Closed");
    EXPECT_EQ(std_.SettingsPanel.Background.Control, nullptr);
    EXPECT_EQ(p->main.MainChain->GetAllDevices().size(), 6u) << "sampler, oscillator, envelope, two EQs, copy";
    EXPECT_FALSE(w.SplitMode) << "the layout joins again";
    EXPECT_EQ(w.DeviceArea.W(), 0.f);
  }
}

TEST_F(SampleConversionTest, AStateLoadDuringTheRunCancelsItAndClosesThePanel) {
  VELMOR::SampleToDevices& std_ = p->main.STD;
  sampler->OpenConverterRequested = true;
  ASSERT_TRUE(TickUntil([&] { return std_.StateName() == "Running"; }));
  EXPECT_NE(std_.StatusPanel.Overlay.Control, nullptr) << "the status box shows while the task runs";
  p->main.Core.ResetToInit();
  p->main.OnIdle();
  EXPECT_EQ(std_.StateName(), "Closed");
  EXPECT_FALSE(std_.PanelOpen);
  EXPECT_EQ(std_.StatusPanel.Overlay.Control, nullptr);
  EXPECT_EQ(std_.SettingsPanel.Background.Control, nullptr);
  EXPECT_FALSE(p->main.MainChain->Chain.processor.StartBlocked.load()) << "the renderer is released";
  // The loaded sound renders again.
  EXPECT_TRUE(TickUntil([&] { return p->main.Core.MainResultPublished; }));
}

TEST_F(SampleConversionTest, TheSamplersButtonWaitsUntilNoWorkerWritesItsSound) {
  VELMOR::SampleToDevices& std_ = p->main.STD;
  auto& processor = p->main.MainChain->Chain.processor;
  // The render pool's threads are held busy: the render this tick starts
  // stays with its worker until they are let go.
  VELMOR::RenderPool& pool = VELMOR::RenderPool::Shared();
  std::promise<void> letGo;
  const std::shared_future<void> gate = letGo.get_future().share();
  std::vector<VELMOR::RenderTask> busy;
  for (int i = 0; i < pool.ThreadCount(); ++i) busy.push_back(pool.Submit([gate] { gate.wait(); }));
  // An edit of the sampler, and its button pressed.
  sampler->needsUpdate = true;
  sampler->OpenConverterRequested = true;
  p->main.OnIdle();
  p->main.OnIdle();
  EXPECT_FALSE(std_.PanelOpen) << "the sound is not copied while a worker may write it";
  EXPECT_TRUE(sampler->OpenConverterRequested) << "the request is kept";
  EXPECT_TRUE(processor.OutputsInUse()) << "the sampler's render is under way";
  letGo.set_value();
  for (VELMOR::RenderTask& task : busy) task.CancelOrWait();
  ASSERT_TRUE(TickUntil([&] { return std_.PanelOpen; }));
  EXPECT_FALSE(sampler->OpenConverterRequested);
}

}  // namespace
