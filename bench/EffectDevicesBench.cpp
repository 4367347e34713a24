// The effect devices as the engine runs them: each device's processing part
// (its lane tables, then its render) over one 500 ms kick at 48 kHz plus the
// 2001-sample tail, fed a decaying 60 Hz sine, on the calling thread; and
// the reference kick chain built of devices and rendered through the chain
// walk (RenderNow): an oscillator sweeping 200 -> 50 Hz with a 7-point
// level envelope, a 25 ms noise burst from the sampler, a low-pass at Q 10
// whose cutoff follows its curve, and the saturator; once as renders after
// other edits (the curve tables are kept) and once with every curve edited
// before each render. Time per render is the time per iteration. Goal of
// the reference chain: within 1.4 ms on one core. With THUMPKIN_RENDER_DUMP
// set, the reference kick's render is written for comparison between
// builds (RenderDump.h).
// Thread: any (the benchmark's own). Owns its managers, devices and sample.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "bench/LibraryHost.h"
#include "bench/RenderDump.h"
#include "devices/models/EnvelopeDevice.h"
#include "devices/models/FilterDevice.h"
#include "devices/models/MultibandDevice.h"
#include "devices/models/OscillatorDevice.h"
#include "devices/models/SamplerDevice.h"
#include "devices/models/SaturatorDevice.h"
#include "engine/DeviceManager.h"
#include "frames/DeviceTypes.h"
#include "planes/Hub.h"

