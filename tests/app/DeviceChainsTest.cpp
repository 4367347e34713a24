// The main object's two device chains: built with it, driven by its idle
// step (designer chain first), the main chain's result taken over on the
// audio thread, both renders stopped when it goes; the initial sound renders
// a kick that dies away; two instances built at once keep their devices apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "TestPlugin.h"
#include "foundation/TransportRates.h"
#include "devices/models/DeviceKinds.h"
#include "devices/models/EQDevice.h"
#include "devices/models/SamplerDevice.h"

namespace {

using VELMOR::DeviceDSP;
using VELMOR::ThumpkinDevice;

using apptest::Plugin;

// A source that renders a constant, built the way devices are.
std::shared_ptr<ThumpkinDevice> AddSource(VELMOR::DeviceManager& manager, double value) {
  auto device = std::make_shared<ThumpkinDevice>();
  auto dsp = std::make_shared<DeviceDSP>();
  dsp->isEffect = false;
  dsp->render = [d = dsp.get(), value] {
    std::fill(d->wetLeft.begin(), d->wetLeft.end(), value);
    std::fill(d->wetRight.begin(), d->wetRight.end(), value);
  };
  device->ConstructDevice(VELMOR::KindOf(ThumpkinDevice::Oscillator), dsp, manager.Chain.Host, &manager.Chain,
                          "source");
  manager.PlaceDevice(device, -1, nullptr);
  return device;
}

// Idle ticks until `done`; the deadline only keeps a fault from hanging the suite.
template <class Done>
bool IdleUntil(VELMOR::VelmorThumpkin& main, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    main.OnIdle();
    std::this_thread::yield();
  }
  return true;
}

TEST(DeviceChainsTest, TheMainObjectBuildsBothChainsAndHoldsTheMainOneBehindTheDesigner) {
  Plugin p;
  ASSERT_TRUE(p.main.MainChain);
  EXPECT_FALSE(p.main.MainChain->Chain.IsDesignerChain);
  EXPECT_TRUE(p.main.DesignerChain.Chain.IsDesignerChain);
  EXPECT_EQ(p.main.MainChain->Designer, &p.main.DesignerChain);
  EXPECT_EQ(p.main.MainChain->Chain.processor.HeldBackBy, &p.main.DesignerChain.Chain.processor);
  EXPECT_EQ(p.main.MainChain->Hub, &p.main.mHub);
  p.main.OnIdle();
  EXPECT_EQ(p.main.DesignerChain.Chain.SignalLength, VELMOR::ThumpkinCore::kDesignerSignalLength);
}

TEST(DeviceChainsTest, AnEditedDeviceIsRenderedByTheIdleStepAndTakenOverByTheAudioSide) {
  Plugin p;
  p.main.Core.ResetToInitRequested = false;  // the chain holds the one source only
  p.main.OnIdle();
  auto& chain = *p.main.MainChain;
  auto device = AddSource(chain, 0.5);
  const int playing = chain.Chain.processor.PlayingSlot();
  // A fresh device needs an update: the idle step requests and renders it.
  ASSERT_TRUE(IdleUntil(
      p.main, [&] { return chain.Chain.processor.ResultReady() && p.main.Core.Playback.PublishedPeak.load() == 0.5; }));
  EXPECT_TRUE(p.main.Core.MainResultPublished);
  EXPECT_DOUBLE_EQ(p.main.Core.Playback.PublishedPeak.load(), 0.5);

  double left[1] = {1.0}, right[1] = {1.0};
  double* outputs[2] = {left, right};
  p.main.Core.RenderSample(0, nullptr, outputs, 2);
  EXPECT_FALSE(chain.Chain.processor.ResultReady());
  EXPECT_NE(chain.Chain.processor.PlayingSlot(), playing);
  const auto& played = chain.Chain.processor.LeftSlot(chain.Chain.processor.PlayingSlot())->Samples;
  ASSERT_EQ(played.size(), static_cast<size_t>(chain.Chain.SignalLength + chain.Chain.TailLength));
  EXPECT_DOUBLE_EQ(played.back(), 0.5);
}

TEST(DeviceChainsTest, DestroyingTheMainObjectStopsARunningRender) {
  auto p = std::make_unique<Plugin>();
  p->main.OnIdle();  // the first tick loads the initial sound
  auto& chain = *p->main.MainChain;
  auto device = AddSource(chain, 0.25);
  // The designer chain renders its default wave first; the main chain waits behind it.
  ASSERT_TRUE(IdleUntil(p->main, [&] {
    return !p->main.DesignerChain.Chain.processor.WorkerRunning && !p->main.DesignerChain.Chain.processor.RenderRequested;
  }));
  chain.Chain.SignalLength = 48000 * 4;
  chain.Chain.processor.RequestRender();
  p->main.OnIdle();
  EXPECT_TRUE(chain.Chain.processor.WorkerRunning);
  device.reset();
  p.reset();  // must not wait for a render that keeps reading freed state
  SUCCEED();
}

