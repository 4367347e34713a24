// The room's reverb network (Hadamard and Householder mixes, loop gain,
// delays drawn from the fixed seed, determinism, decay, fade) and the room
// render around it (pre-roll, pre-delay both ways, the reverb-time lane's
// mapping, stop).
#include "devices/effects/RoomRender.h"
#include "devices/effects/RoomReverbNetwork.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numeric>

#include "tests/devices/effects/EffectSignals.h"

namespace {

using VELMOR::RoomRenderSettings;
using VELMOR::RoomReverbNetwork;
using namespace effect_signals;

// An orthonormal mix moves energy between channels without adding any, so inside the feedback loop
// only the loop gain decides the decay. The pair 3, 1 becomes sum and difference, 4 and 2, each
// divided by the square root of 2.
TEST(RoomReverbTest, HadamardIsOrthonormalInSylvesterOrder) {
  std::array<double, 2> two = {3.0, 1.0};
  VELMOR::Hadamard(two.data(), 2);
  EXPECT_NEAR(two[0], 4.0 / std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(two[1], 2.0 / std::sqrt(2.0), 1e-15);
  // Row r of H16 (Sylvester) has sign (-1)^popcount(r & c) at column c.
  for (int c = 0; c < 16; ++c) {
    // A unit vector at c makes the transform return column c of its matrix, so every one of the
    // 256 entries is checked. Each is 1/4 in size, the inverse square root of 16.
    std::array<double, 16> e{};
    e[static_cast<size_t>(c)] = 1.0;
    VELMOR::Hadamard(e.data(), 16);
    for (int r = 0; r < 16; ++r)
      EXPECT_DOUBLE_EQ(e[static_cast<size_t>(r)], (__builtin_popcount(r & c) % 2 ? -0.25 : 0.25)) << r << "," << c;
    // The matrix is symmetric as well as orthonormal, so it is its own inverse and a second pass
    // must give back the unit vector.
    VELMOR::Hadamard(e.data(), 16);
    for (int r = 0; r < 16; ++r) EXPECT_NEAR(e[static_cast<size_t>(r)], r == c ? 1.0 : 0.0, 1e-15);
  }
}

TEST(RoomReverbTest, HouseholderReflectsAndKeepsEnergy) {
  std::array<double, 16> x{};
  // The values run from -4.5 to 10.5 and add up to 48, so the reflection lowers each by 0.125 x 48
  // = 6. The sum must not be zero here: a vector with zero sum passes through unchanged and would
  // prove nothing.
  for (size_t c = 0; c < 16; ++c) x[c] = static_cast<double>(c) - 4.5;
  const std::array<double, 16> before = x;
  const double sum = std::accumulate(x.begin(), x.end(), 0.0);
  VELMOR::Householder(x.data(), 16);
  double energyBefore = 0.0, energyAfter = 0.0;
  for (size_t c = 0; c < 16; ++c) {
    EXPECT_NEAR(x[c], before[c] - 0.125 * sum, 1e-12);
    energyBefore += before[c] * before[c];
    energyAfter += x[c] * x[c];
  }
  EXPECT_NEAR(energyAfter, energyBefore, 1e-9);
  VELMOR::Householder(x.data(), 16);
  for (size_t c = 0; c < 16; ++c) EXPECT_NEAR(x[c], before[c], 1e-12);
}

// The first row traced: a 20 ms room is taken as a 30 ms loop, which is 0.3 of the 0.1 s reverb
// time. That asks for 0.3 x 60 = 18 dB of loss per pass, a gain of 10^(-18/20) = 10^-0.9. A time
// of zero wins over a size of zero.
TEST(RoomReverbTest, LoopGain) {
  struct Row { const char* name; double size, time, gain; } rows[] = {
      {"60 dB over the reverb time", 20, 0.1, std::pow(10.0, -0.9)},
      {"no time: no repeats", 20, 0, 0},
      {"no room: no decay", 0, 1.5, 1},
      {"neither: no repeats, not 0/0", 0, 0, 0},
  };
  for (const Row& row : rows) EXPECT_NEAR(RoomReverbNetwork::LoopGain(row.size, row.time), row.gain, 1e-12) << row.name;
}

TEST(RoomReverbTest, DelaysFollowTheRoomSize) {
  RoomReverbNetwork network;
  network.Configure(16, 4, 20.0, 0.5, 0.0, 1.0, 48000.0, 10000);
  // The 20 ms room is 960 samples at 48 kHz. The 16 lines are spread evenly from one room size to
  // 2.5 times it, so the last is 960 + 96 x 15 = 2400 samples.
  for (int c = 0; c < 16; ++c) EXPECT_EQ(network.Feedback().delays[static_cast<size_t>(c)], 960 + 96 * c);
  // The first diffusion step spans half the room size and each later one half of the step before
  // it. In samples the limits are 480, 240, 120 and 60; the 0.5 below allows for rounding.
  const double ranges[] = {10, 5, 2.5, 1.25};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_DOUBLE_EQ(network.Steps()[k].delayRangeMs, ranges[k]);
    for (int32_t d : network.Steps()[k].delays) EXPECT_LE(d, static_cast<int32_t>(ranges[k] * 48 + 0.5));
  }
  EXPECT_EQ(network.FadeLength(), 100u);
}

TEST(RoomReverbTest, UniformValuesComeFromTheFixedSeed) {
  std::mt19937 a(888), b(888);
  // One uniform value uses two draws, and their order matters: the second gives the upper 32 bits
  // and the first its top 21 bits below them. That fills the 53 bits of a double, so the largest
  // result is (2^53 - 1) / 2^53, still under 1.
  const uint32_t first = b(), second = b();
  EXPECT_DOUBLE_EQ(RoomReverbNetwork::Uniform(a), (second * 2097152.0 + (first >> 11)) / 9007199254740992.0);
  for (int i = 0; i < 1000; ++i) {
    const double u = RoomReverbNetwork::Uniform(a);
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

// Runs one impulse (channel 0) through a network and returns channel 0..15's outputs summed.
std::vector<double> ImpulseThrough(double size, double time, size_t length, double rate = 48000.0) {
  RoomReverbNetwork network;
  network.Configure(16, 4, size, time, 0.0, 1.0, rate, length);
  std::vector<std::vector<double>> in(16, std::vector<double>(2048, 0.0)), out(16, std::vector<double>(2048, 0.0));
  std::vector<const double*> ip(16);
  std::vector<double*> op(16);
  for (size_t c = 0; c < 16; ++c) ip[c] = in[c].data(), op[c] = out[c].data();
  in[0][0] = 1.0;
  std::vector<double> sum;
  for (size_t start = 0; start < length; start += 2048) {
    const int count = static_cast<int>(std::min<size_t>(2048, length - start));
    network.Process(ip.data(), op.data(), count);
    // The input buffers are reused for every block, so the impulse has to be cleared after the
    // first call or it would come back every 2048 samples.
    in[0][0] = 0.0;
    for (int i = 0; i < count; ++i) {
      double s = 0.0;
      // Magnitudes are added so that channels of opposite sign cannot cancel. A sum of exactly 0
      // therefore means that all 16 channels are silent at that sample.
      for (size_t c = 0; c < 16; ++c) s += std::fabs(out[c][static_cast<size_t>(i)]);
      sum.push_back(s);
    }
  }
  return sum;
}

TEST(RoomReverbTest, SameSettingsGiveIdenticalOutput) {
  EXPECT_EQ(ImpulseThrough(20, 0.3, 6000), ImpulseThrough(20, 0.3, 6000));
}

// Every channel's outputs of a stereo kick fed in calls of `call` samples.
std::vector<double> RunInCalls(double size, double time, size_t length, size_t call) {
  const std::vector<double> kick = Kick(length, 48000.0);
  RoomReverbNetwork network;
  network.Configure(16, 4, size, time, 0.0, 1.0, 48000.0, length);
  std::vector<std::vector<double>> out(16, std::vector<double>(2048));
  std::vector<const double*> ip(16);
  std::vector<double*> op(16);
  for (size_t c = 0; c < 16; ++c) op[c] = out[c].data();
  std::vector<double> all;
  for (size_t start = 0; start < length; start += call) {
    const size_t count = std::min(call, length - start);
    // The inputs step through the kick while the outputs start again at the front of their
    // 2048-sample buffers, so `call` must not exceed 2048. Samples are collected channel by
    // channel within each time step, which keeps the order the same for every call size.
    for (size_t c = 0; c < 16; ++c) ip[c] = kick.data() + start;
    network.Process(ip.data(), op.data(), static_cast<int>(count));
    for (size_t i = 0; i < count; ++i)
      for (size_t c = 0; c < 16; ++c) all.push_back(out[c][i]);
  }
  return all;
}

TEST(RoomReverbTest, CallSizesNeverChangeASample) {
  // The network works through chunks of samples; a call of one sample at a
  // time is the plain sample-by-sample run that every chunking must equal.
  struct Row {
    const char* name;
    double size;
  } rows[] = {{"a room", 20.0}, {"a tiny room (lines shorter than a chunk)", 0.5}, {"no room", 0.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<double> single = RunInCalls(row.size, 0.4, 9000, 1);
    // None of these sizes divides 9000, so each run also ends on a shorter call; with 333 the last
    // one holds 9 samples. Equality is exact, so a change in the order of floating-point additions
    // between chunkings would fail here.
    for (size_t call : {7u, 64u, 333u, 2048u}) EXPECT_EQ(RunInCalls(row.size, 0.4, 9000, call), single) << call;
  }
}

TEST(RoomReverbTest, NoReverbTimeGivesOnePassAndNoRepeats) {
  const std::vector<double> y = ImpulseThrough(20, 0.0, 12000);
  // Diffusion reaches at most 10 + 5 + 2.5 + 1.25 ms, the longest line 2400 samples.
  EXPECT_GT(EnergyOf(y, 0, 3300), 0.0);
  // The silence is exact because the feedback is multiplied by a loop gain of 0. It cannot come
  // from the end fade, which covers only the last 120 of the 12000 samples.
  EXPECT_EQ(EnergyOf(y, 3300, y.size()), 0.0);
}

TEST(RoomReverbTest, NoRoomPassesFourDiffusionSamplesAndFourLineSamples) {
  // Even with no room size each of the four diffusion steps still delays by one sample and each
  // line by four, so the first sound arrives at sample 4 + 4 = 8.
  const std::vector<double> y = ImpulseThrough(0, 1.0, 40);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(y[i], 0.0) << i;
  EXPECT_GT(y[8], 0.0);
  EXPECT_GT(y[12], 0.0) << "loop gain 1: it repeats every 4 samples";
}

TEST(RoomReverbTest, ReverbDecaysSteadilyOverItsTime) {
  const double rate = 48000.0;
  const std::vector<double> y = ImpulseThrough(20, 0.5, 60000, rate);
  const auto level = [&](double fromSeconds) {
    const size_t from = static_cast<size_t>(fromSeconds * rate);
    // The tiny offset keeps the logarithm finite if a window is silent. Each window is 4800
    // samples, or 100 ms.
    return 10.0 * std::log10(EnergyOf(y, from, from + 4800) + 1e-300);
  };
  // The limit of 0.55 lies between two steps, so rounding in the repeated addition of 0.1 cannot
  // add or drop a round. Even the longest lines should lose about 7.2 dB per 100 ms, well above
  // the 3 dB asked for.
  for (double t = 0.1; t < 0.55; t += 0.1) EXPECT_GT(level(t), level(t + 0.1) + 3.0) << t;
  // The gain is set for loops of 1.5 x the room size; the lines run from 1 to
  // 2.5 times it, so over the reverb time the level falls by between
  // 60 x 1.5 / 2.5 and 60 dB (the longest lines ring longest).
  const double drop = level(0.1) - level(0.6);
  EXPECT_GT(drop, 36.0);
  EXPECT_LT(drop, 60.0);
}

TEST(RoomReverbTest, TheLastHundredthFadesToSilence) {
  RoomReverbNetwork network;
  network.Configure(16, 4, 10.0, 0.2, 1.0, 0.0, 48000.0, 1000);  // dry only: the fade shows plainly
  std::vector<double> ones(2048, 1.0);
  std::vector<std::vector<double>> out(16, std::vector<double>(2048));
  std::vector<const double*> ip(16, ones.data());
  std::vector<double*> op(16);
  for (size_t c = 0; c < 16; ++c) op[c] = out[c].data();
  // The call runs 100 samples past the configured length of 1000. The fade covers the last 10
  // samples with a gain of (1000 - i) / 10: still 1 at 990, 0.5 at 995, 0.1 at 999, and 0 from
  // 1000 on.
  network.Process(ip.data(), op.data(), 1100);
  EXPECT_EQ(out[3][989], 1.0);
  EXPECT_EQ(out[3][990], 1.0);
  EXPECT_NEAR(out[3][995], 0.5, 1e-12);
  EXPECT_NEAR(out[3][999], 0.1, 1e-12);
  EXPECT_EQ(out[3][1000], 0.0);
  EXPECT_EQ(out[3][1099], 0.0);
}

TEST(RoomReverbTest, ReverbTimeLaneMapsByDecades) {
  // Each halving of the position divides the time by ten, starting from 10000 ms at 1. Position
  // 0.2 lies 2.32 halvings down, giving 10^(4 - 2.32), about 47.65 ms. Position 0 is a true zero,
  // and positions above 1 are held at the top.
  struct Row { double position, ms; } rows[] = {{0.25, 100}, {0.5, 1000}, {1.0, 10000}, {0.2, 47.65}, {0.0, 0}, {1.5, 10000}};
  for (const Row& row : rows) EXPECT_NEAR(VELMOR::RoomTimePositionToMs(row.position), row.ms, 0.01) << row.position;
  EXPECT_EQ(VELMOR::RoomTimeMsToPosition(0.0), 0.0);
  EXPECT_EQ(VELMOR::RoomTimeMsToPosition(-5.0), 0.0);
  EXPECT_DOUBLE_EQ(VELMOR::RoomTimeMsToPosition(20000.0), 1.0);
  EXPECT_NEAR(VELMOR::RoomTimeMsToPosition(100.0), 0.25, 1e-12);
}

struct RoomRun {
  std::vector<double> left, right;
  bool finished = false;
};

// Each run gets a new network and the same kick on both sides, so two renders differ only through
// the arguments given here. The null argument means that nothing can stop the render.
RoomRun Render(double preDelayMs, size_t length, int preRoll = 1024) {
  const std::vector<double> kick = Kick(4000, 48000.0);
  RoomRenderSettings s;
  s.preDelayMs = preDelayMs;
  s.preRollSamples = preRoll;
  s.reverbSeconds = 0.3;
  RoomRun run;
  RoomReverbNetwork network;
  run.finished = VELMOR::RenderRoom(kick, kick, length, s, nullptr, network, run.left, run.right);
  return run;
}

TEST(RoomReverbTest, NegativePreDelayStillHandsBackAFullLengthOfReverb) {
  const RoomRun early = Render(-20.0, 8000);
  // -20 ms is 960 samples. Rendering that many more without pre-delay gives both networks equally
  // long runs, so their fades fall on the same samples and the shifted outputs can be compared
  // exactly.
  const RoomRun longer = Render(0.0, 8000 + 960);
  ASSERT_TRUE(early.finished);
  ASSERT_EQ(early.left.size(), 8000u);
  for (size_t i = 0; i < 8000; ++i) ASSERT_EQ(early.left[i], longer.left[i + 960]) << i;
  EXPECT_GT(EnergyOf(early.left, 8000 - 960, 8000), 0.0) << "no silence at the end";
}

TEST(RoomReverbTest, PositivePreDelayMovesTheReverbLater) {
  const RoomRun plain = Render(0.0, 30000);
  // 500 ms is 24000 samples: silence up to there, then the plain render from its start. The
  // 20000-sample render below ends before the reverb would begin.
  const RoomRun late = Render(500.0, 30000);
  for (size_t i = 0; i < 24000; ++i) ASSERT_EQ(late.left[i], 0.0) << i;
  for (size_t i = 24000; i < 30000; ++i) ASSERT_EQ(late.right[i], plain.right[i - 24000]) << i;
  EXPECT_EQ(PeakOf(Render(500.0, 20000).left), 0.0) << "a pre-delay past the end leaves silence";
}

TEST(RoomReverbTest, PreRollNeverReachesTheOutput) {
  // The network starts from silence, so the pre-roll only moves its fade
  // (the last hundredth of a longer run): everything before it is the same.
  const RoomRun with = Render(-5.0, 5000, 1024), without = Render(-5.0, 5000, 0);
  ASSERT_EQ(with.left.size(), without.left.size());
  // Traced: the run with pre-roll is 5000 + 240 + 1024 = 6264 samples, so its fade takes 62 and
  // starts at 5178, which is output sample 4938 once the 240 skipped samples are taken off. The
  // run without pre-roll fades over 52 samples and starts later, so the earlier point bounds both.
  const size_t fadeStarts = 5000 + 240 - (5000 + 240 + 1024) / 100;
  for (size_t i = 0; i < fadeStarts - 240; ++i) ASSERT_EQ(with.left[i], without.left[i]) << i;
  EXPECT_GT(PeakOf(with.left), 0.0);
}

TEST(RoomReverbTest, StopEndsTheRender) {
  const std::vector<double> kick = Kick(4000, 48000.0);
  std::vector<double> l, r;
  RoomReverbNetwork network;
  int asked = 0;
  // The callback answers true on its fourth call, so this render is stopped partway, while the
  // next one is stopped at the first question. Both must report false.
  EXPECT_FALSE(VELMOR::RenderRoom(kick, kick, 20000, RoomRenderSettings{}, [&] { return ++asked > 3; }, network, l, r));
  EXPECT_FALSE(VELMOR::RenderRoom(kick, kick, 20000, RoomRenderSettings{}, [] { return true; }, network, l, r));
}

TEST(RoomReverbTest, ExtremeSettingsStayFinite) {
  const std::vector<double> kick = Kick(2000, 48000.0);
  RoomReverbNetwork network;  // one network for every run, as a device keeps it
  for (double size : {0.0, 100.0})
    for (double time : {0.0, 10.0})
      for (double delay : {-500.0, 500.0}) {
        // Size 0 with time 0 is the 0/0 case of the loop gain, and size 0 with 10 s repeats
        // without decay. The sizes go from 0 to 100, so the shared network must also take on far
        // longer lines than it had.
        RoomRenderSettings s;
        s.sizeMs = size, s.reverbSeconds = time, s.preDelayMs = delay;
        std::vector<double> l, r;
        ASSERT_TRUE(VELMOR::RenderRoom(kick, kick, 30000, s, nullptr, network, l, r));
        ASSERT_TRUE(AllFinite(l) && AllFinite(r)) << size << " " << time << " " << delay;
      }
}

}  // namespace
