// The colour theme engine with the default skin (365 keys): the skin setup
// that every new plug-in object runs while it is built, one evaluation of
// the graph (each edit of a colour or percentage in the colour editor runs
// one), and a theme text's export, reading and loading (Load, Reset).
// Thread: any (the benchmark's own). Owns its managers.
#include <benchmark/benchmark.h>

#include <string>

#include "colors/ColorManager.h"
#include "skin/SkinSetup.h"

namespace {

// A colour manager with the default skin set up.
struct DefaultSkin {
  DefaultSkin() { VELMOR::SetupSkinColors(manager, members); }
  VELMOR::SkinColors members;
  VELMOR::ColorManager manager{nullptr};
};

void BM_SkinSetup(benchmark::State& state) {
  VELMOR::ColorManager manager(nullptr);
  VELMOR::SkinColors members;
  for (auto _ : state) {
    VELMOR::SetupSkinColors(manager, members);
    benchmark::DoNotOptimize(manager.CurrentThemeText.data());
  }
}
BENCHMARK(BM_SkinSetup)->Unit(benchmark::kMillisecond);

void BM_EvaluateDefaultSkin(benchmark::State& state) {
  DefaultSkin skin;
  for (auto _ : state) {
    skin.manager.EvaluateOutputs();
    benchmark::DoNotOptimize(skin.members.Members.data());
  }
}
BENCHMARK(BM_EvaluateDefaultSkin)->Unit(benchmark::kMicrosecond);

void BM_ExportDefaultTheme(benchmark::State& state) {
  DefaultSkin skin;
  for (auto _ : state) benchmark::DoNotOptimize(skin.manager.ExportTheme());
}
BENCHMARK(BM_ExportDefaultTheme)->Unit(benchmark::kMicrosecond);

void BM_ParseDefaultTheme(benchmark::State& state) {
  DefaultSkin skin;
  const std::string text = skin.manager.CurrentThemeText;
  for (auto _ : state) {
    VELMOR::ColorTheme theme;
    theme.Parse(text);
    benchmark::DoNotOptimize(theme.Entries.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseDefaultTheme)->Unit(benchmark::kMicrosecond);

void BM_ResetToDefaultTheme(benchmark::State& state) {
  DefaultSkin skin;
  for (auto _ : state) skin.manager.ResetTheme();
}
BENCHMARK(BM_ResetToDefaultTheme)->Unit(benchmark::kMillisecond);

}  // namespace