// Another instance of the process took the host's new rate first, so this
// one's idle loop already rendered the kick at the new rate's length, while
// its own devices still ran at its old rate: the activation at the new rate
// renders the sound again, its length unchanged, and publishes that render.
TEST(DeviceChainsTest, ActivationRendersAgainWhatWasRenderedAtAnotherRate) {
  const double savedRate = VELMOR::TransportRates::SampleRate.load();
  const double savedBeat = VELMOR::TransportRates::SamplesPerBeat.load();
  {
    Plugin p;
    p.SetSampleRate(48000.0);
    VELMOR::TransportRates::SampleRate = 96000.0;
    VELMOR::TransportRates::SamplesPerBeat = 48000.0;  // 120 beats per minute at 96 kHz
    auto& processor = p.main.MainChain->Chain.processor;
    ASSERT_TRUE(IdleUntil(p.main, [&] { return processor.CurrentResultSampleRate() == 48000.0; }));
    const int length = p.main.MainChain->Chain.SignalLength;
    EXPECT_EQ(length, 12000) << "a sixteenth of a bar at 96 kHz";
    p.SetSampleRate(96000.0);
    EXPECT_TRUE(p.main.Core.PublishSoundNow());
    EXPECT_EQ(processor.CurrentResultSampleRate(), 96000.0);
    EXPECT_EQ(p.main.MainChain->Chain.SignalLength, length);
  }
  VELMOR::TransportRates::SampleRate = savedRate;
  VELMOR::TransportRates::SamplesPerBeat = savedBeat;
}

}  // namespace

namespace {

// Magnitude of x's component at hz (one DFT bin over the whole buffer).
double InitialSoundComponentAt(const std::vector<double>& x, double hz, double rate) {
  double re = 0.0, im = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    const double phase = 2.0 * 3.141592653589793 * hz * double(i) / rate;
    re += x[i] * std::cos(phase);
    im -= x[i] * std::sin(phase);
  }
  return std::hypot(re, im);
}

TEST(DeviceChainsTest, TheInitialSoundPlaysThroughTheEqUnderItsOscillatorAsItsBandSays) {
  Plugin p;
  p.main.OnIdle();  // the first tick loads the initial sound
  auto& chain = *p.main.MainChain;
  const auto eqs = chain.GetDevicesOfType<VELMOR::EQDevice>(ThumpkinDevice::EQ);
  ASSERT_EQ(eqs.size(), 1u);
  VELMOR::EQDevice* eq = eqs.front();
  ASSERT_NE(eq->GetParentDevice(), nullptr);
  EXPECT_EQ(eq->GetParentDevice()->type, ThumpkinDevice::Oscillator);
  EXPECT_FALSE(eq->preserveSymmetry) << "the older layout has no option element";
  // One bell: 294.56 Hz, -6.09 dB.
  ASSERT_EQ(eq->Curve().Points.size(), 3u);
  const auto& band = eq->Curve().Points[1]->dblattri;
  EXPECT_EQ(band[VELMOR::EQMath::kType], 3.0);
  EXPECT_NEAR(band[VELMOR::EQMath::kFrequency], 294.556, 1e-3);
  EXPECT_NEAR(band[VELMOR::EQMath::kGain], -6.0927, 1e-3);

  // A second long kick, so that one DFT bin is narrow beside the bell; then
  // every render asked for has run and none is running. The EQ's input is
  // lent to it only while it renders: its render keeps a copy (put in while
  // no worker renders: the first tick's render may still run).
  std::vector<double> input;
  chain.Chain.TerminateProcessThread();
  eq->dsp->render = [dsp = eq->dsp.get(), &input, render = eq->dsp->render] {
    input = dsp->dryLeft;
    render();
  };
  chain.Chain.SignalLength = 48000;
  chain.SetAllDevicesNeedsUpdate();
  const size_t length = 48000 + static_cast<size_t>(chain.Chain.TailLength);
  const auto settled = [&] {
    return chain.Chain.processor.ResultReady() && !chain.Chain.processor.OutputsInUse() && input.size() == length &&
           eq->dsp->outLeft.size() == length;
  };
  ASSERT_TRUE(IdleUntil(p.main, settled));
  for (int i = 0; i < 10; ++i) p.main.OnIdle();
  ASSERT_TRUE(IdleUntil(p.main, settled));
  const double rate = eq->dsp->sampleRate;
  const auto changeAt = [&](double hz) {
    return 20.0 *
           std::log10(InitialSoundComponentAt(eq->dsp->outLeft, hz, rate) / InitialSoundComponentAt(input, hz, rate));
  };
  EXPECT_NEAR(changeAt(294.556), -6.0927, 0.2);
  EXPECT_NEAR(changeAt(4.0 * 294.556), 0.0, 0.5);
  EXPECT_NEAR(changeAt(294.556 / 4.0), 0.0, 0.5);
}

