// The pitch device's core on a kick's first milliseconds, against the truth
// (the same oscillator rendered at the shifted pitch, 48 kHz): no step at the
// onset and the first swing the truth's way, the pitch and level of every
// period after the first 10 ms, and a noise click neither smeared nor heard
// before it sounds, while highs that stay keep their partials. Every case
// prints its figures beside the truth's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>

#include "devices/effects/ComplexFFT.h"
#include "devices/generators/PitchRender.h"
#include "tests/devices/generators/AttackMeasures.h"

namespace {

using namespace attack_measures;

constexpr double kAttackRate = 48000.0;
constexpr size_t kAttackKick = 24000;                // 500 ms
constexpr size_t kAttackTotal = kAttackKick + 2001;  // with the render tail
constexpr size_t kMs = 48;                           // samples per millisecond
constexpr size_t kMeasuredEnd = 480 * kMs;           // clear of the kick's end

using OfTime = std::function<double(double)>;  // seconds -> value

// An oscillator of frequency hz(t) and amplitude amp(t) from phase 0 at
// sample 0, shifted by cents(t): its samples, phase in cycles and amplitude
// at every sample.
struct Rendered {
  std::vector<double> samples, cycles, amplitude;
};

Rendered RenderOscillator(const OfTime& hz, const OfTime& amp, const OfTime& cents) {
  Rendered r;
  double phase = 0.0;
  for (size_t i = 0; i < kAttackTotal; ++i) {
    const double t = static_cast<double>(i) / kAttackRate;
    r.cycles.push_back(phase);
    r.amplitude.push_back(amp(t));
    r.samples.push_back(amp(t) * std::sin(2.0 * std::numbers::pi * phase));
    const double middle = (static_cast<double>(i) + 0.5) / kAttackRate;
    phase += hz(middle) * std::pow(2.0, cents(middle) / 1200.0) / kAttackRate;
  }
  return r;
}

// The pitch device's core over a mono channel, the table along the kick.
std::vector<double> Shifted(const std::vector<double>& dry, const OfTime& cents) {
  std::vector<double> table(kAttackKick);
  for (size_t i = 0; i < kAttackKick; ++i) table[i] = 0.5 + cents(static_cast<double>(i) / kAttackRate) / 2400.0;
  std::vector<double> left(dry.size(), 0.0), right(dry.size(), 0.0);
  EXPECT_TRUE(VELMOR::TransposeChannels(table, dry, dry, left, right, {}));
  return left;
}

OfTime Steady(double value) {
  return [value](double) { return value; };
}
// The swept kick: 200 Hz falling to 50 Hz (30 ms time constant), decaying.
double KickHz(double t) { return 50.0 + 150.0 * std::exp(-t / 0.03); }
double KickAmp(double t) { return 0.8 * std::exp(-t / 0.3); }
// +12 semitones falling to 0 over the first 100 ms.
double FallingOctave(double t) { return 1200.0 * std::max(0.0, 1.0 - t / 0.1); }

struct OscillatorCase {
  const char* name;
  OfTime hz, amp, cents;
};

const OscillatorCase kOscillatorCases[] = {
    {"sine 200 Hz +7", Steady(200.0), Steady(0.5), Steady(700.0)},
    {"sine 200 Hz -5", Steady(200.0), Steady(0.5), Steady(-500.0)},
    {"sine 200 Hz +12", Steady(200.0), Steady(0.5), Steady(1200.0)},
    {"sine 200 Hz -12", Steady(200.0), Steady(0.5), Steady(-1200.0)},
    {"kick 200-50 Hz +5", KickHz, KickAmp, Steady(500.0)},
    {"kick 200-50 Hz +12 to 0", KickHz, KickAmp, FallingOctave},
};

struct OscillatorFigures {
  double step = 0.0;
  int sign = 0;
  double firstLevelDb = 0.0;  // RMS of the first 10 ms against the truth's
  double centsFirst = 0.0;    // median |error| 0 ... 10 ms
  double centsEarly = 0.0;    // median |error| 10 ... 50 ms
  double centsWorst = 0.0;    // largest |error| 10 ... 50 ms
  double centsLate = 0.0;     // median |error| after 50 ms
  double worstLevelDb = 0.0;  // largest |level error| of a period after 10 ms
};

OscillatorFigures Measure(const std::vector<double>& out, const Rendered& truth) {
  OscillatorFigures f;
  f.step = OnsetStep(out, kMs);
  f.sign = FirstSwingSign(out);
  f.firstLevelDb =
      20.0 * std::log10(signal_measures::Rms(out, 0, 10 * kMs) / signal_measures::Rms(truth.samples, 0, 10 * kMs));
  std::vector<double> first, early, late;
  for (const Period& p : Periods(out, truth.cycles, truth.amplitude, 0, 10 * kMs)) first.push_back(std::fabs(p.cents));
  for (const Period& p : Periods(out, truth.cycles, truth.amplitude, 10 * kMs, kMeasuredEnd)) {
    (p.middle < 50.0 * kMs ? early : late).push_back(std::fabs(p.cents));
    if (p.middle < 50.0 * kMs) f.centsWorst = std::max(f.centsWorst, std::fabs(p.cents));
    f.worstLevelDb = std::max(f.worstLevelDb, std::fabs(p.decibels));
  }
  f.centsFirst = Median(first);
  f.centsEarly = Median(early);
  f.centsLate = Median(late);
  return f;
}

TEST(PitchAttackTest, OscillatorsKeepTheirOnsetPitchAndLevel) {
  std::printf("%-24s %14s %11s %12s %12s %21s %11s %11s\n", "case", "step truth/out", "sign tr/out", "0-10ms level",
              "0-10ms cents", "10-50ms cents med/max", ">50ms cents", "level >10ms");
  for (const OscillatorCase& c : kOscillatorCases) {
    SCOPED_TRACE(c.name);
    const Rendered source = RenderOscillator(c.hz, c.amp, Steady(0.0));
    const Rendered truth = RenderOscillator(c.hz, c.amp, c.cents);
    const std::vector<double> out = Shifted(source.samples, c.cents);
    const OscillatorFigures f = Measure(out, truth);
    const double truthStep = OnsetStep(truth.samples, kMs);
    const int truthSign = FirstSwingSign(truth.samples);
    std::printf("%-24s %6.3f/%-7.3f %5d/%-5d %+9.2f dB %12.1f %14.1f/%-6.1f %11.1f %8.2f dB\n", c.name, truthStep,
                f.step, truthSign, f.sign, f.firstLevelDb, f.centsFirst, f.centsEarly, f.centsWorst, f.centsLate,
                f.worstLevelDb);
    EXPECT_LE(f.step, 0.08) << "a step at the onset";
    EXPECT_EQ(f.sign, truthSign) << "the first swing turned over";
    EXPECT_LE(f.centsEarly, 20.0) << "pitch from 10 to 50 ms";
    EXPECT_LE(f.centsLate, 5.0) << "pitch after 50 ms";
    EXPECT_LE(f.worstLevelDb, 1.0) << "level after 10 ms";
  }
}

// Noise from a fixed seed, -1 ... 1.
std::vector<double> Noise(size_t n) {
  std::vector<double> out(n);
  unsigned state = 12345u;
  for (double& v : out) {
    state = state * 1664525u + 1013904223u;
    v = static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
  }
  return out;
}

TEST(PitchAttackTest, AClickStaysShortWithNothingBeforeIt) {
  // The swept kick's body with a 3 ms click of Hann-shaped noise, an octave
  // down: in the band above 1.5 kHz the click stays within 20 dB of its peak
  // for at most 4 ms, and the 10 ms before it stay 40 dB below that peak.
  struct Row {
    const char* name;
    size_t clickAt;
  } rows[] = {{"click at 0 ms, -12", 0}, {"click at 60 ms, -12", 60 * kMs}};
  std::printf("%-24s %22s %26s\n", "case", "click ms source/out", "pre-echo dB source/out");
  const std::vector<double> noise = Noise(3 * kMs);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<double> source = RenderOscillator(KickHz, KickAmp, Steady(0.0)).samples;
    for (size_t j = 0; j < noise.size(); ++j) {
      const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(j) + 0.5) / noise.size());
      source[row.clickAt + j] += 0.5 * hann * noise[j];
    }
    const std::vector<double> out = Shifted(source, Steady(-1200.0));
    const std::vector<double> sourceEnv = Envelope(HighBand(source)), outEnv = Envelope(HighBand(out));
    const size_t from = row.clickAt > 20 * kMs ? row.clickAt - 20 * kMs : 0, to = row.clickAt + 60 * kMs;
    const double sourceMs = SpanAboveTenth(sourceEnv, from, to) / kMs, outMs = SpanAboveTenth(outEnv, from, to) / kMs;
    double sourceBefore = -999.0, outBefore = -999.0;
    if (row.clickAt >= 10 * kMs) {
      const size_t a = row.clickAt - 10 * kMs, b = row.clickAt - kMs / 2, peakTo = row.clickAt + 10 * kMs;
      sourceBefore = LevelBeforeDb(sourceEnv, a, b, row.clickAt, peakTo);
      outBefore = LevelBeforeDb(outEnv, a, b, row.clickAt, peakTo);
    }
    std::printf("%-24s %10.2f/%-11.2f %12.1f/%-13.1f\n", row.name, sourceMs, outMs, sourceBefore, outBefore);
    EXPECT_LE(outMs, 4.0) << "the click is smeared";
    EXPECT_LE(outBefore, -40.0) << "pre-echo";
  }
}

