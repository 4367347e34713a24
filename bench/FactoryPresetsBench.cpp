// Every factory preset rendered as the plug-in renders it: the main object
// (the test plug-in of its tests) at 48 kHz loads the preset's sound, then
// its main chain renders on the calling thread (RenderNow).
//   FactoryPreset/N       preset N (0 ... 40) rendered again and again, the
//                         curve tables and other kept results reused (a
//                         render after an edit that leaves them alone).
//   FactoryPresetsSlowest  all 41, each loaded and rendered once per
//                         iteration; the time is the sum of the renders,
//                         "slowest_ms" the slowest preset's best render
//                         after its load and "slowest_again_ms" the slowest
//                         best render of one repeated at once (goal: within
//                         20 ms on one core), the label names both. These
//                         times are the thread's CPU time, so that other
//                         work on a shared core does not count.
//   FactoryPresetsFreshLoad  all 41, each loaded into an instance of its own
//                         made for it and rendered twice: "slowest_first_ms"
//                         is the slowest preset's best first render (goal:
//                         within 30 ms), "worst_ratio" the largest ratio of a
//                         preset's best first render to its best second one
//                         (goal: at most 2), the label names both presets.
//                         By best times and, with "_median", by median
//                         times; with THUMPKIN_BENCH_DETAIL set every
//                         preset's best / median times are printed. The time
//                         is the sum of the first renders.
// With THUMPKIN_RENDER_DUMP set, each preset's render after its load, and
// the render repeated at once ("-again"), are written for comparison between
// builds (RenderDump.h).
// Thread: ui (the benchmark's thread plays the user-interface thread).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "bench/RenderDump.h"
#include "presets/FactoryPresets.h"
#include "tests/app/TestPlugin.h"

namespace {

// Seconds of CPU time the calling thread has used.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

constexpr double kBenchRate = 48000.0;

// One main object that loads presets on demand.
struct PresetPlayer {
  PresetPlayer() { plugin.SetSampleRate(kBenchRate); }
  VELMOR::DeviceManager& Chain() { return *plugin.main.MainChain; }
  void Load(const VELMOR::HardcodePreset& preset) { plugin.main.Core.State.LoadState(preset.Text, false); }
  // CPU seconds one render takes.
  double Render() {
    const double start = ThreadSeconds();
    Chain().Chain.processor.RenderNow();
    return ThreadSeconds() - start;
  }
  apptest::Plugin plugin;
};

std::string DumpName(size_t index, const std::string& name) {
  std::string clean = name;
  for (char& c : clean)
    if (c == ' ' || c == '/') c = '_';
  return (index < 9 ? "0" : "") + std::to_string(index + 1) + "-" + clean;
}

void BM_FactoryPreset(benchmark::State& state) {
  const std::vector<VELMOR::HardcodePreset> presets = VELMOR::FactoryPresets();
  const auto& preset = presets.at(static_cast<size_t>(state.range(0)));
  PresetPlayer player;
  player.Load(preset);
  player.Render();
  for (auto _ : state) {
    player.Chain().Chain.processor.RenderNow();
    benchmark::DoNotOptimize(player.Chain().Chain.processor.Engine.RenderLeft.data());
  }
  state.SetLabel(preset.Name);
}
BENCHMARK(BM_FactoryPreset)->DenseRange(0, 40)->Unit(benchmark::kMillisecond);

void BM_FactoryPresetsSlowest(benchmark::State& state) {
  const std::vector<VELMOR::HardcodePreset> presets = VELMOR::FactoryPresets();
  PresetPlayer player;
  std::vector<double> first(presets.size(), std::numeric_limits<double>::infinity());
  std::vector<double> again(first);
  bool dumped = false;
  for (auto _ : state) {
    double total = 0.0;
    for (size_t i = 0; i < presets.size(); ++i) {
      player.Load(presets[i]);
      const double seconds = player.Render();
      if (!dumped) {
        const auto& engine = player.Chain().Chain.processor.Engine;
        benchdump::DumpRender(DumpName(i, presets[i].Name), engine.RenderLeft, engine.RenderRight);
      }
      const double repeated = player.Render();
      if (!dumped) {
        const auto& engine = player.Chain().Chain.processor.Engine;
        benchdump::DumpRender(DumpName(i, presets[i].Name) + "-again", engine.RenderLeft, engine.RenderRight);
      }
      first[i] = std::min(first[i], seconds);
      again[i] = std::min(again[i], repeated);
      total += seconds + repeated;
    }
    dumped = true;
    state.SetIterationTime(total);
  }
  const auto slowest = [&](const std::vector<double>& times) {
    return static_cast<size_t>(std::max_element(times.begin(), times.end()) - times.begin());
  };
  const size_t a = slowest(first), b = slowest(again);
  state.counters["slowest_ms"] = first[a] * 1000.0;
  state.counters["slowest_again_ms"] = again[b] * 1000.0;
  state.SetLabel(presets[a].Name + " / " + presets[b].Name);
}
BENCHMARK(BM_FactoryPresetsSlowest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FactoryPresetsFreshLoad(benchmark::State& state) {
  const std::vector<VELMOR::HardcodePreset> presets = VELMOR::FactoryPresets();
  std::vector<std::vector<double>> first(presets.size()), again(presets.size());
  for (auto _ : state) {
    double total = 0.0;
    for (size_t i = 0; i < presets.size(); ++i) {
      PresetPlayer player;
      player.Load(presets[i]);
      const double seconds = player.Render();
      first[i].push_back(seconds);
      again[i].push_back(player.Render());
      total += seconds;
    }
    state.SetIterationTime(total);
  }
  const auto best = [](std::vector<double> times) { return *std::min_element(times.begin(), times.end()); };
  const auto median = [](std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  };
  // The slowest preset and the worst ratio, by best times and by medians.
  const auto report = [&](const auto& statistic, const std::string& suffix) {
    size_t slowest = 0, worst = 0;
    std::vector<double> f(presets.size()), a(presets.size());
    for (size_t i = 0; i < presets.size(); ++i) {
      f[i] = statistic(first[i]);
      a[i] = statistic(again[i]);
      if (f[i] > f[slowest]) slowest = i;
      if (f[i] / a[i] > f[worst] / a[worst]) worst = i;
    }
    state.counters["slowest_first_ms" + suffix] = f[slowest] * 1000.0;
    state.counters["worst_ratio" + suffix] = f[worst] / a[worst];
    return presets[slowest].Name + " / " + presets[worst].Name;
  };
  const std::string bestNames = report(best, "");
  const std::string medianNames = report(median, "_median");
  state.SetLabel(bestNames + " (medians " + medianNames + ")");
  if (std::getenv("THUMPKIN_BENCH_DETAIL") != nullptr)
    for (size_t i = 0; i < presets.size(); ++i)
      std::printf("%-20s first %6.2f / %6.2f ms  again %6.2f / %6.2f ms  ratio %4.2f / %4.2f\n",
                  presets[i].Name.c_str(), best(first[i]) * 1000.0, median(first[i]) * 1000.0, best(again[i]) * 1000.0,
                  median(again[i]) * 1000.0, best(first[i]) / best(again[i]), median(first[i]) / median(again[i]));
}
BENCHMARK(BM_FactoryPresetsFreshLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
