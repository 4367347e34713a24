// The oscillator's signal core over test waves that expose what it reads:
// the phase anchored at the phase-start point, the pitch table's frequency
// at every sample, the tail's fade, the harmonics mix and the morph lane,
// and silence where there is nothing to read a pitch from.
#include "devices/generators/OscillatorRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/devices/generators/SignalMeasures.h"

namespace {

using VELMOR::GeneratorLane;
using VELMOR::OscillatorRender;
using VELMOR::OscillatorSettings;
using VELMOR::OscillatorWave;

// Returns the phase it is read at, unreduced: the output is the phase.
struct PhaseWave : OscillatorWave {
  // Since the phase is in cycles and is not wrapped, the difference between neighbouring outputs
  // times the sample rate is the frequency at that sample.
  double Value(double phase, double, bool) override { return phase; }
};
// 1 everywhere: the output is the gain.
struct UnitWave : OscillatorWave {
  double Value(double, double, bool) override { return 1.0; }
};
// The table position it is read at.
struct PositionWave : OscillatorWave {
  double Value(double, double position, bool) override { return position; }
};
struct SineWave : OscillatorWave {
  // One cycle per unit of phase.
  double Value(double phase, double, bool) override { return std::sin(2.0 * std::numbers::pi * phase); }
};

constexpr int kOscN = 24000;  // 500 ms at 48 kHz
constexpr int kOscTail = 2001;

// The phase start and the inversion stay at their defaults. Tests that do not set the phase start
// rely on it being 1.0, which anchors the phase at the kick's last sample.
OscillatorSettings Settings() {
  OscillatorSettings s;
  s.signalLength = kOscN;
  s.tailLength = kOscTail;
  s.sampleRate = 48000.0;
  s.harmonics = VELMOR::HarmonicList::DefaultHarmonics();
  return s;
}

// The default pitch curve's ends, G8 falling to G1, as a straight line.
std::vector<double> Sweep(int n) {
  std::vector<double> table(static_cast<size_t>(n));
  // A table value v stands for note 132 * v - 0.5: 115.5 / 132 = 0.875 gives note 115 and 31.5 /
  // 132 gives note 31. Dividing by n - 1 puts the second note exactly on the last sample, so n
  // must be at least 2.
  for (int i = 0; i < n; ++i) table[static_cast<size_t>(i)] = 115.5 / 132.0 + (31.5 / 132.0 - 115.5 / 132.0) * i / (n - 1);
  return table;
}

// Equal temperament with note 69 at 440 Hz: note 31 is about 49 Hz and note 115 about 6272 Hz.
double NoteFrequency(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

struct Out {
  std::vector<double> left, right;
  bool finished = false;
};

// The defaults read the wave at position 0 with the harmonics fully mixed in. A fixed mix is given
// in percent, while a mix table runs from 0 to 1.
Out Render(const OscillatorSettings& settings, const std::vector<double>& pitch, OscillatorWave& wave,
           GeneratorLane morph = GeneratorLane::Fixed(0.0), GeneratorLane mix = GeneratorLane::Fixed(100.0),
           const VELMOR::RenderStop& stop = {}) {
  Out out;
  const size_t total = static_cast<size_t>(std::max(settings.signalLength, 0) + settings.tailLength);
  out.left.assign(total, 7.0);  // anything but silence
  out.right.assign(total, 7.0);
  // The render keeps a reference to the settings, so they have to outlive it; here both are gone
  // only after Render has returned.
  OscillatorRender render(settings, pitch, wave, morph, mix);
  out.finished = render.Render(out.left, out.right, stop);
  return out;
}

TEST(OscillatorRenderTest, ThePhaseIsAnchoredAtThePhaseStartPoint) {
  struct Row {
    double phaseStart;
    // The sample at which the phase is zero. Phase starts outside 0 to 1 are clamped to the nearer
    // end, and a NaN counts as 0.
    size_t anchor;
  } rows[] = {{1.0, kOscN - 1}, {0.0, 0}, {0.5, kOscN / 2}, {-3.0, 0}, {7.0, kOscN - 1}, {std::nan(""), 0}};
  PhaseWave wave;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.phaseStart);
    OscillatorSettings s = Settings();
    s.phaseStart = row.phaseStart;
    const Out out = Render(s, Sweep(kOscN), wave);
    ASSERT_TRUE(out.finished);
    EXPECT_EQ(out.left[row.anchor], 0.0);
    if (row.anchor > 0) {
      EXPECT_LT(out.left[row.anchor - 1], 0.0) << "backward before the anchor";
    }
    // For an anchor on the last kick sample, this neighbour is the first sample of the tail, so
    // the phase must keep running there.
    EXPECT_GT(out.left[row.anchor + 1], 0.0) << "forward after it";
    EXPECT_EQ(out.left, out.right);
  }
}

