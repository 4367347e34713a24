// The analysis engine on synthetic kicks: decaying sines and downward
// sweeps with a known frequency and phase at every instant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "samples/AnalysisMath.h"
#include "samples/SampleAnalysis.h"

using namespace VELMOR::SampleAnalysis;

namespace {

constexpr double kRate = 48000.0;
constexpr double kPi = std::numbers::pi;

double Cents(double f, double reference) { return 1200.0 * std::log2(f / reference); }

// A sine whose frequency follows hz(t), decaying with time constant tau.
struct Synth {
  explicit Synth(std::function<double(double)> hz, double tau = 0.25, double seconds = 1.0)
      : hz(std::move(hz)), tau(tau), seconds(seconds) {}

  std::function<double(double)> hz;
  double tau;
  double seconds;
  double sign = 1.0;
  std::vector<float> signal;
  std::vector<double> phase;  // radians at each sample

  Synth& Render() {
    const size_t n = static_cast<size_t>(seconds * kRate);
    signal.resize(n);
    phase.resize(n + 1);
    double p = 0.0;
    for (size_t i = 0; i <= n; ++i) {
      phase[i] = p;
      if (i < n) signal[i] = static_cast<float>(sign * std::sin(p) * std::exp(-static_cast<double>(i) / kRate / tau));
      p += 2.0 * kPi * hz(static_cast<double>(i) / kRate) / kRate;
    }
    return *this;
  }
  double PhaseAt(double t) const {
    const double s = t * kRate;
    const size_t i = std::min(static_cast<size_t>(s), phase.size() - 2);
    return phase[i] + (phase[i + 1] - phase[i]) * (s - static_cast<double>(i));
  }
  // Seconds from t to the nearest true zero crossing (a multiple of pi).
  double CrossingError(double t) const {
    const double p = PhaseAt(t);
    return std::abs(p - std::round(p / kPi) * kPi) / (2.0 * kPi * hz(t));
  }
};

double Sweep(double t) { return 50.0 + 150.0 * std::exp(-t / 0.04); }

TEST(Analyzer, DecayingSineGivesItsPitchLevelAndCycles) {
  Synth s{[](double) { return 60.0; }, 0.15, 0.6};
  s.Render();
  const AnalysisResult r = Analyzer().Analyze(s.signal, kRate, AnalysisSettings{});
  ASSERT_GE(r.Pitch.size(), 60u);
  EXPECT_EQ(r.TrimStart, 1);  // sin(0) is 0
  EXPECT_NEAR(r.TrimEnd / kRate, 0.6, 0.01);
  EXPECT_EQ(r.Normalized.size(), s.signal.size());
  EXPECT_EQ(r.Fundamental.size(), static_cast<size_t>(r.TrimEnd - r.TrimStart));

  // After the filters' first 20 ms: pitch within a few cents, half cycles
  // on the sine's own zero crossings.
  for (const TimePoint& p : r.Pitch) {
    if (p.first < 0.02) continue;
    EXPECT_NEAR(Cents(p.second, 60.0), 0.0, 3.0) << "at " << p.first;
  }
  for (const HalfCycle& h : r.HalfCycles) {
    if (h.Start < 0.02) continue;
    EXPECT_NEAR(Cents(h.Frequency, 60.0), 0.0, 3.0) << "at " << h.Start;
    EXPECT_LT(s.CrossingError(h.Start), 1e-4) << "at " << h.Start;
  }
  // Envelope: the peak of each half cycle, relative to the input's peak.
  for (const TimePoint& p : r.Envelope) {
    if (p.first < 0.02 || p.second == 0.0) continue;
    EXPECT_NEAR(p.second * r.Peak, std::exp(-p.first / 0.15), 0.01) << "at " << p.first;
  }
  EXPECT_EQ(r.Envelope.front(), TimePoint(1 / kRate, 0.0));
  EXPECT_EQ(r.Envelope.back(), TimePoint(r.TrimEnd / kRate, 0.0));
}

// A kick: 200 Hz falling to 50 Hz. Where the dominant band changes, the
// tracking filter's new centre rings for a few ms and bends the crossings,
// so single points may be off by a fraction of a semitone; the curve as a
// whole follows the sweep and keeps its cycle count.
TEST(Analyzer, SweepIsTrackedAndKeepsItsCycleCount) {
  Synth s{Sweep};
  s.Render();
  const AnalysisResult r = Analyzer().Analyze(s.signal, kRate, AnalysisSettings{});
  ASSERT_GE(r.Pitch.size(), 50u);

  std::vector<double> errors;
  for (const TimePoint& p : r.Pitch) {
    if (p.first < 0.02 || p.first > 0.9) continue;
    errors.push_back(std::abs(Cents(p.second, Sweep(p.first))));
    EXPECT_LT(errors.back(), 100.0) << "at " << p.first;
  }
  std::sort(errors.begin(), errors.end());
  EXPECT_LT(errors[errors.size() * 8 / 10], 10.0);  // four points in five within 10 cents

  // The curve's integral is the phase an oscillator following it gathers.
  const double t0 = r.Pitch.front().first, t1 = r.HalfCycles.back().End;
  TimePoints span;
  for (const TimePoint& p : r.Pitch) {
    if (p.first <= t1) span.push_back(p);
  }
  EXPECT_NEAR(Area(span), (s.PhaseAt(t1) - s.PhaseAt(t0)) / (2.0 * kPi), 0.05);
  EXPECT_NEAR(r.Pitch.back().second, 50.0, 0.5);
  EXPECT_GT(r.Pitch.front().second, 150.0);
}

TEST(Analyzer, TailHoldEndsThePitchWhereTheLevelHasDecayed) {
  Synth s{Sweep, 0.1, 1.0};
  s.Render();
  AnalysisSettings held, free;
  free.HoldTail = false;
  const AnalysisResult a = Analyzer().Analyze(s.signal, kRate, held);
  const AnalysisResult b = Analyzer().Analyze(s.signal, kRate, free);
  ASSERT_GE(a.Pitch.size(), 3u);
  // The level falls below -30 dB near 0.1 s x ln(31.6) = 0.345 s.
  const double th = a.Pitch[a.Pitch.size() - 2].first;
  EXPECT_NEAR(th, 0.345, 0.03);
  EXPECT_EQ(a.Pitch.back().first, a.TrimEnd / kRate);
  EXPECT_EQ(a.Pitch.back().second, a.Pitch[a.Pitch.size() - 2].second);
  EXPECT_LT(a.HalfCycles.size(), b.HalfCycles.size());
  for (const HalfCycle& h : a.HalfCycles) EXPECT_LT(h.Start, th);
  EXPECT_GT(b.Pitch.back().first, th);
}

TEST(Analyzer, PhaseAnchorSitsOnACrossingAndOffsetFollowsPolarity) {
  Synth up{Sweep}, down{Sweep};
  down.sign = -1.0;
  const AnalysisResult a = Analyzer().Analyze(up.Render().signal, kRate, AnalysisSettings{});
  const AnalysisResult b = Analyzer().Analyze(down.Render().signal, kRate, AnalysisSettings{});
  EXPECT_EQ(a.PhaseAnchor, b.PhaseAnchor);
  EXPECT_EQ(std::abs(a.PhaseOffset - b.PhaseOffset), kPi);
  EXPECT_LT(up.CrossingError(a.PhaseAnchor), 2e-4);
  // The last envelope point at a third of the greatest level is near it.
  EXPECT_GT(a.PhaseAnchor, 0.2);
}

TEST(Analyzer, NothingToAnalyseGivesTheEmptyResult) {
  std::vector<float> shortSine(100);
  for (size_t i = 0; i < shortSine.size(); ++i) shortSine[i] = static_cast<float>(std::sin(2.0 * kPi * 50.0 * i / kRate));
  std::vector<float> oneSpike(1000, 0.0f);
  oneSpike[500] = 1.0f;
  std::vector<float> quiet(1000, 0.0005f);
  quiet[10] = 1.0f;
  const struct {
    const char* name;
    std::vector<float> input;
  } cases[] = {
      {"no input", {}},
      {"silence", std::vector<float>(1000, 0.0f)},
      {"one sample above the threshold", oneSpike},
      {"everything else at -66 dB", quiet},
      {"less than one period", shortSine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AnalysisResult r = Analyzer().Analyze(c.input, kRate, AnalysisSettings{});
    EXPECT_EQ(r.Peak, 1.0f);
    EXPECT_TRUE(r.Pitch.empty());
    EXPECT_TRUE(r.Envelope.empty());
    EXPECT_TRUE(r.Normalized.empty());
    EXPECT_TRUE(r.Bands.empty());
    EXPECT_EQ(r.TrimStart, 0);
    EXPECT_EQ(r.PhaseAnchor, 0.0);
  }
}

TEST(Analyzer, BandsAreLogSpacedAndWeighted) {
  Synth s{Sweep, 0.25, 0.3};
  s.Render();
  AnalysisSettings plain;
  plain.Weighting = false;
  const AnalysisResult r = Analyzer().Analyze(s.signal, kRate, AnalysisSettings{});
  const AnalysisResult u = Analyzer().Analyze(s.signal, kRate, plain);
  ASSERT_EQ(r.Bands.size(), 20u);
  const double edges[] = {20.0, 28.51, 40.64, 57.93};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(r.Bands[i].Low, edges[i], 0.01);
  EXPECT_NEAR(r.Bands.back().High, 24000.0, 1e-6);
  EXPECT_NEAR(r.Bands[1].High / r.Bands[1].Low, std::pow(1200.0, 1.0 / 20.0), 1e-9);

  // Weights: 1 at 20 Hz, 0.8 at 1 kHz, 0.5 at 20 kHz, linear in log frequency.
  for (size_t i : {2u, 12u, 19u}) {
    SCOPED_TRACE(i);
    const double c = std::sqrt(r.Bands[i].Low * r.Bands[i].High);
    const double w = c <= 1000.0 ? 1.0 - 0.2 * std::log10(c / 20.0) / std::log10(50.0)
                                 : std::max(0.5, 0.8 - 0.3 * std::log10(c / 1000.0) / std::log10(20.0));
    ASSERT_EQ(r.Bands[i].Points.size(), u.Bands[i].Points.size());
    for (size_t k = 0; k < r.Bands[i].Points.size(); ++k) {
      EXPECT_NEAR(r.Bands[i].Points[k].second, u.Bands[i].Points[k].second * w, 1e-12);
    }
  }
}

TEST(Analyzer, DominantBandCoversTheTrimmedSamplesOnly) {
  Synth s{Sweep, 0.25, 0.3};
  s.Render();
  std::vector<float> padded(1000, 0.0f);
  padded.insert(padded.end(), s.signal.begin(), s.signal.end());
  padded.resize(padded.size() + 1000, 0.0f);
  const AnalysisResult r = Analyzer().Analyze(padded, kRate, AnalysisSettings{});
  ASSERT_EQ(r.DominantBand.size(), padded.size());
  EXPECT_EQ(r.TrimStart, 1001);
  EXPECT_EQ(r.DominantBand[static_cast<size_t>(r.TrimStart) - 1], std::make_pair(0.0, 0.0));
  EXPECT_GT(r.DominantBand[static_cast<size_t>(r.TrimEnd)].first, 0.0);  // the sample at TrimEnd is included
  EXPECT_EQ(r.DominantBand[static_cast<size_t>(r.TrimEnd) + 1], std::make_pair(0.0, 0.0));
  EXPECT_EQ(r.RawPitch.size(), static_cast<size_t>(r.TrimEnd - r.TrimStart + 1));
  EXPECT_EQ(r.RawPitch.back().first, r.TrimEnd / kRate);
  // Plateaus: the stepped pitch holds only band centres.
  for (const TimePoint& p : r.SteppedPitch) {
    EXPECT_TRUE(std::any_of(r.Bands.begin(), r.Bands.end(),
                            [&](const BandEnvelope& b) { return p.second == std::sqrt(b.Low * b.High); }));
  }
}

TEST(Analyzer, AlmostSilentInputIsNotNormalised) {
  Synth s{[](double) { return 80.0; }, 0.25, 0.2};
  s.Render();
  for (float& v : s.signal) v *= 1e-10f;
  AnalysisSettings deep;
  deep.ThresholdDb = -400.0;
  const AnalysisResult r = Analyzer().Analyze(s.signal, kRate, deep);
  EXPECT_LT(r.Peak, 1e-9f);
  EXPECT_GT(r.Peak, 1e-11f);
  EXPECT_EQ(r.Normalized, s.signal);
}

}  // namespace