namespace {

using namespace VELMOR;

constexpr int kEffectSignal = 24000;

void BM_EffectDevice(benchmark::State& state) {
  const auto type = static_cast<ThumpkinDevice::Type>(state.range(0));
  Hub hub;
  DeviceManager manager;
  manager.Construct(nullptr, nullptr, &hub, PlaneStyle(), false, ThumpkinDeviceKinds(), ThumpkinDeviceFrames());
  manager.Chain.SignalLength = kEffectSignal;
  ThumpkinDevice* device = manager.AddDeviceOfType(type, -1, nullptr, false);
  if (device == nullptr) {
    state.SkipWithError("no such device");
    return;
  }
  if (type == ThumpkinDevice::EQ) {
    // Four bands, as the EQ benchmark of its core.
    const char* bands =
        "<EQ><EQ-Chain><PointChain>"
        "<splinepoint><xperc>0</xperc><yperc>0.5</yperc><fixedx>1</fixedx><fixedy>1</fixedy><deleteable>0</deleteable></splinepoint>"
        "<splinepoint><xperc>0.3</xperc><yperc>0.4</yperc><dblattri>6|60|0.707|2|-3|0</dblattri></splinepoint>"
        "<splinepoint><xperc>0.4</xperc><yperc>0.6</yperc><dblattri>3|110|1.5|1|6|0</dblattri></splinepoint>"
        "<splinepoint><xperc>0.7</xperc><yperc>0.4</yperc><dblattri>3|2500|2|1|-8|0</dblattri></splinepoint>"
        "<splinepoint><xperc>0.9</xperc><yperc>0.6</yperc><dblattri>5|9000|1|1|4|0</dblattri></splinepoint>"
        "<splinepoint><xperc>1</xperc><yperc>0.5</yperc><fixedx>1</fixedx><fixedy>1</fixedy><deleteable>0</deleteable></splinepoint>"
        "</PointChain></EQ-Chain></EQ>";
    const std::string text = bands;
    StorageItem root = StorageProcessor::Process(text);
    device->StringToState(&root, text);
  }
  if (type == ThumpkinDevice::Multiband) device->dsp->branchIndex = 1;  // the mid band: two sections
  device->dsp->SyncBaseState(device);
  device->dsp->sampleRate = 48000.0;
  device->SyncDeviceState();
  std::vector<double> kick(kEffectSignal + 2001);
  for (size_t i = 0; i < kick.size(); ++i)
    kick[i] = std::sin(2.0 * std::numbers::pi * 60.0 * double(i) / 48000.0) * std::exp(-double(i) / 9000.0);
  std::vector<double> left, right;
  for (auto _ : state) {
    left = kick;
    right = kick;
    device->dsp->RenderLaneTables();
    device->dsp->ProcessDevice(left, right);
    benchmark::DoNotOptimize(device->dsp->wetLeft.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kick.size()));
}
BENCHMARK(BM_EffectDevice)
    ->ArgName("Type")
    ->Arg(ThumpkinDevice::EQ)
    ->Arg(ThumpkinDevice::Saturator)
    ->Arg(ThumpkinDevice::Clipper)
    ->Arg(ThumpkinDevice::Distortion)
    ->Arg(ThumpkinDevice::Room)
    ->Arg(ThumpkinDevice::Disperser)
    ->Arg(ThumpkinDevice::Multiband)
    ->Arg(ThumpkinDevice::Filter)
    ->Unit(benchmark::kMicrosecond);

// The reference kick, built of devices. With `editCurves` every render
// follows an edit of each curve (the pitch, level and cutoff curves move by
// a hair, so no curve table is kept from the render before); without, every
// render follows an edit of something else and the tables are kept.
void ReferenceKickOfDevices(benchmark::State& state, bool editCurves) {
  SampleLibrary library;
  std::vector<double> noise(1200);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> uniform(-0.5, 0.5);
  for (double& v : noise) v = uniform(rng);
  SampleLibrary::Sample* burst = library.AddSampleData("burst", 48000.0, noise, {});
  benchhost::LibraryHost host(library);
  Hub hub;
  DeviceManager manager;
  manager.Construct(&host, nullptr, &hub, PlaneStyle(), false, ThumpkinDeviceKinds(), ThumpkinDeviceFrames());
  manager.Chain.SignalLength = kEffectSignal;

  auto* osc = manager.AddDeviceOfType(ThumpkinDevice::Oscillator, -1, nullptr, false)->As<OscillatorDevice>();
  const auto noteOf = [](double hz) { return 69.0 + 12.0 * std::log2(hz / 440.0); };
  osc->pitchCurve.Points.front()->yperc = osc->KeyPosition(noteOf(200.0));
  osc->pitchCurve.Points.back()->yperc = osc->KeyPosition(noteOf(50.0));
  auto* env = manager.AddDeviceOfType(ThumpkinDevice::Envelope, -1, osc, false)->As<EnvelopeDevice>();
  env->curve.Points.clear();
  for (auto [x, y] : {std::pair{0.0, 0.0}, {0.005, 1.0}, {0.05, 0.8}, {0.2, 0.55}, {0.5, 0.3}, {0.8, 0.08}, {1.0, 0.0}})
    env->curve.AddPoint(x, y, 0.5, 0.5, false, false, true, {}, {}, true);
  auto* sampler = manager.AddDeviceOfType(ThumpkinDevice::Sampler, -1, nullptr, false)->As<SamplerDevice>();
  sampler->dsp->sampleRate = 48000.0;
  sampler->OnSampleLoaded(burst, false, false);
  auto* filter = manager.AddDeviceOfType(ThumpkinDevice::Filter, -1, nullptr, false)->As<FilterDevice>();
  filter->qLane->Value = 10.0;
  filter->freqLane->UseValue = false;  // the cutoff follows its curve: high to low
  filter->freqLane->Curve().Points.front()->yperc = 0.85;
  filter->freqLane->Curve().Points.back()->yperc = 0.35;
  auto* saturator = manager.AddDeviceOfType(ThumpkinDevice::Saturator, -1, nullptr, false)->As<SaturatorDevice>();
  saturator->driveLane->Value = 60.0;
  double hair = 1e-9;
  for (auto _ : state) {
    if (editCurves) {
      hair = -hair;
      osc->pitchCurve.Points.back()->yperc += hair;
      env->curve.Points[3]->yperc += hair;
      filter->freqLane->Curve().Points.back()->yperc += hair;
    }
    manager.Chain.processor.RenderNow();
    benchmark::DoNotOptimize(manager.Chain.processor.Engine.RenderLeft.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(manager.Chain.processor.Engine.RenderLeft.size()));
  if (!editCurves)
    benchdump::DumpRender("reference-kick", manager.Chain.processor.Engine.RenderLeft, manager.Chain.processor.Engine.RenderRight);
}
void BM_ReferenceKickOfDevices(benchmark::State& state) { ReferenceKickOfDevices(state, false); }
void BM_ReferenceKickOfDevicesCurvesEdited(benchmark::State& state) { ReferenceKickOfDevices(state, true); }
BENCHMARK(BM_ReferenceKickOfDevices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceKickOfDevicesCurvesEdited)->Unit(benchmark::kMicrosecond);

}  // namespace
