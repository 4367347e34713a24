// What a drag of the conversion panel's "Amount" rows costs on every idle
// tick: fitting the oscillator's pitch curve and the envelope's curve again
// from the analysed points of a 200 ms kick (a sine falling from 200 to
// 50 Hz), at the dragged precision. It runs on the user-interface thread
// while the panel is dragged, so a frame's budget is the scale to read it on.
// Thread: any (the benchmark's own). Owns its points.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <vector>

#include "convert/ConversionAnalysis.h"

namespace {

// The analysis of the conversion tests' sweep, made once.
const VELMOR::ConversionAnalysis& SweepAnalysis() {
  static const VELMOR::ConversionAnalysis analysis = [] {
    VELMOR::ConversionInput input;
    input.rate = 48000.0;
    input.kickLength = 9600;
    double phase = 0.0;
    for (int i = 0; i < input.kickLength; ++i) {
      const double t = i / input.rate;
      input.signal.push_back(0.5 * std::sin(phase) * std::exp(-6.0 * t));
      phase += 2.0 * std::numbers::pi * 200.0 * std::pow(0.25, t / 0.2) / input.rate;
    }
    const std::atomic<bool> cancel{false};
    return VELMOR::AnalyseForConversion(input, cancel, [](const char*) {});
  }();
  return analysis;
}

// The argument is the pitch precision in thousandths (the row runs from 1 to
// 20); the envelope's stays at its default.
void BM_RefitConversionCurves(benchmark::State& state) {
  const VELMOR::ConversionAnalysis& analysis = SweepAnalysis();
  if (analysis.failed || analysis.pitchPoints.empty()) {
    state.SkipWithError("the analysis failed");
    return;
  }
  VELMOR::ConversionCurveOptions options;
  options.pitchPrecision = static_cast<float>(state.range(0)) / 1000.f;
  options.phaseStart = analysis.phaseStart;
  const std::atomic<bool> cancel{false};
  for (auto _ : state) {
    VELMOR::ConversionCurves curves =
        VELMOR::BuildConversionCurves(analysis.pitchPoints, analysis.envelopePoints, options, &cancel);
    if (!curves.built) state.SkipWithError("nothing was built");
    benchmark::DoNotOptimize(curves);
  }
  state.counters["points"] = static_cast<double>(analysis.pitchPoints.size() + analysis.envelopePoints.size());
}
BENCHMARK(BM_RefitConversionCurves)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
