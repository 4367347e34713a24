// Benchmarks of the main object: instantiating the plug-in (the whole plane
// tree, no window) and a host state save + load (writing the host text, then
// reading it back through the idle step's reader), of the initial sound and
// of a state holding a one-second sample.
// Thread: ui (the benchmark's thread plays the host's).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/StringUtils.h"
#include "platform/vst3/MemoryStream.h"
#include "platform/win/WinMessageThread.h"
#include "plugin/ThumpkinDemo.h"

namespace {

void BM_Instantiate(benchmark::State& state) {
  for (auto _ : state) {
    auto* plugin = new ThumpkinDemo(ikit::InstanceInfo{});
    benchmark::DoNotOptimize(plugin->Core());
    plugin->release();
  }
}
BENCHMARK(BM_Instantiate)->Unit(benchmark::kMillisecond);

// As a host scans an instance: with the window layer's message thread on (as
// the bundle has it), created, initialised, asked for its state, terminated
// and released. Wall time counts: a thread started here would be waited for.
void BM_InstantiateAndScanInAHost(benchmark::State& state) {
  standin::win::EnableMessageThread(true);
  for (auto _ : state) {
    auto* plugin = new ThumpkinDemo(ikit::InstanceInfo{});
    plugin->initialize(nullptr);
    Steinberg::MemoryStream saved;
    benchmark::DoNotOptimize(plugin->getComponentChunk(&saved));
    plugin->terminate();
    plugin->release();
  }
  standin::win::EnableMessageThread(false);
}
BENCHMARK(BM_InstantiateAndScanInAHost)->Unit(benchmark::kMillisecond)->UseRealTime();

void SaveAndLoad(benchmark::State& state, bool withSample) {
  auto* plugin = new ThumpkinDemo(ikit::InstanceInfo{});
  VELMOR::VelmorThumpkin& main = plugin->EditorSide();
  main.OnIdle();  // the initial sound
  if (withSample) {
    std::vector<double> kick(48000);
    for (size_t i = 0; i < kick.size(); ++i) kick[i] = std::sin(0.01 * i) * std::exp(-0.0002 * i);
    const auto* sample = main.Core.Samples.AddSampleData("kick", 48000.0, kick, {});
    main.Core.State.SlotTexts[1] = VELMOR::Tag("Ref", sample->UniqueID);
  }
  size_t bytes = 0;
  for (auto _ : state) {
    main.Core.HostState.Text = main.Core.State.WriteHostText();
    bytes = main.Core.HostState.Text.size();
    main.Core.HostState.LoadFunc();
    main.Core.State.LoadPending = false;
  }
  state.counters["text bytes"] = static_cast<double>(bytes);
  plugin->release();
}

void BM_HostStateSaveLoad_InitialSound(benchmark::State& state) { SaveAndLoad(state, false); }
void BM_HostStateSaveLoad_OneSecondSample(benchmark::State& state) { SaveAndLoad(state, true); }
BENCHMARK(BM_HostStateSaveLoad_InitialSound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostStateSaveLoad_OneSecondSample)->Unit(benchmark::kMillisecond);

}  // namespace
