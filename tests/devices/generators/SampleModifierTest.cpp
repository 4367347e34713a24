// The sample modifier: edge drags, moves and speeds folded by Shift within
// their limits, the cut and resampled channel, and its state text, including
// texts that must change nothing.
#include "devices/generators/SampleModifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using VELMOR::SampleModifier;

// Both ranges start at 0, so the factor is destination length over source length: Base(1000, 2000)
// gives 2. sourceEnd must not be 0, as it is the divisor. sourceLength stays 1000 unless given, so
// Base(1200, 1200) has a source end beyond the source's length.
SampleModifier Base(double sourceEnd = 1000.0, double destEnd = 1000.0, int32_t sourceLength = 1000) {
  SampleModifier m;
  m.SourceLength = sourceLength;
  m.DestStart = 0.0;
  m.DestEnd = destEnd;
  m.SourceStart = 0.0;
  m.SourceEnd = sourceEnd;
  m.Factor = destEnd / sourceEnd;
  return m;
}

// A sine on a slow slope: neighbouring values differ near the cut points used below, so a cut that
// is one sample off shows in the first or last value.
std::vector<double> Ramp(size_t n) {
  std::vector<double> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = std::sin(static_cast<double>(i) * 0.05) + 0.001 * static_cast<double>(i);
  return v;
}

