// The generator devices as the engine runs them: an oscillator (the default
// G8-to-G1 sweep), an envelope over a falling curve and a pitch device at
// +5 semitones, each through its processing part (lane tables, its render)
// over one 500 ms kick at 48 kHz plus the 2001-sample tail, on the calling
// thread. "OscillatorEnvelope" leaves the pitch device out (the chain
// without the transposer). Time per render is the time per iteration;
// items per second are rendered samples per second. With
// THUMPKIN_RENDER_DUMP set, the chain's render with the pitch device is
// written for comparison between builds (RenderDump.h).
// Thread: any (the benchmark's own). Owns its manager and devices.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/LibraryHost.h"
#include "bench/RenderDump.h"
#include "devices/models/EnvelopeDevice.h"
#include "devices/models/OscillatorDevice.h"
#include "devices/models/PitchDevice.h"
#include "devices/models/SamplerDevice.h"
#include "engine/DeviceManager.h"
#include "frames/DeviceTypes.h"
#include "planes/Hub.h"

namespace {

using namespace VELMOR;

constexpr int kGenSignal = 24000;

struct GeneratorChain {
  Hub hub;
  DeviceManager manager;
  std::vector<ThumpkinDevice*> devices;

  explicit GeneratorChain(bool withPitch) {
    manager.Construct(nullptr, nullptr, &hub, PlaneStyle(), false, ThumpkinDeviceKinds(), ThumpkinDeviceFrames());
    manager.Chain.SignalLength = kGenSignal;
    ThumpkinDevice* osc = manager.AddDeviceOfType(ThumpkinDevice::Oscillator, -1, nullptr, false);
    auto* env = manager.AddDeviceOfType(ThumpkinDevice::Envelope, -1, osc, false)->As<EnvelopeDevice>();
    env->curve.Points.back()->yperc = 0.0;
    devices = {osc, env};
    if (withPitch) {
      auto* pitch = manager.AddDeviceOfType(ThumpkinDevice::Pitch, -1, osc, false)->As<PitchDevice>();
      pitch->pitchLane->UseValue = true;
      pitch->pitchLane->Value = (5.0 + 12.0) / 24.0;
      devices.push_back(pitch);
    }
    for (ThumpkinDevice* device : devices) {
      device->dsp->SyncBaseState(device);
      device->dsp->sampleRate = 48000.0;
      device->SyncDeviceState();
    }
  }

  void Render(std::vector<double>& left, std::vector<double>& right) {
    for (ThumpkinDevice* device : devices) {
      device->dsp->RenderLaneTables();
      device->dsp->ProcessDevice(left, right);
      left = device->dsp->wetLeft;
      right = device->dsp->wetRight;
    }
  }
};

void RunChain(benchmark::State& state, bool withPitch) {
  GeneratorChain chain(withPitch);
  std::vector<double> left, right;
  for (auto _ : state) {
    chain.Render(left, right);
    benchmark::DoNotOptimize(left.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(left.size()));
  if (withPitch) benchdump::DumpRender("pitch-kick", left, right);
}

void BM_GeneratorDevices_OscillatorEnvelopePitch(benchmark::State& state) { RunChain(state, true); }
void BM_GeneratorDevices_OscillatorEnvelope(benchmark::State& state) { RunChain(state, false); }

BENCHMARK(BM_GeneratorDevices_OscillatorEnvelopePitch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneratorDevices_OscillatorEnvelope)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The sampler device placing a 1 s sample (a 48 kHz sine) into a 1 s kick.
void BM_GeneratorDevices_SamplerOneSecond(benchmark::State& state) {
  SampleLibrary library;
  std::vector<double> sine(48000);
  for (size_t i = 0; i < sine.size(); ++i) sine[i] = std::sin(0.02 * static_cast<double>(i));
  SampleLibrary::Sample* sample = library.AddSampleData("bench", 48000.0, sine, {});
  benchhost::LibraryHost host(library);
  Hub hub;
  DeviceManager manager;
  manager.Construct(&host, nullptr, &hub, PlaneStyle(), false, ThumpkinDeviceKinds(), ThumpkinDeviceFrames());
  manager.Chain.SignalLength = 48000;
  auto* sampler = manager.AddDeviceOfType(ThumpkinDevice::Sampler, -1, nullptr, false)->As<SamplerDevice>();
  sampler->dsp->sampleRate = 48000.0;
  sampler->OnSampleLoaded(sample, false, false);
  sampler->dsp->SyncBaseState(sampler);
  sampler->dsp->sampleRate = 48000.0;
  sampler->SyncDeviceState();
  std::vector<double> left, right;
  for (auto _ : state) {
    sampler->dsp->RenderLaneTables();
    sampler->dsp->ProcessDevice(left, right);
    benchmark::DoNotOptimize(sampler->dsp->wetLeft.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sampler->dsp->wetLeft.size()));
}
BENCHMARK(BM_GeneratorDevices_SamplerOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
