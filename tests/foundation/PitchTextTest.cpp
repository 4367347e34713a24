// Tests of note, cent and time texts and pitch colours.
#include "foundation/ColorFunctions.h"
#include "foundation/NoteColors.h"
#include "foundation/PitchText.h"
#include "foundation/TransportRates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace VELMOR;

namespace {

// Checks the conversions between frequencies, note numbers, cents, sample counts and their texts,
// then the colours given to pitches. Nearly all tests are tables of input and expected result,
// with rows for the rounding edges, missing parts and non-finite values. Note numbers put C4 at 60
// and A4 at 69, and the fraction of a note number is its cents. The tests do not depend on each
// other; the one that changes the process-wide sample rate puts it back.
TEST(PitchText, FrequencyToNote)
{
  // 27.5 is 440 / 16, four octaves down: 69 - 48 = 21. The 432 row shows that note 69 follows the
  // reference passed in.
  const struct { double f, a4, note; } cases[] = {{440, 440, 69}, {27.5, 440, 21}, {261.6255653005986, 440, 60}, {432, 432, 69}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.f);
    EXPECT_NEAR(FrequencyToNote(c.f, c.a4), c.note, 1e-9);
  }
}

TEST(PitchText, NoteNameToNumber)
{
  // A name counts as letter + 12 * (octave + 1), so C4 is 0 + 12 * 5 = 60. A missing octave reads
  // as 0 ("g" is 7 + 12 = 19), a missing letter as C, and "h" means the same as "b".
  const struct { const char* text; double note; } cases[] = {
    {"C4", 60}, {"a4", 69}, {"C#3", 49}, {"E1 +12", 28.12}, {"E1 -12", 27.88}, {"h2", 47}, {"g", 19},
    {"G8", 115}, {"G1", 31}, {"-", 12}, {"B#2", 36}, {"H#2", 36}, {"C-1", 0}, {"", 12}, {"40 hz", 11 + 12 * 41},
    {"E1 5 +", 28}, // a "+" without a number after it adds nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_NEAR(NoteNameToNumber(c.text), c.note, 1e-12);
  }
}

TEST(PitchText, NoteNumberToName)
{
  // Format 0 gives the name alone, 1 the cents alone and 2 both. Whole notes have no cents text,
  // so format 1 returns "" for 60 and format 2 keeps the trailing space in "A4 ".
  const struct { double note; int format; const char* text; } cases[] = {
    {69.12, 2, "A4 +12"}, {68.9, 0, "A4"}, {60, 1, ""}, {69, 2, "A4 "}, {60, 0, "C4"}, {61, 0, "C#4"},
    {59.5, 0, "C4"},  // half away from zero
    {68.7, 1, "-30"}, {-1, 0, "B-1"}, {-12, 0, "C-2"}, {0, 0, "C-1"}, {127, 2, "G9 "}, {28.12, 2, "E1 +12"},
    {std::numeric_limits<double>::quiet_NaN(), 2, ""}, {std::numeric_limits<double>::infinity(), 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(NoteNumberToName(c.note, c.format), c.text);
  }
  EXPECT_FALSE(NoteNumberToName(1e300, 0).empty()); // huge but finite: a text, no overflow
}

TEST(PitchText, IsBlackKey)
{
  // The note is rounded first: 60.4 is C and 60.6 is C#. Negative notes wrap into the octave, so
  // -11 counts as 1, a C#.
  const struct { double note; bool black; } cases[] = {
    {61, true}, {64, false}, {-11, true}, {60.4, false}, {60.6, true}, {70, true}, {std::nan(""), false}, {1e300, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(IsBlackKey(c.note), c.black);
  }
}

TEST(PitchText, RatioToCents)
{
  // The sign is inverted: a ratio of 2 is an octave down. Results are rounded to two decimals,
  // -701.955 becoming -701.96.
  const struct { double ratio, cents; } cases[] = {{2, -1200}, {0.5, 1200}, {1, 0}, {1.5, -701.96}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ratio);
    EXPECT_DOUBLE_EQ(RatioToCents(c.ratio), c.cents);
  }
}

TEST(PitchText, CentsToTextAndBack)
{
  // The second number is hundredths, so "+1 , 1 Cent" reads back as 1.01. The minus in "-0 , 50
  // Cents" must survive, or -50 would come back as +0.5. Fractions of a cent are dropped: 1234.9
  // returns as 12.34.
  const struct { double cents; const char* text; double semitones; } cases[] = {
    {250, "+2 , 50 Cents", 2.5}, {-350, "-3 , 50 Cents", -3.5}, {-50, "-0 , 50 Cents", -0.5},
    {101, "+1 , 1 Cent", 1.01}, {100, "+1 ", 1}, {0, "0 ", 0}, {50, "0 , 50 Cents", 0.5}, {-1, "-0 , 1 Cent", -0.01},
    {1234.9, "+12 , 34 Cents", 12.34},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cents);
    EXPECT_EQ(CentsToText(c.cents), c.text);
    EXPECT_NEAR(TextToSemitones(c.text), c.semitones, 1e-12);
  }
}

