// Tests of the note envelope's audio part: stage times at 44.1 kHz from the
// knob defaults, the sustain level, the release, the off state and rates that
// are not positive.
// Thread: audio (played by the test's main thread).
#include "core/NoteEnvelopeDsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kRate = 44100.0;

// The knobs' defaults: Attack 10, Decay 50, Sustain 80, Release 20.
void Defaults(VELMOR::NoteEnvelopeDsp& env) { env.SetADSR(0.10, 0.50, 0.80, 0.20); }

std::vector<double> Play(VELMOR::NoteEnvelopeDsp& env, double ms) {
  std::vector<double> out;
  const int n = static_cast<int>(std::lround(ms / 1000.0 * kRate));
  for (int i = 0; i < n; ++i) out.push_back(env.GetValue(kRate));
  return out;
}

size_t Sample(double ms) { return static_cast<size_t>(std::lround(ms / 1000.0 * kRate)); }

TEST(NoteEnvelopeDsp, StageTimesFollowTheKnobs) {
  EXPECT_NEAR(VELMOR::NoteEnvelopeDsp::StageMs(0.10), 8.75, 0.005);
  EXPECT_NEAR(VELMOR::NoteEnvelopeDsp::StageMs(0.50), 632.88, 0.005);
  EXPECT_NEAR(VELMOR::NoteEnvelopeDsp::StageMs(0.20), 55.31, 0.005);
  EXPECT_EQ(VELMOR::NoteEnvelopeDsp::StageMs(1.0), 4000.0);
}

TEST(NoteEnvelopeDsp, AttackPeaksThenDecaysToTheSustainLevel) {
  VELMOR::NoteEnvelopeDsp env;
  Defaults(env);
  env.SetOn(true);
  env.Trigger();
  const std::vector<double> v = Play(env, 1000.0);
  const size_t peak = static_cast<size_t>(std::max_element(v.begin(), v.end()) - v.begin());
  EXPECT_NEAR(static_cast<double>(peak) / kRate * 1000.0, 8.75, 0.1);
  EXPECT_NEAR(v[peak], 1.0, 1e-3);
  EXPECT_NEAR(v[Sample(4.375)], 0.5, 0.01) << "straight attack";
  EXPECT_NEAR(v[Sample(641.63)], 0.8, 1e-3);
  EXPECT_GT(v[Sample(300.0)], 0.8);
  for (size_t i = Sample(645.0); i < v.size(); ++i) ASSERT_NEAR(v[i], 0.8, 1e-6) << i;
}

TEST(NoteEnvelopeDsp, ReleaseFallsToZeroInTheReleaseTime) {
  VELMOR::NoteEnvelopeDsp env;
  Defaults(env);
  env.SetOn(true);
  env.Trigger();
  Play(env, 800.0);
  env.NoteOff();
  const std::vector<double> v = Play(env, 100.0);
  EXPECT_NEAR(v[0], 0.8, 1e-3);
  EXPECT_GT(v[Sample(50.0)], 0.0);
  for (size_t i = 1; i < Sample(55.0); ++i) ASSERT_LE(v[i], v[i - 1] + 1e-12) << i;
  // At 55.31 ms the release reaches 0; the output's falling edge follows it
  // with its 0.5 ms smoothing.
  EXPECT_LT(v[Sample(55.31) + 1], 0.01);
  EXPECT_LT(v[Sample(58.0)], 1e-3);
  EXPECT_LT(v[Sample(62.0)], 1e-6);
}

TEST(NoteEnvelopeDsp, OffPassesTheSignalAndBadRatesAreSilent) {
  VELMOR::NoteEnvelopeDsp env;
  Defaults(env);
  env.Trigger();
  EXPECT_EQ(env.GetValue(kRate), 1.0);
  env.SetOn(true);
  EXPECT_EQ(env.GetValue(kRate), 1.0) << "the switch takes effect at the next note";
  env.Trigger();
  EXPECT_LT(env.GetValue(kRate), 0.01);
  EXPECT_EQ(env.GetValue(0.0), 0.0);
  EXPECT_EQ(env.GetValue(-1.0), 0.0);
  EXPECT_EQ(env.GetValue(std::nan("")), 0.0);
}

TEST(NoteEnvelopeDsp, NanStagesKeepTheShape) {
  VELMOR::NoteEnvelopeDsp env;
  Defaults(env);
  env.SetADSR(std::nan(""), std::nan(""), std::nan(""), std::nan(""));
  env.SetOn(true);
  env.Trigger();
  for (double v : Play(env, 700.0)) ASSERT_TRUE(std::isfinite(v) && v >= 0.0 && v <= 1.0);
}

TEST(NoteEnvelopeDsp, SteadyRunsGiveTheValuesEveryCallGives) {
  // Two envelopes through one note: one value by value, the other taking
  // every steady run at once. Both must give the same values, through the
  // sustain held, the release and the ease to silence after it.
  VELMOR::NoteEnvelopeDsp each, runs;
  for (VELMOR::NoteEnvelopeDsp* e : {&each, &runs}) {
    e->SetADSR(0.1, 0.15, 0.4, 0.2);
    e->SetOn(true);
    e->Trigger();
  }
  std::vector<double> a, b;
  int64_t steadyHeld = 0, steadyReleased = 0;
  const auto play = [&](int samples, bool held) {
    for (int done = 0; done < samples;) {
      a.push_back(each.GetValue(kRate));
      const int64_t run = std::min<int64_t>(runs.SteadyRun(kRate), 97);
      if (run <= 0) {
        b.push_back(runs.GetValue(kRate));
        ++done;
        continue;
      }
      const int n = static_cast<int>(std::min<int64_t>(run, samples - done));
      std::vector<double> levels(static_cast<size_t>(n));
      runs.SteadyValues(n, kRate, levels.data());
      b.insert(b.end(), levels.begin(), levels.end());
      for (int i = 1; i < n; ++i) a.push_back(each.GetValue(kRate));
      (held ? steadyHeld : steadyReleased) += n;
      done += n;
    }
  };
  play(30000, true);
  each.NoteOff();
  runs.NoteOff();
  play(30000, false);
  EXPECT_EQ(a, b);
  EXPECT_GT(steadyHeld, 10000) << "the sustain ran steady";
  EXPECT_GT(steadyReleased, 10000) << "the silence after the release ran steady";
  EXPECT_GT(b[30000 + 2500], 0.0) << "the release eases down over its steady run";
}

}  // namespace
