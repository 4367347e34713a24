// The range selector in an open editor, over a sampler: a sample the
// sampler loads while the selector is open is shown in it, and the cut the
// selector hands over on finishing does not open it again.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "devices/models/SamplerDevice.h"
#include "platform/common/StandIn.h"
#include "tests/app/EditorPictureFixture.h"
#include "tests/app/TestPlugin.h"

namespace {

using VELMOR::ThumpkinDevice;

class RangeSelectorEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::ResetAll();
    standin::Clock::UseManual(true, 1'000'000'000ull);
    p = std::make_unique<apptest::Plugin>();
    g = p->OpenEditor();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(p->main.mAttached);
    ThumpkinDevice* device = p->main.MainChain->AddDeviceOfType(ThumpkinDevice::Sampler, -1, nullptr, true);
    ASSERT_NE(device, nullptr);
    sampler = device->As<VELMOR::SamplerDevice>();
    // Half a second of a falling ramp, as a stereo sample.
    std::vector<double> ramp(24000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = 0.5 * (1.0 - static_cast<double>(i) / 24000.0);
    sample = p->main.Samples.AddSampleData("ramp", 48000.0, ramp, ramp);
  }
  void TearDown() override {
    p.reset();
    standin::ResetAll();
  }
  VELMOR::RangeSelector& range() { return p->main.Range; }
  // Idle ticks until the selector's load and cut are taken.
  void Settle() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
      p->main.OnIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while ((range().LoadRunning || range().SelectRunning) && std::chrono::steady_clock::now() < deadline);
  }

  std::unique_ptr<apptest::Plugin> p;
  ikit::igfx::IGfx* g = nullptr;
  VELMOR::SamplerDevice* sampler = nullptr;
  VELMOR::SampleLibrary::Sample* sample = nullptr;
};

TEST_F(RangeSelectorEditorTest, AFinishedSelectorStaysClosedAndALoadWhileOpenShowsTheNewSample) {
  p->main.OpenRangeSelector(sample, sampler, true);
  Settle();
  ASSERT_TRUE(range().IsAttached());
  // A sample the sampler loads from elsewhere is shown in the open selector.
  std::vector<double> other(4800);
  for (size_t i = 0; i < other.size(); ++i) other[i] = 0.25 * static_cast<double>(i % 480) / 480.0;
  VELMOR::SampleLibrary::Sample* loaded = p->main.Samples.AddSampleData("other", 48000.0, other, other);
  sampler->RequestLoad(loaded, false, false);
  p->main.OnIdle();
  EXPECT_TRUE(range().IsAttached());
  EXPECT_EQ(range().Current, loaded);
  Settle();
  EXPECT_EQ(range().Length, 4800) << "its waveform";
  // The cut it hands over on finishing does not open it again.
  range().SelStart = 0.0;
  range().SelEnd = 2400.0;
  range().FinishRequest = true;
  for (int i = 0; i < 3; ++i) p->main.OnIdle();
  EXPECT_FALSE(range().IsAttached());
  ASSERT_NE(sampler->CurrentSample, nullptr);
  EXPECT_EQ(sampler->CurrentSample->FileName, "other_subset");
}

}  // namespace