TEST(PitchText, TextToSemitones)
{
  const struct { const char* text; double semitones; } cases[] = {{"7", 7}, {"abc", 0}, {"", 0}, {"-7", -7}, {"3 , 25", 3.25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(TextToSemitones(c.text), c.semitones);
  }
}

TEST(PitchText, SamplesToMsUsesProcessSampleRate)
{
  const double saved = TransportRates::SampleRate.load();
  const struct { double rate, samples, ms; } cases[] = {{48000, 48000, 1000}, {44100, 441, 10}, {0, 48000, 0}, {-1, 5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    TransportRates::SampleRate = c.rate;
    EXPECT_DOUBLE_EQ(SamplesToMs(c.samples), c.ms);
  }
  // Reached even after a failed row, because EXPECT does not leave the test as ASSERT would.
  TransportRates::SampleRate = saved;
}

TEST(PitchText, MsToTimeText)
{
  // Units run from 0 for milliseconds to 3 for hours. The largest unit shown takes what the hidden
  // ones would hold: 3723 s is "01:02:03" from hours but "62:03" from minutes.
  const struct { double ms; int largest, smallest; const char* text; } cases[] = {
    {65250, 2, 0, "01:05.250"}, {3723000, 3, 1, "01:02:03"}, {1500, 0, 0, "1500"},
    {1005, 1, 0, "01.5"},        // no minimum width for the milliseconds
    {7200000, 3, 3, "02"}, {3723000, 2, 1, "62:03"}, {125000, 1, 1, "125"}, {3723456, 3, 0, "01:02:03.456"},
    {std::nan(""), 2, 0, "00:00.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MsToTimeText(c.ms, c.largest, c.smallest), c.text);
  }
}

TEST(NoteColors, HueFollowsTheNoteAndTopFadesToWhite)
{
  const double a4 = 440, low = 27.5, high = 3520;
  const ikit::igfx::IColor lowColor = NoteColor(low, a4, low, high);
  const HSV lowHsv = ColorToHSV(lowColor);
  EXPECT_EQ(lowColor.A, 255);
  EXPECT_LT(lowHsv.h, 10.0); // bottom of the range: red
  EXPECT_NEAR(lowHsv.v, 1.0, 1e-9);
  const HSV mid = ColorToHSV(NoteColor(440, a4, low, high));
  EXPECT_GT(mid.h, lowHsv.h);
  const HSV top = ColorToHSV(NoteColor(high, a4, low, high));
  EXPECT_LT(top.s, 0.2); // faded towards white
  // Equal ends: white, and no undefined conversion on the way.
  EXPECT_EQ(NoteColor(440, a4, 440, 440 / std::pow(2.0, 1.0 / 12.0)), ikit::igfx::IColor(255, 255, 255, 255));
}

TEST(NoteColors, GradientHasEightStopsAcrossTheMiddle)
{
  // The vertical middle of this rectangle is y = 40, used for both points below.
  const ikit::igfx::IRECT bounds(10, 20, 110, 60);
  const ikit::igfx::IPattern p = NoteColorGradient(bounds, 440, 27.5, 3520);
  ASSERT_EQ(p.NStops(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p.GetStop(i).mOffset, static_cast<float>(i) / 7.f);
  EXPECT_EQ(p.GetStop(0).mColor, NoteColor(27.5, 440, 27.5, 3520));
  double x = 10, y = 40;
  // The gradient position is the transformed y: the left edge maps to 0 and the right edge to 1.
  // The call overwrites x and y, so both are set again before the next point.
  p.mTransform.TransformPoint(x, y);
  EXPECT_NEAR(y, 0.0, 1e-5);
  x = 110, y = 40;
  p.mTransform.TransformPoint(x, y);
  EXPECT_NEAR(y, 1.0, 1e-5);
}

} // namespace