TEST(DeviceChainsTest, TheInitialSoundRendersADecayingKick) {
  const double savedRate = VELMOR::TransportRates::SampleRate.load();
  const double savedBeat = VELMOR::TransportRates::SamplesPerBeat.load();
  VELMOR::TransportRates::SampleRate = 48000.0;
  VELMOR::TransportRates::SamplesPerBeat = 24000.0;  // 120 beats per minute
  {
    Plugin p;
    auto& chain = *p.main.MainChain;
    ASSERT_TRUE(IdleUntil(p.main, [&] { return chain.Chain.processor.ResultReady(); }));
    const int slot = chain.Chain.processor.ClaimResult();
    ASSERT_GE(slot, 0);
    const std::vector<double>& kick = chain.Chain.processor.LeftSlot(slot)->Samples;
    ASSERT_EQ(kick.size(), 6000u + 2001u) << "a sixteenth of a bar and the tail";
    const auto peakOf = [&](size_t from, size_t to) {
      double peak = 0.0;
      for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(kick[i]));
      return peak;
    };
    const double peak = peakOf(0, kick.size());
    EXPECT_GT(peak, 0.01) << "not silent";
    EXPECT_GE(p.main.Core.Playback.PublishedPeak.load(), peak) << "the larger of both channels' peaks";
    EXPECT_LT(peakOf(5976, 6000), peak / 100.0) << "down 40 dB by its end";
    EXPECT_EQ(peakOf(6000, kick.size()), 0.0) << "a silent tail";
    chain.Chain.processor.FinishTakeOver();
  }
  VELMOR::TransportRates::SampleRate = savedRate;
  VELMOR::TransportRates::SamplesPerBeat = savedBeat;
}

}  // namespace

namespace {

// Two instances built at once on two threads, as a host that loads two does,
// then played side by side: each sampler finds its samples in its own
// instance's library only, each instance plays its own sample, and a state
// of one loaded into the other finds no sample there.
TEST(DeviceChainsTest, TwoInstancesBuiltAtOnceKeepTheirDevicesApart) {
  std::unique_ptr<Plugin> built[2];
  {
    std::thread first([&] { built[0] = std::make_unique<Plugin>(); });
    std::thread second([&] { built[1] = std::make_unique<Plugin>(); });
    first.join();
    second.join();
  }
  const double levels[2] = {0.8, 0.3};
  VELMOR::SamplerDevice* samplers[2] = {};
  std::string ids[2];
  for (int i = 0; i < 2; ++i) {
    VELMOR::VelmorThumpkin& main = built[i]->main;
    main.OnIdle();  // the initial sound, then one sampler of its own sample instead
    VELMOR::DeviceManager& chain = *main.MainChain;
    chain.DeleteAllDevices();
    const auto* sample = main.Core.Samples.AddSampleData("level", 48000.0, std::vector<double>(48000, levels[i]), {});
    ASSERT_NE(sample, nullptr);
    ids[i] = sample->UniqueID;
    samplers[i] = chain.AddDeviceOfType(ThumpkinDevice::Sampler, -1, nullptr, true)->As<VELMOR::SamplerDevice>();
    ASSERT_NE(samplers[i], nullptr);
    EXPECT_EQ(samplers[i]->library, &main.Core.Samples);
    samplers[i]->OnSampleLoaded(main.Core.Samples.FindSample(ids[i]), false, false);
  }
  EXPECT_EQ(built[0]->main.Core.Samples.FindSample(ids[1]), nullptr);
  EXPECT_EQ(built[1]->main.Core.Samples.FindSample(ids[0]), nullptr);

  // Each waits for a result published after its sampler took its sample:
  // adding the sampler stopped any render under way, so that result is the
  // sampler's own (the initial sound's, published before, may still be
  // waiting for the audio side, and no render may be asked for yet).
  double peaks[2] = {};
  for (int i = 0; i < 2; ++i) {
    VELMOR::VelmorThumpkin& main = built[i]->main;
    VELMOR::DeviceManager& chain = *main.MainChain;
    const int published = chain.Chain.processor.PublishCount;
    ASSERT_TRUE(IdleUntil(
        main, [&] { return chain.Chain.processor.PublishCount > published && chain.Chain.processor.ResultReady(); }));
    double left[1] = {0.0}, right[1] = {0.0};
    double* outputs[2] = {left, right};
    main.Core.RenderSample(0, nullptr, outputs, 1);  // the audio side takes the result over
    for (double v : chain.Chain.processor.LeftSlot(chain.Chain.processor.PlayingSlot())->Samples)
      peaks[i] = std::max(peaks[i], std::abs(v));
  }
  EXPECT_NEAR(peaks[0], levels[0], 0.05);
  EXPECT_NEAR(peaks[1], levels[1], 0.05);

  // The first instance's sound in the second: its sample is not there.
  const std::string tree = built[0]->main.MainChain->DevicesToString();
  VELMOR::DeviceManager& other = *built[1]->main.MainChain;
  ASSERT_TRUE(other.StringToDevices(tree, VELMOR::StorageProcessor::Process(tree).Find("TH-Devices")));
  const auto loaded = other.GetDevicesOfType<VELMOR::SamplerDevice>(ThumpkinDevice::Sampler);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_TRUE(loaded.front()->SampleMissing());
  EXPECT_EQ(loaded.front()->missingSampleId, ids[0]);
}

}  // namespace