TEST(PitchAttackTest, HighsThatStayKeepTheirPartials) {
  // A sawtooth's edges are highs from its first sample on, but no click:
  // shifted, its partials above 1.5 kHz stand at least 18 dB above what lies
  // between them (short frames would smear them into noise).
  struct Row {
    const char* name;
    double hz, cents;
  } rows[] = {{"110 Hz -5", 110.0, -500.0}, {"220 Hz +7", 220.0, 700.0}, {"110 Hz -12", 110.0, -1200.0}};
  constexpr int kSize = 8192;
  const VELMOR::RealFFT fft(kSize);
  VELMOR::RealBlock block(kSize);
  VELMOR::ComplexBlock bins(kSize / 2 + 1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<double> saw(kAttackTotal, 0.0);
    for (int k = 1; k * row.hz < 20000.0; ++k)
      for (size_t i = 0; i < saw.size(); ++i)
        saw[i] += 0.5 / k * std::sin(2.0 * std::numbers::pi * k * row.hz * static_cast<double>(i) / kAttackRate);
    const std::vector<double> out = Shifted(saw, Steady(row.cents));
    for (int j = 0; j < kSize; ++j)
      block[j] = out[200 * kMs + static_cast<size_t>(j)] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * j / kSize));
    fft.Forward(block, bins);
    const double shifted = row.hz * std::pow(2.0, row.cents / 1200.0), binHz = kAttackRate / kSize;
    double partials = 0.0, between = 0.0;
    for (int k = static_cast<int>(1500.0 / binHz); k <= kSize / 2; ++k) {
      const double harmonic = k * binHz / shifted;
      (std::fabs(harmonic - std::round(harmonic)) * shifted > 2.5 * binHz ? between : partials) += std::norm(bins[k]);
    }
    const double db = 10.0 * std::log10(between / partials);
    std::printf("saw %-10s between the partials above 1.5 kHz: %.1f dB\n", row.name, db);
    EXPECT_LT(db, -18.0);
  }
}

}  // namespace
