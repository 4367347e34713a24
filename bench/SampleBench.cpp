// Reading a 20 s stereo 24-bit WAV from disk into a sample (the library's
// file load, 960000 frames per channel), and analysing a 1 s kick-like sweep
// at 48 kHz with the conversion's settings. Both run off the audio thread:
// the load on ui when a file is chosen, the analysis on the conversion task.
// Thread: any (the benchmark's own). Owns its temporary file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include <unistd.h>

#include "samples/SampleAnalysis.h"
#include "samples/SampleLibrary.h"

namespace {

void Le(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}

// 20 s of a stereo 24-bit WAV of a decaying 60 Hz sine, written once.
std::u16string TwentySecondWav() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("thumpkin-bench-" + std::to_string(::getpid()) + ".wav");
  if (!std::filesystem::exists(path)) {
    const uint32_t rate = 48000, frames = 20 * rate;
    std::string data;
    data.reserve(frames * 6);
    for (uint32_t f = 0; f < frames; ++f) {
      const double v = std::sin(2.0 * std::numbers::pi * 60.0 * f / rate) * std::exp(-f / (2.0 * rate));
      const auto s = static_cast<uint32_t>(static_cast<int32_t>(v * 8388607.0));
      Le(data, s, 3);
      Le(data, s, 3);
    }
    std::string file = "RIFF";
    Le(file, 36 + static_cast<uint32_t>(data.size()), 4);
    file += "WAVEfmt ";
    Le(file, 16, 4);
    Le(file, 1, 2);
    Le(file, 2, 2);
    Le(file, rate, 4);
    Le(file, rate * 6, 4);
    Le(file, 6, 2);
    Le(file, 24, 2);
    file += "data";
    Le(file, static_cast<uint32_t>(data.size()), 4);
    file += data;
    std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
  }
  return path.u16string();
}

void BM_LoadTwentySecondStereo24BitWav(benchmark::State& state) {
  const std::u16string path = TwentySecondWav();
  VELMOR::SampleLibrary library;
  library.SubsetLimitSeconds = 20.0;
  for (auto _ : state) {
    auto sample = library.LoadSampleFile(path);
    if (!sample || sample->Channels[0].size() != 960000) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(sample);
  }
  std::filesystem::remove(std::filesystem::path(path));
}
BENCHMARK(BM_LoadTwentySecondStereo24BitWav)->Unit(benchmark::kMillisecond);

void BM_AnalyseOneSecondKickSweep(benchmark::State& state) {
  const double rate = 48000.0;
  std::vector<float> kick(48000);
  double phase = 0.0;
  for (size_t i = 0; i < kick.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    kick[i] = static_cast<float>(std::sin(phase) * std::exp(-t / 0.25));
    phase += 2.0 * std::numbers::pi * (50.0 + 150.0 * std::exp(-t / 0.04)) / rate;
  }
  const VELMOR::SampleAnalysis::Analyzer analyzer;
  const VELMOR::SampleAnalysis::AnalysisSettings settings;
  for (auto _ : state) {
    auto result = analyzer.Analyze(kick, rate, settings);
    if (result.Pitch.empty()) state.SkipWithError("analysis failed");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_AnalyseOneSecondKickSweep)->Unit(benchmark::kMillisecond);

}  // namespace
