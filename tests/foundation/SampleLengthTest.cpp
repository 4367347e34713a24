// Tests of bar fractions and sample lengths, including tempo 0 and sample rate 0.
#include "foundation/BarFraction.h"
#include "foundation/SampleLength.h"
#include "foundation/TransportRates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace VELMOR;

namespace {

// Checks bar fractions and the lengths typed as bars, milliseconds, hertz or notes, from
// classifying the text to its length in samples and the text written back. Lengths depend on the
// process-wide sample rate and samples per beat, so tests that convert text first create a
// SyncValues, which must outlive the SampleLength calls. Further tests nudge lengths, save and
// load them as tags, and feed in zero tempo, zero rate and non-finite numbers, after which lengths
// must still be finite. At 48000 Hz and 120 BPM a beat is 24000 samples and a bar 96000.
constexpr double kA4 = 440.0;

// Sets the process-wide sample rate and samples per beat for one test and restores them.
class SyncValues
{
public:
  // The old values are read in the initializer list, before Set overwrites them.
  SyncValues(double rate, double tempo)
    : mRate(TransportRates::SampleRate.load()), mBeat(TransportRates::SamplesPerBeat.load())
  {
    Set(rate, tempo);
  }
  // Restoring in the destructor also covers a test that leaves early through a failed ASSERT.
  ~SyncValues()
  {
    TransportRates::SampleRate = mRate;
    TransportRates::SamplesPerBeat = mBeat;
  }
  // Samples per beat are rate * 60 / tempo: 48000 * 60 / 120 = 24000. A tempo of zero or less
  // stores 0 instead of dividing. Being static, it lets a test change tempo midway while the
  // object still holds the values to restore.
  static void Set(double rate, double tempo)
  {
    TransportRates::SampleRate = rate;
    TransportRates::SamplesPerBeat = tempo > 0.0 ? rate * 60.0 / tempo : 0.0;
  }

private:
  double mRate, mBeat;
};

// Goes through the same steps as typing. The smallest fraction must be set before SetFromText,
// which applies it as a limit, and a SyncValues must already be in place because the length is
// computed from the current rates.
SampleLength Typed(const std::string& text, double minDenominator = 32.0)
{
  SampleLength s;
  s.mMinFraction = Break(1.0, minDenominator);
  s.mText = text;
  s.SetFromText(kA4);
  return s;
}

TEST(BarFraction, ShortenBreak)
{
  // Permission to approximate does not make a result approximate: 0.3 finds the exact 3 / 10 and
  // stays unmarked, while 0.1234 settles for 1 / 9 and is marked. Whole and fractional ratios both
  // reduce, as 1.5 / 1 becomes 3 / 2.
  const struct { double n, d; bool approx; double en, ed; bool eApprox; } cases[] = {
    {3, 3, false, 1, 1, false}, {8, 2, false, 4, 1, false}, {2, 8, false, 1, 4, false},
    {6, 16, false, 3, 8, false}, {0.3, 1, true, 3, 10, false}, {0.1234, 1, true, 1, 9, true},
    {2048, 8192, false, 1, 4, false}, {16384, 8192, false, 2, 1, false}, {1.5, 1, false, 3, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.n << " / " << c.d);
    const Break b = ShortenBreak(Break(c.n, c.d), c.approx);
    EXPECT_DOUBLE_EQ(b.Numerator, c.en);
    EXPECT_DOUBLE_EQ(b.Denominator, c.ed);
    EXPECT_EQ(b.Approximate, c.eApprox);
  }
  // No fit within 1000 steps and no approximation: the exact non-whole ratio.
  const Break exact = ShortenBreak(Break(1, std::sqrt(2.0)), false);
  EXPECT_DOUBLE_EQ(exact.Numerator, 1.0 / std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(exact.Denominator, 1.0);
  // This overload writes its result into the first argument.
  Break out;
  ShortenBreak(out, Break(4096, 8192), 0);
  EXPECT_DOUBLE_EQ(out.Denominator, 2.0);
}

TEST(BarFraction, Texts)
{
  // Writing does not shorten, so 1.5 / 1 stays as it is. The "~" is lost on reading: "~1 / 9"
  // comes back as 1 / 9 without the mark.
  const struct { Break b; const char* text; } cases[] = {
    {Break(3, 16), "3 / 16"}, {Break(1, 9, true), "~1 / 9"}, {Break(1.5, 1), "1.5 / 1"}, {Break(2, 1), "2 / 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(BreakToString(c.b), c.text);
    const Break back = StringToBreak(c.text);
    EXPECT_EQ(back.Numerator, c.b.Numerator);
    EXPECT_EQ(back.Denominator, c.b.Denominator);
    EXPECT_FALSE(back.Approximate);
  }
  // Exactly two numbers are needed. Anything else gives the "none" value, whose numerator is the
  // lowest double.
  for (const char* bad : {"", "3", "1 / 2 / 3", "abc"}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(StringToBreak(bad).IsNone());
    EXPECT_EQ(StringToBreak(bad).Numerator, -std::numeric_limits<double>::max());
  }
}

TEST(SampleLength, Defaults)
{
  const SampleLength s;
  EXPECT_TRUE(s.mBarsAllowed && s.mMsAllowed && s.mHzAllowed && s.mNoteAllowed);
  EXPECT_EQ(s.mMinFraction.Value(), 1.0 / 32.0);
  EXPECT_EQ(s.mMaxFraction.Value(), 1024.0);
  EXPECT_EQ(s.mDecimals, 2);
  EXPECT_EQ(s.mUnit, SampleLength::Bars);
  EXPECT_EQ(s.mText, "");
  // The lowest double stands for "no previous length" until a nudge stores one.
  EXPECT_EQ(s.mPreviousLength, -std::numeric_limits<double>::max());
}

TEST(SampleLength, ClassifyOrder)
{
  struct Case { const char* text; bool b, m, h, n; int unit; };
  // The flags say which units are allowed. Hertz is tried before notes, or the "h" in "40 hz"
  // would make it a note. With a single unit allowed a bare number takes that unit, and "1 2 3"
  // passes as bars only when nothing else is allowed.
  const Case cases[] = {
    {"12.5 ms", true, true, true, true, SampleLength::Milliseconds},
    {"40 hz", true, true, true, true, SampleLength::Hertz},
    {"40 HZ", true, true, true, true, SampleLength::Note},   // case-sensitive "hz"; "h" is a note letter
    {"120 MS", true, true, true, true, SampleLength::Bars},  // not milliseconds, no note letter
    {"E1 +12", true, true, true, true, SampleLength::Note},
    {"3 / 16", true, true, true, true, SampleLength::Bars},
    {"1 2 3", true, true, true, true, SampleLength::Unclassified},
    {"", true, true, true, true, SampleLength::Unclassified},
    {"xyz", true, true, true, true, SampleLength::Unclassified},
    {"25", false, true, false, false, SampleLength::Milliseconds},
    {"25", false, false, true, false, SampleLength::Hertz},
    {"25", false, false, false, true, SampleLength::Note},
    {"1 2 3", true, false, false, false, SampleLength::Bars},
    {"12 ms", false, false, true, true, SampleLength::Unclassified}, // no note letter in "ms"
    {"g", false, true, true, true, SampleLength::Note},      // a note without a number
    {"g", true, true, true, false, SampleLength::Unclassified},
    {"40 hz", true, true, false, false, SampleLength::Bars},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " B" << c.b << " M" << c.m << " H" << c.h << " N" << c.n);
    SampleLength s;
    s.mBarsAllowed = c.b;
    s.mMsAllowed = c.m;
    s.mHzAllowed = c.h;
    s.mNoteAllowed = c.n;
    EXPECT_EQ(s.Classify(c.text), c.unit);
  }
}

TEST(SampleLength, SetFromTextAt48kAnd120Bpm)
{
  SyncValues sync(48000, 120);
  // The shortest allowed length is min fraction x 4 beats: 3000 samples (62.5 ms) for the
  // default 1/32, so the short millisecond and hertz cases use a min fraction of 1/1024.
  const struct { const char* text; double minDen; double length; int unit; const char* rendered; } cases[] = {
    {"1 / 4", 32, 24000, SampleLength::Bars, "1 / 4"},
    {"2", 32, 192000, SampleLength::Bars, "2 / 1"},
    {"1 / 64", 32, 3000, SampleLength::Bars, "1 / 32"},      // raised to the min fraction
    {"4096", 32, 1024 * 96000.0, SampleLength::Bars, "1024 / 1"},
    {"0.3", 32, 28800, SampleLength::Bars, "3 / 10"},
    {"0.1234", 32, 0.1234 * 96000, SampleLength::Bars, "~1 / 9"},
    {"12.5 ms", 1024, 600, SampleLength::Milliseconds, "12.50 ms"},
    {"12.504 ms", 1024, 600, SampleLength::Milliseconds, "12.50 ms"}, // rounded to the decimals
    {"12.5 ms", 32, 3000, SampleLength::Milliseconds, "62.50 ms"},    // kept within the limits
    {"40 hz", 1024, 1200, SampleLength::Hertz, "40.00"},
    {"40 hz", 32, 3000, SampleLength::Hertz, "16.00"},
    {"E1 +12", 32, 48000 / (440.0 / 32 * std::pow(2.0, (28.12 - 9) / 12)), SampleLength::Note, "E1 +12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " min 1/" << c.minDen);
    const SampleLength s = Typed(c.text, c.minDen);
    EXPECT_NEAR(s.mLength, c.length, 1e-6);
    EXPECT_EQ(s.mUnit, c.unit);
    EXPECT_EQ(s.mText, c.rendered);
  }
  // "40 HZ" is read as a note (h = B): note 11 + 12 * 41; notes are not limited.
  const SampleLength hz = Typed("40 HZ");
  EXPECT_EQ(hz.mUnit, SampleLength::Note);
  // The expected length is only about 1.4e-9 samples, so the tolerance has to be far smaller than
  // in the table above.
  EXPECT_NEAR(hz.mLength, 48000 / (440.0 / 32 * std::pow(2.0, (503.0 - 9) / 12)), 1e-12);
}

TEST(SampleLength, OnlyMillisecondsAllowed)
{
  SyncValues sync(48000, 120);
  SampleLength s;
  s.mBarsAllowed = s.mHzAllowed = s.mNoteAllowed = false;
  // The default limit of 1/32 would raise these 1200 samples to 3000; 1/1024 allows anything from
  // 93.75 samples.
  s.mMinFraction = Break(1, 1024);
  s.mText = "25";
  s.SetFromText(kA4);
  EXPECT_EQ(s.mUnit, SampleLength::Milliseconds);
  EXPECT_DOUBLE_EQ(s.mLength, 1200);
  EXPECT_EQ(s.mText, "25.00 ms");
}

TEST(SampleLength, UnclassifiableTextRestoresEverything)
{
  SyncValues sync(48000, 120);
  SampleLength s = Typed("1 / 4");
  s.mText = "xyz"; // no number, no note letter: the typed text stays, nothing else changes
  s.SetFromText(kA4);
  EXPECT_EQ(s.mText, "xyz");
  EXPECT_EQ(s.mLength, 24000);
  EXPECT_EQ(s.mUnit, SampleLength::Bars);
}

TEST(SampleLength, Nudge)
{
  SyncValues sync(48000, 120);
  const bool fine = true, coarse = false;
  // A coarse step is 10 ms or 10 Hz and a fine one 1 ms, while bars double or halve and notes move
  // by a semitone. Ten halvings of 1 / 4 would give 1 / 4096, so the limit of 1 / 1024 applies.
  // "a4" up an octave would be 54.5 samples; raised to 93.75 it is 512 Hz, 38 cents below C5.
  const struct { const char* start; bool up; int steps; const bool* fine; const char* text; double length; } cases[] = {
    {"12.5 ms", true, 1, &coarse, "22.50 ms", 1080},
    {"12.5 ms", false, 1, &fine, "11.50 ms", 552},
    {"12.5 ms", true, -2, nullptr, "32.50 ms", 1560},  // |steps|, null fine = coarse
    {"1 / 4", true, 1, &coarse, "1 / 2", 48000},
    {"1 / 4", false, 2, &coarse, "1 / 16", 6000},
    {"1 / 4", false, 10, &coarse, "1 / 1024", 93.75}, // raised to the min fraction
    {"40 hz", true, 1, &coarse, "50.00", 960},
    {"40 hz", false, 4, &coarse, "40.00", 1200},       // 0 Hz: clamped to the max length? no: refused below
    {"a2", true, 12, &coarse, "A3 ", 48000 / 220.0},
    {"a4", true, 12, &coarse, "C5 -38", 93.75},        // notes are kept within the limits too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << (c.up ? " up " : " down ") << c.steps);
    SampleLength s = Typed(c.start, 1024);
    // Taken before the nudge, because Nudge must leave the old length in mPreviousLength.
    const double before = s.mLength;
    s.Nudge(c.up, c.steps, c.fine, kA4);
    if (std::string(c.start) == "40 hz" && !c.up) {
      // 40 - 40 = 0 Hz: an infinite length is clamped to the largest allowed length.
      EXPECT_DOUBLE_EQ(s.mLength, 1024 * 96000.0);
      EXPECT_DOUBLE_EQ(s.mPreviousLength, before);
      continue;
    }
    EXPECT_EQ(s.mText, c.text);
    EXPECT_NEAR(s.mLength, c.length, 1e-9);
    EXPECT_DOUBLE_EQ(s.mPreviousLength, before);
  }
  SampleLength dragged = Typed("12.5 ms", 1024);
  dragged.Nudge(true, 2, ikit::igfx::IMouseMod(false, true), kA4); // right button: fine
  EXPECT_EQ(dragged.mText, "14.50 ms");
  // Continues from the nudged value, now with the left button and thus a coarse step: 14.5 + 10 =
  // 24.5.
  dragged.Nudge(true, 1, ikit::igfx::IMouseMod(true, false), kA4);
  EXPECT_EQ(dragged.mText, "24.50 ms");

  SampleLength unchanged = Typed("1 / 4");
  const double previous = unchanged.mPreviousLength;
  // Zero steps must change nothing, not even the stored previous length.
  unchanged.Nudge(true, 0, &coarse, kA4);
  EXPECT_EQ(unchanged.mText, "1 / 4");
  EXPECT_EQ(unchanged.mLength, 24000);
  EXPECT_EQ(unchanged.mPreviousLength, previous);
}

TEST(SampleLength, TagRoundTripFollowsTempo)
{
  SyncValues sync(48000, 120);
  const SampleLength saved = Typed("3 / 16");
  // The tag holds the text and the unit number, not the samples, which is why the length can
  // follow a later tempo.
  EXPECT_EQ(saved.ToTag(), "<SLMOD>3 / 16|1</SLMOD>");

  SyncValues::Set(48000, 60); // tempo change since saving: 3/16 keeps its musical meaning
  SampleLength loaded;
  // The element is found inside surrounding text. At 60 BPM a beat is 48000 samples, so 3/16 of a
  // bar is now 36000 samples instead of the 18000 it had when saved.
  loaded.FromTags("<X>" + saved.ToTag() + "</X>", kA4);
  EXPECT_EQ(loaded.mText, "3 / 16");
  EXPECT_DOUBLE_EQ(loaded.mLength, 3.0 / 16.0 * 4 * 48000);
  EXPECT_EQ(loaded.mUnit, SampleLength::Bars);
}

TEST(SampleLength, OlderElementAndOddTags)
{
  SyncValues sync(48000, 120);
  // SLM holds a sample count and a unit number: 600 samples with unit 2 read as 12.50 ms. In the
  // ignored rows Bars is simply the unit of a fresh SampleLength.
  const struct { const char* state; double length; int unit; const char* text; } cases[] = {
    {"<SLM>600 2</SLM>", 600, SampleLength::Milliseconds, "12.50 ms"},
    {"<SLM>24000 1</SLM>", 24000, SampleLength::Bars, "1 / 4"},
    {"<SLM>600</SLM>", 1000, SampleLength::Bars, "keep"},         // one number: ignored
    {"<SLM>nan 2</SLM>", 1000, SampleLength::Bars, "keep"},
    {"<SLMOD>12.5 ms</SLMOD>", 600, SampleLength::Milliseconds, "12.50 ms"}, // no "|": the text alone
    {"<SLMOD>zzz|3</SLMOD>", 1000, SampleLength::Hertz, "zzz"},   // unreadable text keeps the stored unit
    {"", 1000, SampleLength::Bars, "keep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    SampleLength s;
    s.mMinFraction = Break(1, 1024);
    // The odd length and the text "keep" are markers that show whether FromTags touched these
    // members.
    s.mLength = 1000;
    s.mText = "keep";
    s.FromTags(c.state, kA4);
    EXPECT_DOUBLE_EQ(s.mLength, c.length);
    EXPECT_EQ(s.mUnit, c.unit);
    EXPECT_EQ(s.mText, c.text);
  }
}

TEST(SampleLength, NoTempoOrNoSampleRateNeverGivesNonFiniteLengths)
{
  // The first two leave samples per beat at 0 with a valid rate; the last two have no sample rate
  // at all.
  const struct { double rate, tempo; } syncs[] = {{48000, 0}, {48000, -10}, {0, 120}, {0, 0}};
  // The later texts lead to division by zero, not-a-number, infinity and a number too large for a
  // double.
  const char* texts[] = {"1 / 4", "12.5 ms", "40 hz", "E1 +12", "0 hz", "1 / 0", "0 / 0", "-nan", "-inf hz", "1e400 ms"};
  for (const auto& sync : syncs) {
    SyncValues values(sync.rate, sync.tempo);
    for (const char* text : texts) {
      SCOPED_TRACE(::testing::Message() << text << " at " << sync.rate << " Hz, " << sync.tempo << " BPM");
      SampleLength s;
      s.mLength = 500;
      s.mText = text;
      s.SetFromText(kA4);
      EXPECT_TRUE(std::isfinite(s.mLength));
      // Writes the text in each of the four units in turn, whatever was typed, so that conversions
      // into the other units also meet the zero rates before the nudges.
      for (int unit = 1; unit <= 4; ++unit) s.UpdateText(unit, kA4);
      s.Nudge(true, 3, nullptr, kA4);
      s.Nudge(false, 7, nullptr, kA4);
      EXPECT_TRUE(std::isfinite(s.mLength));
      EXPECT_GE(s.GetSamples(), 0);
    }
  }
}

TEST(SampleLength, SafeSampleCount)
{
  // Halves round up, and negative values and NaN become 0. Large values stop at 2^53, up to which
  // a double holds each whole number exactly; converting 1e300 or infinity directly to an integer
  // would be undefined.
  const struct { double in; int64_t out; } cases[] = {
    {0, 0}, {1.5, 2}, {2.4, 2}, {-3, 0}, {std::nan(""), 0}, {std::numeric_limits<double>::infinity(), int64_t(1) << 53},
    {1e300, int64_t(1) << 53}, {-std::numeric_limits<double>::infinity(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(SafeSampleCount(c.in), c.out);
  }
}

} // namespace
