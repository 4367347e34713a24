// The sampler's signal core: where a modified sample lands (skipped, delayed,
// cut at the output's end), the modified part made alone equal to the whole
// modification, placement under the curve into both channels, and the kick's
// length after a load in each length mode.
#include "devices/generators/SamplerRender.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using VELMOR::SampleModifier;
using VELMOR::SamplePlacement;

// Each value differs from its neighbours, so a part taken one sample too early or too late can't
// match by chance.
std::vector<double> SamplerRamp(size_t n) {
  std::vector<double> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<double>(i) / static_cast<double>(n);
  return out;
}

// DestEnd follows from the other values: a source of 1000 at factor 8 starting at 0 ends at 8000.
// Changing SourceStart or SourceEnd on the result afterwards leaves DestEnd as computed here.
SampleModifier Modifier(double destStart, double sourceEnd, double factor) {
  SampleModifier m;
  m.DestStart = destStart;
  m.SourceStart = 0.0;
  m.SourceEnd = sourceEnd;
  m.DestEnd = destStart + sourceEnd * factor;
  m.Factor = factor;
  return m;
}

TEST(SamplerRenderTest, PlacesTheModifiedSampleInTheOutput) {
  struct Row {
    const char* name;
    SampleModifier modifier;
    // Lengths in samples: the channel read from and the output written to. With a start of -99.9,
    // 99 samples are skipped and 1000 - 99 = 901 remain.
    size_t channel, output;
    SamplePlacement expected;  // full, first, count, outputStart
  } rows[] = {
      {"at the start", Modifier(0, 1000, 1), 1000, 5000, {1000, 0, 1000, 0}},
      {"a negative start skips", Modifier(-100, 1000, 1), 1000, 5000, {1000, 100, 900, 0}},
      {"a positive start waits", Modifier(100, 1000, 1), 1000, 5000, {1000, 0, 1000, 100}},
      {"starts are truncated towards zero", Modifier(-99.9, 1000, 1), 1000, 5000, {1000, 99, 901, 0}},
      {"the output's end cuts", Modifier(0, 1000, 8), 1000, 5000, {8000, 0, 5000, 0}},
      {"past the output's end", Modifier(6000, 1000, 1), 1000, 5000, {1000, 0, 0, 6000}},
      {"skipped entirely", Modifier(-2000, 1000, 1), 1000, 5000, {1000, 2000, 0, 0}},
      {"a cut past the channel", Modifier(0, 3000, 1), 1000, 5000, {3000, 0, 3000, 0}},
      {"an empty channel", Modifier(0, 1000, 1), 0, 5000, {0, 0, 0, 0}},
      {"an absurd speed", Modifier(-1e300, 1000, 1e300), 1000, 5000, {size_t{1} << 52, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const SamplePlacement p = VELMOR::PlaceModifiedSample(row.modifier, row.channel, row.output);
    EXPECT_EQ(p.fullLength, row.expected.fullLength);
    EXPECT_EQ(p.count, row.expected.count);
    // With a count of 0 nothing is written, so first and outputStart carry no meaning and the
    // rows' values for them are not compared.
    if (row.expected.count > 0) {
      EXPECT_EQ(p.first, row.expected.first);
      EXPECT_EQ(p.outputStart, row.expected.outputStart);
    }
  }
}

TEST(SamplerRenderTest, ThePartIsTheWholeModificationThere) {
  const std::vector<double> channel = SamplerRamp(700);
  SampleModifier slower = Modifier(-300, 600, 2.5);
  slower.SourceStart = 40;
  SampleModifier inverted = Modifier(50, 700, 0.5);
  inverted.InvertPhase = true;
  // The braced list copies the modifiers, so they must be fully set up before the loop. The last
  // one is 2100 samples long and loses its first 1000, leaving 1100 that fit in the output of
  // 1200.
  for (const SampleModifier& m : {slower, inverted, Modifier(-1000, 700, 3)}) {
    const std::vector<double> whole = SampleModifier::Apply(&m, channel, 1000000);
    const SamplePlacement p = VELMOR::PlaceModifiedSample(m, channel.size(), 1200);
    const std::vector<double> part = VELMOR::ModifiedPart(m, channel, p);
    // Both sizes are asserted before the loop indexes into the vectors. The samples are then
    // compared without tolerance, so the part has to come out of the same arithmetic as the whole.
    ASSERT_EQ(part.size(), p.count);
    ASSERT_EQ(whole.size(), p.fullLength);
    for (size_t k = 0; k < part.size(); ++k) ASSERT_EQ(part[k], whole[p.first + k]) << k;
  }
}

TEST(SamplerRenderTest, WritesThePartUnderTheCurve) {
  // Five samples from output index 3 on, but the first outputs hold only 7, so four fit. Source
  // and curve are both read from the part's own start, not from first or outputStart: 1 * 1, 2 *
  // 0.5, 3 * 0.5, 4 * 0.5.
  SamplePlacement p{10, 2, 5, 3};
  const std::vector<double> left = {1, 2, 3, 4, 5};
  const std::vector<double> right = {-1, -2, -3, -4, -5};
  const std::vector<double> curve = {1, 0.5, 0.5, 0.5, 0};
  std::vector<double> outLeft(7, 0.0), outRight(7, 0.0);
  ASSERT_TRUE(VELMOR::WriteModifiedSample(p, left, right, curve, outLeft, outRight, {}));
  EXPECT_EQ(outLeft, (std::vector<double>{0, 0, 0, 1, 1, 1.5, 2})) << "cut at the output's end";
  EXPECT_EQ(outRight, (std::vector<double>{0, 0, 0, -1, -1, -1.5, -2}));

  // An empty right channel marks the sample as mono. Eight output samples hold the whole part this
  // time.
  std::vector<double> monoLeft(8, 0.0), monoRight(8, 0.0);
  ASSERT_TRUE(VELMOR::WriteModifiedSample(p, left, {}, curve, monoLeft, monoRight, {}));
  EXPECT_EQ(monoLeft, monoRight) << "a mono sample sounds in both channels";

  // The callback asks to stop on its second call. Two samples are in place by then and stay there;
  // the false result is what tells the caller that the part is incomplete.
  int asked = 0;
  std::vector<double> stopped(8, 0.0), stoppedRight(8, 0.0);
  EXPECT_FALSE(VELMOR::WriteModifiedSample(p, left, right, curve, stopped, stoppedRight, [&] { return ++asked == 2; }));
  EXPECT_EQ(stopped, (std::vector<double>{0, 0, 0, 1, 1, 0, 0, 0}));
}

// The length in samples is lengthMs * rate / 1000: 250 ms at 48000 gives 12000, while 30000 ms
// would give 1440000 and is held at 768000. No value means that the current length stays.
TEST(SamplerRenderTest, LoadingAdaptsTheKicksLengthByMode) {
  using VELMOR::AdaptedViewLength;
  struct Row {
    const char* name;
    // A plain int, so that a value outside the known modes can be passed too.
    int mode;
    double lengthMs;
    int current;
    std::optional<int> expected;
  } rows[] = {
      {"keep", VELMOR::kKeepLength, 30000, 48000, std::nullopt},
      {"fit a long sample: 16 s at most", VELMOR::kFitLength, 30000, 48000, 768000},
      {"fit a short one", VELMOR::kFitLength, 250, 48000, 12000},
      {"extend a longer view: no change", VELMOR::kExtendLength, 250, 48000, std::nullopt},
      {"extend a shorter view", VELMOR::kExtendLength, 2000, 48000, 96000},
      {"an unknown mode keeps", 7, 2000, 48000, std::nullopt},
      {"no length", VELMOR::kFitLength, 0, 48000, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(AdaptedViewLength(row.mode, row.lengthMs, 48000.0, row.current), row.expected);
  }
}

}  // namespace