TEST(OscillatorRenderTest, TheSweepFollowsThePitchTableSampleBySample) {
  PhaseWave wave;
  const std::vector<double> pitch = Sweep(kOscN);
  const Out out = Render(Settings(), pitch, wave);
  // Backward from the anchor each step is the increment of the later sample.
  for (int i : {0, 100, 6000, 12000, 18000, kOscN - 2}) {
    SCOPED_TRACE(i);
    const double v = pitch[static_cast<size_t>(i + 1)];
    // The table is turned back into a note. The 0.5 removed here is the one Sweep adds to both of
    // its ends.
    const double expected = NoteFrequency(0.0 + 132.0 * v - 0.5);
    const double measured = (out.left[static_cast<size_t>(i + 1)] - out.left[static_cast<size_t>(i)]) * 48000.0;
    EXPECT_NEAR(measured, expected, expected * 1e-9);
  }
  // The ends are the keys' own notes: G8 at the start, G1 at the end.
  EXPECT_NEAR((out.left[1] - out.left[0]) * 48000.0, NoteFrequency(115.0), 2.0);
  // The last step uses the table's last value, so it meets G1 almost exactly. The first step uses
  // pitch[1], already 0.0035 of a semitone below G8, or about 1.3 Hz, hence the 2 Hz allowed
  // above.
  EXPECT_NEAR((out.left[kOscN - 1] - out.left[kOscN - 2]) * 48000.0, NoteFrequency(31.0), 1e-6);
}

TEST(OscillatorRenderTest, ASineSweepsFromG8ToG1) {
  SineWave wave;
  const Out out = Render(Settings(), Sweep(kOscN), wave);
  // Measured by zero crossings over short windows: the instantaneous frequency.
  struct Row {
    size_t from, to;
  } rows[] = {{200, 600}, {8000, 9000}, {20000, 21000}};
  const std::vector<double> pitch = Sweep(kOscN);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.from);
    const double period = signal_measures::MeanPeriod(out.left, row.from, row.to);
    // The mean period is compared with the pitch at the window's middle. A window of 1000 samples
    // covers about 3.5 semitones of the sweep, so the two agree only roughly and 3 percent is
    // allowed.
    const double v = pitch[(row.from + row.to) / 2];
    const double expected = NoteFrequency(132.0 * v - 0.5);
    EXPECT_NEAR(48000.0 / period, expected, expected * 0.03);
  }
}

TEST(OscillatorRenderTest, TheTailFadesToExactSilence) {
  UnitWave wave;
  const Out out = Render(Settings(), Sweep(kOscN), wave);
  // The unit wave makes the output the gain itself: exactly 1 through the kick and the first 1000
  // tail samples.
  for (size_t j = 0; j < kOscN + 1000; ++j) ASSERT_EQ(out.left[j], 1.0) << j;
  EXPECT_LT(out.left[kOscN + 1000], 1.0);
  EXPECT_NEAR(out.left[kOscN + 1500], 0.5, 0.01);
  // The fade may stay level between two samples but must never rise. It reaches zero on the last
  // sample but one.
  for (size_t j = kOscN + 1001; j < kOscN + kOscTail; ++j) ASSERT_LE(out.left[j], out.left[j - 1]) << j;
  EXPECT_EQ(out.left[kOscN + kOscTail - 2], 0.0);
  EXPECT_EQ(out.left[kOscN + kOscTail - 1], 0.0);
}