TEST(SampleModifierTest, ShiftFoldsEachEditWithinItsLimits) {
  // The delta counts destination samples; for a source edge it is divided by the factor, so 100 at
  // factor 2 moves the source start by 50 and the destination start by 100. A source edge that
  // would leave its limits is dropped whole, not clamped. A destination edge dragged past the
  // other is clamped one sample away from it: 999 ... 1000 over 1000 source samples gives the
  // factor 0.001.
  struct Row {
    const char* name;
    SampleModifier start;
    double delta;
    // In these rows 0 drags a source edge, 1 a destination edge and 2 moves the whole destination
    // range; atStart picks the edge for the first two.
    int kind;
    bool atStart;
    double ds, de, ss, se, factor;
  } rows[] = {
      {"source start trims and moves the destination start", Base(), 100, 0, true, 100, 1000, 100, 1000, 1},
      {"source start in destination samples at factor 2", Base(1000, 2000), 100, 0, true, 100, 2000, 50, 1000, 2},
      {"source start below 0 is dropped", Base(), -10, 0, true, 0, 1000, 0, 1000, 1},
      {"source start onto the source end is dropped", Base(), 1000, 0, true, 0, 1000, 0, 1000, 1},
      {"source start at the source length is dropped", Base(1200, 1200), 1000, 0, true, 0, 1200, 0, 1200, 1},
      {"source end trims and moves the destination end", Base(), -200, 0, false, 0, 800, 0, 800, 1},
      {"source end beyond the source length is dropped", Base(), 10, 0, false, 0, 1000, 0, 1000, 1},
      {"source end up to the source length", Base(900, 900), 100, 0, false, 0, 1000, 0, 1000, 1},
      {"source end onto the source start is dropped", Base(), -1000, 0, false, 0, 1000, 0, 1000, 1},
      {"destination end stretches", Base(), 1000, 1, false, 0, 2000, 0, 1000, 2},
      {"destination start past the end stops one sample before", Base(), 1500, 1, true, 999, 1000, 0, 1000, 0.001},
      {"destination end before the start stops one sample after", Base(), -1500, 1, false, 0, 1, 0, 1000, 0.001},
      {"a move shifts both destination ends", Base(), -250, 2, true, -250, 750, 0, 1000, 1},
      {"an unknown kind only folds", Base(), 5, 7, true, 0, 1000, 0, 1000, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SampleModifier m = row.start;
    m.Shift(row.delta, row.kind, row.atStart);
    EXPECT_DOUBLE_EQ(m.DestStart, row.ds);
    EXPECT_DOUBLE_EQ(m.DestEnd, row.de);
    EXPECT_DOUBLE_EQ(m.SourceStart, row.ss);
    EXPECT_DOUBLE_EQ(m.SourceEnd, row.se);
    EXPECT_DOUBLE_EQ(m.Factor, row.factor);
    // The pending fields must be back at zero after the fold, or the next Shift would add the same
    // edit again.
    EXPECT_EQ(m.ShiftDest + m.PendingSourceStart + m.PendingSourceEnd + m.PendingDestStart + m.PendingDestEnd, 0.0);
    EXPECT_FALSE(m.Changed) << "the editor marks the change";
  }
}

TEST(SampleModifierTest, ShiftFoldsEveryPendingFieldAtOnce) {
  // The move of 10 applies to both destination ends: the start becomes 0 + 10 + 100 = 110 and the
  // end 1000 + 10 + 90 = 1100. The source start moves by 100 / 1, using the factor from before the
  // fold; the new factor is then (1100 - 110) / (1000 - 100) = 1.1.
  SampleModifier m = Base();
  m.ShiftDest = 10;
  m.PendingDestEnd = 90;
  m.Shift(100, SampleModifier::kSourceEdge, true);
  EXPECT_DOUBLE_EQ(m.DestStart, 110);
  EXPECT_DOUBLE_EQ(m.SourceStart, 100);
  EXPECT_DOUBLE_EQ(m.DestEnd, 1100);
  EXPECT_DOUBLE_EQ(m.Factor, 990.0 / 900.0);
}

TEST(SampleModifierTest, AnEmptySourceRangeKeepsItsFactor) {
  SampleModifier m = Base();
  // With a source length of 0 the quotient of the lengths has no usable value, so the old factor
  // stays while the destination end still moves.
  m.SourceStart = m.SourceEnd = 500;
  m.Factor = 1.25;
  m.Shift(10, SampleModifier::kDestEdge, false);
  EXPECT_EQ(m.Factor, 1.25);
  EXPECT_DOUBLE_EQ(m.DestEnd, 1010);
}

TEST(SampleModifierTest, SetSpeedSetsTheDestinationLength) {
  struct Row {
    const char* name;
    // The destination length is the source length times 100 / percent: 1000 at 200 percent gives
    // 500 and the factor 0.5. Setting the speed it already has still marks a change, while a
    // refused value leaves the mark alone.
    double percent;
    double destEnd;
    double factor;
    bool changed;
  } rows[] = {
      {"double speed", 200, 500, 0.5, true},
      {"half speed", 50, 2000, 2, true},
      {"unchanged speed", 100, 1000, 1, true},
      {"zero does nothing", 0, 1000, 1, false},
      {"negative does nothing", -100, 1000, 1, false},
      {"not a number does nothing", std::numeric_limits<double>::quiet_NaN(), 1000, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SampleModifier m = Base();
    m.SetSpeed(row.percent);
    EXPECT_DOUBLE_EQ(m.DestStart, 0);
    EXPECT_DOUBLE_EQ(m.DestEnd, row.destEnd);
    EXPECT_DOUBLE_EQ(m.Factor, row.factor);
    EXPECT_EQ(m.Changed, row.changed);
  }
  SampleModifier twice = Base();
  twice.SetSpeed(200);
  // The factor set by SetSpeed is what Apply renders with: 1000 values at 0.5 give 500, far below
  // the cap.
  EXPECT_EQ(SampleModifier::Apply(&twice, Ramp(1000), 100000).size(), 500u);
}

TEST(SampleModifierTest, ResetTakesTheShorterLength) {
  struct Row {
    const char* name;
    // A length of -1 means unknown and must not win the comparison, so the given length is used;
    // otherwise the smaller of the two becomes both ends.
    int32_t sourceLength;
    int length;
    double end;
  } rows[] = {{"unknown source", -1, 800, 800}, {"shorter source", 500, 800, 500}, {"longer source", 900, 800, 800}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SampleModifier m = Base(300, 600);
    m.SourceLength = row.sourceLength;
    m.DestStart = 40;
    m.SourceStart = 20;
    m.PendingDestEnd = 7;
    m.InvertPhase = true;
    m.Reset(row.length);
    EXPECT_EQ(m.DestStart, 0);
    EXPECT_EQ(m.SourceStart, 0);
    EXPECT_EQ(m.DestEnd, row.end);
    EXPECT_EQ(m.SourceEnd, row.end);
    EXPECT_EQ(m.Factor, 1);
    EXPECT_TRUE(m.Changed);
    // Reset clears the ranges and the factor only: a pending edit survives for the next Shift to
    // fold, and so does the phase.
    EXPECT_EQ(m.PendingDestEnd, 7);
    EXPECT_TRUE(m.InvertPhase);
  }
}

TEST(SampleModifierTest, ApplyCutsAndResamples) {
  const std::vector<double> channel = Ramp(100);
  struct Row {
    const char* name;
    double ss, se, factor;
    bool invert;
    std::vector<double> input;
    // The size is (source end - source start) * factor, even where the range leaves the channel:
    // -5 ... 10 gives 15 values made from the ten that exist, and 0 ... 200 stretches 100 values
    // over 200. The first and last outputs land on the first and last values cut, except that a
    // single output takes the first.
    size_t size;
    double first, last;
  } rows[] = {
      {"whole channel", 0, 100, 1, false, channel, 100, channel[0], channel[99]},
      {"middle cut", 20, 60, 1, false, channel, 40, channel[20], channel[59]},
      {"stretched twice", 0, 100, 2, false, channel, 200, channel[0], channel[99]},
      {"source end beyond the channel stretches what is there", 0, 200, 1, false, channel, 200, channel[0], channel[99]},
      {"inverted", 10, 30, 1, true, channel, 20, -channel[10], -channel[29]},
      {"one value left gives copies", 0, 50, 1, false, {0.75}, 50, 0.75, 0.75},
      {"one value wanted takes the first", 30, 40, 0.1, false, channel, 1, channel[30], channel[30]},
      {"a start below 0 cuts nothing", -5, 10, 1, false, channel, 15, channel[0], channel[9]},
      {"a reversed range leaves nothing", 60, 20, 1, false, channel, 0, 0, 0},
      {"a negative factor leaves nothing", 0, 100, -1, false, channel, 0, 0, 0},
      {"an empty channel gives nothing", 0, 100, 1, false, {}, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SampleModifier m;
    m.SourceStart = row.ss;
    m.SourceEnd = row.se;
    m.Factor = row.factor;
    m.InvertPhase = row.invert;
    const std::vector<double> out = SampleModifier::Apply(&m, row.input, 1000000);
    ASSERT_EQ(out.size(), row.size);
    // An empty vector has no front or back to read.
    if (row.size == 0) continue;
    EXPECT_NEAR(out.front(), row.first, 1e-12);
    EXPECT_NEAR(out.back(), row.last, 1e-12);
  }
  // Without a modifier the cap does not apply either: all 100 values come back although only 10
  // were asked for.
  EXPECT_EQ(SampleModifier::Apply(nullptr, channel, 10), channel) << "no modifier";
}

TEST(SampleModifierTest, ApplyNeverOvershootsTheSource) {
  // Flat runs beside sharp steps are where a smooth curve through the points would swing past
  // them. The limits are checked without tolerance, so the interpolation has to stay between its
  // neighbours.
  const std::vector<double> steps = {0, 0, 1, 1, 0, 0.5, 0.5, -1, -1, 0};
  SampleModifier m;
  m.SourceStart = 0;
  m.SourceEnd = 10;
  m.Factor = 37.3;
  const std::vector<double> out = SampleModifier::Apply(&m, steps, 100000);
  ASSERT_EQ(out.size(), 373u);
  EXPECT_GE(*std::min_element(out.begin(), out.end()), -1.0);
  EXPECT_LE(*std::max_element(out.begin(), out.end()), 1.0);
}

TEST(SampleModifierTest, ApplyIsCappedAtTheLengthTheCallerCanUse) {
  // A text may ask for any length; only the leading part that can sound is
  // made, resampled as the full length would be.
  SampleModifier m;
  m.SourceStart = 0;
  // The full length would be 1e15 * 1e6 = 1e21, more than a 64-bit size can hold, so the cap has
  // to take effect before the length becomes a size. Over that length the first 4001 outputs
  // barely leave the first value.
  m.SourceEnd = 1e15;
  m.Factor = 1e6;
  const std::vector<double> channel = Ramp(50);
  const std::vector<double> out = SampleModifier::Apply(&m, channel, 4001);
  ASSERT_EQ(out.size(), 4001u);
  EXPECT_EQ(out.front(), channel.front());
  EXPECT_NEAR(out.back(), channel.front(), 1e-6) << "the full length would be far longer";

  SampleModifier slow;
  slow.SourceStart = 0;
  slow.SourceEnd = 50;
  slow.Factor = 4;
  const std::vector<double> full = SampleModifier::Apply(&slow, channel, 1000);
  const std::vector<double> cut = SampleModifier::Apply(&slow, channel, 120);
  ASSERT_EQ(full.size(), 200u);
  ASSERT_EQ(cut.size(), 120u);
  // The cut run must read the channel at the same positions as the full 200 values. Spreading the
  // 50 values over 120 instead would make the speed depend on the cap.
  EXPECT_TRUE(std::equal(cut.begin(), cut.end(), full.begin()));
  EXPECT_TRUE(SampleModifier::Apply(&slow, channel, 0).empty());
}

TEST(SampleModifierTest, TextRoundTrips) {
  SampleModifier m;
  EXPECT_EQ(m.ToString(), "<SampleModifier>0|100|0|100|1|0</SampleModifier>");
  m.DestStart = -12.5;
  m.DestEnd = 44100;
  m.SourceStart = 0.1;
  m.SourceEnd = 88200.25;
  m.Factor = 0.4999250037498125;
  m.InvertPhase = true;
  const std::string text = m.ToString();
  // ReadContent takes the text between the tags: the opening tag has 16 characters and the closing
  // one 17.
  const std::string content = text.substr(16, text.size() - 16 - 17);
  SampleModifier back;
  ASSERT_TRUE(back.ReadContent(content));
  EXPECT_EQ(back, m);
}

TEST(SampleModifierTest, ReadingTakesFiveOrSixNumbers) {
  struct Row {
    const char* name;
    const char* content;
    bool read;
    double destEnd;
    // Starting from true tells a sixth value of 0, which clears the phase, from a missing one,
    // which keeps it.
    bool invert;  // starts true
  } rows[] = {
      {"six values", "0|44100|0|44100|1|0", true, 44100, false},
      {"five values keep the phase", "0|500|0|500|1", true, 500, true},
      {"free separators", "0 ; 700 x 0 , 700 / 1 ; 1", true, 700, true},
      {"further numbers ignored", "0|10|0|10|1|0|5|6", true, 10, false},
      {"four values change nothing", "0|44100|0|44100", false, 100, true},
      {"no numbers change nothing", "SampleModifier", false, 100, true},
      {"empty changes nothing", "", false, 100, true},
      {"not a number changes nothing", "0|-nan|0|100|1|0", false, 100, true},
      {"infinity changes nothing", "0|-inf|0|100|1|0", false, 100, true},
      {"out of range changes nothing", "0|1e999|0|100|1|0", false, 100, true},
      {"a zero factor changes nothing", "0|500|0|500|0|0", false, 100, true},
      {"a negative factor changes nothing", "0|500|0|500|-2|0", false, 100, true},
      {"a factor the text cannot carry changes nothing", "0|500|0|500|1e-20|0", false, 100, true},
      {"the smallest factor is read", "0|500|0|500|0.000000001|0", true, 500, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SampleModifier m;
    m.InvertPhase = true;
    // Reading is all or nothing: a bad number anywhere among the values must leave every compared
    // field as it was, not just the destination end. The rows also show that separators are free
    // and that a factor must be positive and at least 0.000000001.
    const SampleModifier before = m;
    EXPECT_EQ(m.ReadContent(row.content), row.read);
    EXPECT_EQ(m.DestEnd, row.destEnd);
    EXPECT_EQ(m.InvertPhase, row.invert);
    if (!row.read) {
      EXPECT_EQ(m, before);
    }
  }
}

TEST(SampleModifierTest, EqualityIgnoresLengthAndChangeMark) {
  SampleModifier a;
  SampleModifier b;
  // Neither of these two fields makes modifiers differ, whereas an edit not yet folded and the
  // phase both do.
  b.SourceLength = 777;
  b.Changed = true;
  EXPECT_EQ(a, b);
  b.PendingDestStart = 1;
  EXPECT_FALSE(a == b);
  SampleModifier c;
  c.InvertPhase = true;
  EXPECT_FALSE(a == c);
}

}  // namespace