TEST(OscillatorRenderTest, InvertedNegatesEverySample) {
  SineWave wave;
  OscillatorSettings s = Settings();
  // An anchor inside the kick makes the render run both ways from it, so the sign is checked
  // before and after the anchor.
  s.phaseStart = 0.3;
  const Out plain = Render(s, Sweep(kOscN), wave);
  s.inverted = true;
  const Out inverted = Render(s, Sweep(kOscN), wave);
  for (size_t j = 0; j < plain.left.size(); ++j) ASSERT_EQ(inverted.left[j], -plain.left[j]) << j;
}

TEST(OscillatorRenderTest, TheFundamentalAloneSoundsLikeNoHarmonicsMix) {
  SineWave wave;
  std::vector<double> mixCurve(kOscN);
  // The curve runs from -0.25 to just under 1.25. In the default list only the fundamental sounds,
  // so the wave alone and the harmonics' sum are equal, and no mix of the two may change the
  // output.
  for (int i = 0; i < kOscN; ++i) mixCurve[static_cast<size_t>(i)] = 1.5 * i / kOscN - 0.25;  // outside 0..1 at both ends
  const Out none = Render(Settings(), Sweep(kOscN), wave, GeneratorLane::Fixed(0.0), GeneratorLane::Fixed(0.0));
  const Out full = Render(Settings(), Sweep(kOscN), wave, GeneratorLane::Fixed(0.0), GeneratorLane::Fixed(100.0));
  const Out curve = Render(Settings(), Sweep(kOscN), wave, GeneratorLane::Fixed(0.0), GeneratorLane::Table(mixCurve));
  EXPECT_EQ(none.left, full.left);
  // The fixed ends must match exactly, but blending two equal values in between can round, hence
  // the tiny tolerance.
  for (size_t j = 0; j < none.left.size(); ++j) ASSERT_NEAR(curve.left[j], none.left[j], 1e-15) << j;
}

TEST(OscillatorRenderTest, HarmonicsReadTheWaveAtTheirCents) {
  struct Row {
    const char* name;
    std::vector<VELMOR::Harmonic> harmonics;
    double mix;
    // An entry reads the wave at the phase times 2^(cents / 1200), and this wave returns its
    // phase, so a whole list becomes one factor. For the second row it is 0.5 * 1 + 0.25 * 4 =
    // 1.5. At half mix the smoothstep is 0.5, half way between 1 and 2.
    double gain;  // output / phase
  } rows[] = {
      {"an octave reads twice the phase", {{1.0, 1200.0}}, 100.0, 2.0},
      {"amplitudes weigh", {{0.5, 0.0}, {0.25, 2400.0}}, 100.0, 0.5 + 0.25 * 4.0},
      {"silent entries cost nothing and add nothing", {{0.0, 1200.0}, {1.0, 0.0}}, 100.0, 1.0},
      {"half mix is half way on the smoothstep", {{1.0, 1200.0}}, 50.0, 1.5},
      {"no mix reads the wave alone", {{1.0, 1200.0}}, 0.0, 1.0},
  };
  PhaseWave wave;
  OscillatorSettings plain = Settings();
  // With the anchor at the first sample the phases grow from zero and stay positive, as the
  // tolerance below needs, being a fraction of the phase itself.
  plain.phaseStart = 0.0;
  const Out phase = Render(plain, Sweep(kOscN), wave, GeneratorLane::Fixed(0.0), GeneratorLane::Fixed(0.0));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OscillatorSettings s = plain;
    s.harmonics = row.harmonics;
    const Out out = Render(s, Sweep(kOscN), wave, GeneratorLane::Fixed(0.0), GeneratorLane::Fixed(row.mix));
    // Sample 0 is left out: its phase is 0 and says nothing about the factor.
    for (size_t j : {1u, 50u, 5000u, 20000u}) {
      EXPECT_NEAR(out.left[j], row.gain * phase.left[j], 1e-9 * phase.left[j]) << j;
    }
  }
}

TEST(OscillatorRenderTest, TheMorphCurveIsReadUpsideDown) {
  PositionWave wave;
  // A table value v reads the wave at position 1 - v, so a curve at 1 matches the fixed value 0,
  // and the rising ramp starts at position 1 and ends at 0.
  std::vector<double> top(kOscN, 1.0);
  std::vector<double> ramp(kOscN);
  for (int i = 0; i < kOscN; ++i) ramp[static_cast<size_t>(i)] = static_cast<double>(i) / (kOscN - 1);
  const Out constant = Render(Settings(), Sweep(kOscN), wave, GeneratorLane::Fixed(0.0), GeneratorLane::Fixed(0.0));
  const Out curveTop = Render(Settings(), Sweep(kOscN), wave, GeneratorLane::Table(top), GeneratorLane::Fixed(0.0));
  const Out curveRamp = Render(Settings(), Sweep(kOscN), wave, GeneratorLane::Table(ramp), GeneratorLane::Fixed(0.0));
  EXPECT_EQ(constant.left, curveTop.left);
  EXPECT_EQ(constant.left[0], 0.0);
  EXPECT_DOUBLE_EQ(curveRamp.left[0], 1.0);
  EXPECT_DOUBLE_EQ(curveRamp.left[kOscN / 2], 1.0 - ramp[kOscN / 2]);
  // Tail sample 10 lies well before the fade, so this zero is the position held from the ramp's
  // end and not a faded output.
  EXPECT_DOUBLE_EQ(curveRamp.left[kOscN + 10], 0.0) << "the tail holds the curve's end";
}

TEST(OscillatorRenderTest, NothingToReadAPitchFromRendersSilence) {
  struct Row {
    const char* name;
    int n;
    size_t pitchValues;
  } rows[] = {{"no signal", 0, 0}, {"no signal with a table", 0, 10}, {"no table", 100, 0}};
  SineWave wave;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OscillatorSettings s = Settings();
    s.signalLength = row.n;
    const Out out = Render(s, std::vector<double>(row.pitchValues, 0.5), wave);
    EXPECT_TRUE(out.finished);
    // Render fills the buffers with 7.0 beforehand, so the zeros must have been written, over the
    // whole tail as well. Silence counts as a finished render, not as a stopped one.
    EXPECT_EQ(out.left, std::vector<double>(out.left.size(), 0.0));
    EXPECT_EQ(out.right, std::vector<double>(out.right.size(), 0.0));
  }
}

TEST(OscillatorRenderTest, TheRenderRateSetsThePitch) {
  PhaseWave wave;
  // 132 * (69.5 / 132) - 0.5 = 69, the note at 440 Hz.
  std::vector<double> flat(kOscN, 69.5 / 132.0);  // A4
  OscillatorSettings s = Settings();
  s.phaseStart = 0.0;
  for (double rate : {44100.0, 48000.0, 96000.0}) {
    SCOPED_TRACE(rate);
    s.sampleRate = rate;
    const Out out = Render(s, flat, wave);
    // Each step is the frequency over the rate in cycles: 440 / 48000 is about 0.00917.
    EXPECT_NEAR(out.left[101] - out.left[100], 440.0 / rate, 1e-12);
  }
  // A rate of 0 must give a step of 0 rather than a division by zero, so sample 500 still has the
  // anchor's phase.
  s.sampleRate = 0.0;
  const Out still = Render(s, flat, wave);
  EXPECT_EQ(still.left[500], 0.0) << "no rate: the phase stays";
}

// Phases found once and rendered from give the render's own samples, bit
// for bit, for any phase start, channel length and a pitch held flat; a
// render with nothing to read a pitch from has no phases.
TEST(OscillatorRenderTest, KeptPhasesRenderTheSameSamples) {
  SineWave wave;
  struct Row {
    const char* name;
    double phaseStart;
    // The short row ends at sample 1000, long before its anchor in the middle of the kick. Its
    // phases must still be counted back from that anchor, although it lies outside the channel.
    size_t channels;
  } rows[] = {{"anchored at the end", 1.0, kOscN + kOscTail},
              {"in the middle", 0.37, kOscN + kOscTail},
              {"at the start", 0.0, kOscN + kOscTail},
              {"short channels", 0.5, 1000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OscillatorSettings s = Settings();
    s.phaseStart = row.phaseStart;
    std::vector<double> pitch = Sweep(kOscN);
    std::fill(pitch.begin() + kOscN / 2, pitch.begin() + kOscN / 2 + 500, 0.5);  // a flat stretch
    std::vector<double> left(row.channels, 7.0), right(row.channels, 7.0);
    OscillatorRender plain(s, pitch, wave, GeneratorLane::Fixed(0.0), GeneratorLane::Fixed(100.0));
    ASSERT_TRUE(plain.Render(left, right, {}));
    std::vector<double> phases;
    plain.PhasesInto(static_cast<long long>(row.channels), phases);
    ASSERT_EQ(phases.size(), row.channels);
    std::vector<double> keptLeft(row.channels, 7.0), keptRight(row.channels, 7.0);
    // The pitch table is empty, which alone would render silence, so matching samples can only
    // come from the kept phases.
    OscillatorRender kept(s, {}, wave, GeneratorLane::Fixed(0.0), GeneratorLane::Fixed(100.0));
    ASSERT_TRUE(kept.Render(keptLeft, keptRight, {}, phases));
    EXPECT_EQ(keptLeft, left);
    EXPECT_EQ(keptRight, right);
  }
  // A value put in beforehand shows that PhasesInto empties the vector and does not just leave it
  // alone.
  std::vector<double> phases{1.0};
  const OscillatorSettings defaults = Settings();  // the render keeps a reference
  OscillatorRender none(defaults, {}, wave, GeneratorLane::Fixed(0.0), GeneratorLane::Fixed(100.0));
  none.PhasesInto(kOscN, phases);
  EXPECT_TRUE(phases.empty());
}

// Walked steps keep the phases within a hair of the exact ones (a smooth
// wave cannot tell them apart), a flat pitch included.
TEST(OscillatorRenderTest, WalkedStepsStayWithinAHairOfTheExactPhases) {
  UnitWave wave;
  OscillatorSettings s = Settings();
  s.phaseStart = 0.4;
  std::vector<double> pitch = Sweep(kOscN);
  // From sample 100 to 2999 the pitch stands still, so the phase step is constant there, with a
  // jump in pitch at either end.
  std::fill(pitch.begin() + 100, pitch.begin() + 3000, 0.3);
  OscillatorRender render(s, pitch, wave, GeneratorLane::Fixed(0.0), GeneratorLane::Fixed(100.0));
  std::vector<double> exact, walked;
  render.PhasesInto(kOscN + kOscTail, exact, true);
  // The last argument chooses the method: true gives the exact phases, false the walked ones.
  render.PhasesInto(kOscN + kOscTail, walked, false);
  ASSERT_EQ(walked.size(), exact.size());
  double worst = 0.0;
  for (size_t i = 0; i < exact.size(); ++i) worst = std::max(worst, std::fabs(walked[i] - exact[i]));
  EXPECT_LT(worst, 1e-10) << "cycles";
  // This guards the test itself: over more than 100 cycles the walked steps had room to drift, so
  // a small difference means something.
  EXPECT_GT(std::fabs(exact.front()), 100.0) << "the phases ran far from the start";
}

TEST(OscillatorRenderTest, AStopEndsTheRenderWithinOneSample) {
  SineWave wave;
  int asked = 0;
  const Out out = Render(Settings(), Sweep(kOscN), wave, GeneratorLane::Fixed(0.0), GeneratorLane::Fixed(100.0),
                         [&asked] { return ++asked == 10; });
  // A stopped render reports false, and the stop is not asked again once it has said yes.
  EXPECT_FALSE(out.finished);
  EXPECT_EQ(asked, 10);
  // Phase start 1.0: the forward pass began at n - 1 and wrote ten samples.
  EXPECT_EQ(out.left[kOscN - 2], 7.0);
  // Here the stop is asked after each sample, with no call before the first. Ten samples from
  // 23999 on end at 24008, and 24009 keeps its 7.0. Sample 23998 does too, because the backward
  // pass had not begun.
  EXPECT_NE(out.left[kOscN + 8], 7.0);
  EXPECT_EQ(out.left[kOscN + 9], 7.0);
}

}  // namespace
