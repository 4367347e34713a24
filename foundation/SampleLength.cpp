// SampleLength. Thread: ui. Owns its text.
#include "foundation/SampleLength.h"

#include "foundation/PitchText.h"
#include "foundation/StringUtils.h"
#include "foundation/TransportRates.h"
#include "foundation/TextTests.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VELMOR {

namespace {

double Rate() { return TransportRates::SampleRate.load(std::memory_order_relaxed); }
double BeatSamples() { return TransportRates::SamplesPerBeat.load(std::memory_order_relaxed); }

// A unit number read from stored text, or fallback when it is no whole number in int range.
int UnitFrom(double v, int fallback)
{
  // Written as a negated range test so that NaN also falls back; 2.5 is refused by the trunc
  // comparison.
  if (!(v >= -1e9 && v <= 1e9) || std::trunc(v) != v) return fallback;
  return static_cast<int>(v);
}

// Samples in one period of the note. With a4 = 440, note 69 gives 13.75 * 2^5 = 440 Hz, about
// 109.09 samples at a rate of 48000. UpdateText holds the inverse, so the two formulas must change
// together.
double NoteLength(double note, double a4) { return Rate() / ((a4 / 32.0) * std::pow(2.0, (note - 9.0) / 12.0)); }

} // namespace

int64_t SafeSampleCount(double samples)
{
  // Up to 2^53 a double holds every whole number exactly, and the cast to int64_t cannot overflow.
  constexpr double kCap = 9007199254740992.0; // 2^53
  if (!(samples > 0.0)) return 0;
  if (samples >= kCap) return static_cast<int64_t>(kCap);
  return static_cast<int64_t>(std::round(samples));
}

int64_t SampleLength::GetSamples() const { return SafeSampleCount(mLength); }

double SampleLength::BarSamples() const { return 4.0 * BeatSamples(); }

// Limits are bar fractions, so their size in samples follows the tempo: at 24000 samples per beat
// the default 1/32 is 3000 samples. Infinity is cut to a limit, but NaN fails both comparisons and
// passes through, which is why callers test the result with isfinite.
double SampleLength::ClampToLimits(double length) const
{
  const double a = mMinFraction.Value() * BarSamples();
  const double b = mMaxFraction.Value() * BarSamples();
  const double lo = std::min(a, b), hi = std::max(a, b);
  if (length < lo) return lo;
  if (length > hi) return hi;
  return length;
}

Break SampleLength::ClampFraction(Break fraction) const
{
  if (fraction.Value() < mMinFraction.Value()) return mMinFraction;
  if (fraction.Value() > mMaxFraction.Value()) return mMaxFraction;
  return fraction;
}

double SampleLength::RoundToDecimals(double v) const
{
  const double scale = std::pow(10.0, mDecimals);
  return std::round(v * scale) / scale;
}

std::string SampleLength::ToTag() const
{
  return "<SLMOD>" + mText + "|" + ToStringFixed(mUnit, 0, false) + "</SLMOD>";
}

// The order of the tests decides. A text recognised as milliseconds or hertz wins first, then a
// number goes to the sole allowed unit, and number pairs are tried as bars only after note names.
// A text without a number can only be a note name.
int SampleLength::Classify(const std::string& text) const
{
  const bool B = mBarsAllowed, M = mMsAllowed, H = mHzAllowed, N = mNoteAllowed;
  const bool hasNumber = !ExtractNumbers(text).empty();
  const bool note = IsNoteNameText(text);
  if (!hasNumber && !(N && note)) return Unclassified;
  if (M && IsMillisecondsText(text)) return Milliseconds;
  if (H && IsHertzText(text)) return Hertz;
  if (!H && !N && !B) return Milliseconds;
  if (!M && !N && !B) return Hertz;
  if (N && note) return Note;
  if (N && !M && !H && !B) return Note;
  if (B && IsNumberPairText(text)) return Bars;
  if (B && !M && !H && !N) return Bars;
  return Unclassified;
}

void SampleLength::SetFromText(double a4)
{
  const std::string keptText = mText;
  const double keptLength = mLength, keptPrevious = mPreviousLength;
  const int keptUnit = mUnit;
  // Needed because mUnit and mPreviousLength are overwritten below before the new length is known
  // to be finite.
  auto restore = [&] {
    mText = keptText;
    mLength = keptLength;
    mPreviousLength = keptPrevious;
    mUnit = keptUnit;
  };

  mUnit = Classify(mText);
  if (mUnit == Unclassified) {
    restore();
    return;
  }
  mPreviousLength = mLength;
  const std::vector<double> numbers = ExtractNumbers(mText);
  double length = mLength;
  switch (mUnit) {
    case Bars: {
      if (numbers.empty()) { // possible only for a text without numbers: nothing to read
        restore();
        return;
      }
      // Numbers 1 and 4 make a quarter of a bar, 24000 samples when a bar has 96000; a lone 2
      // means two bars.
      const Break typed(numbers[0], numbers.size() >= 2 ? numbers[1] : 1.0);
      length = ClampFraction(ShortenBreak(typed, false)).Value() * BarSamples();
      break;
    }
    case Milliseconds:
      length = ClampToLimits(Rate() / 1000.0 * RoundToDecimals(numbers.empty() ? 0.0 : numbers[0]));
      break;
    case Hertz:
      // A frequency that rounds to 0, such as 0.001 at two decimals, divides to infinity and ends
      // at the upper limit; with a rate of 0 as well the result is NaN and is refused below.
      length = ClampToLimits(Rate() / RoundToDecimals(numbers.empty() ? 0.0 : numbers[0]));
      break;
    case Note:
      length = NoteLength(NoteNameToNumber(mText), a4); // not limited
      break;
  }
  if (!std::isfinite(length)) {
    restore();
    return;
  }
  mLength = length;
  // Rewrites the text from the accepted length, so a limited or rounded entry shows its real
  // value.
  UpdateText(mUnit, a4);
}

void SampleLength::Nudge(bool up, int steps, const bool* fine, double a4)
{
  // Only the size of steps counts, direction comes from up. Converting to double first keeps the
  // most negative int from overflowing.
  const double k = std::fabs(static_cast<double>(steps));
  if (k == 0.0) return;
  const double step = (fine && *fine) ? 1.0 : 10.0;
  const double sign = up ? 1.0 : -1.0;
  // Milliseconds and hertz step from the number shown in the text, not from mLength.
  const std::vector<double> numbers = ExtractNumbers(mText);
  double length;
  switch (mUnit) {
    case Bars: {
      Break b = StringToBreak(mText);
      if (b.IsNone()) return; // the text holds no fraction to step
      // Three steps multiply by 2^3, so 1/16 becomes 8/16, half a bar; fine has no effect on bars
      // or notes.
      const double factor = std::pow(2.0, k);
      b.Numerator = up ? b.Numerator * factor : b.Numerator / factor;
      length = ClampFraction(ShortenBreak(b, false)).Value() * BarSamples();
      break;
    }
    case Milliseconds:
      if (numbers.empty()) return;
      length = ClampToLimits(Rate() / 1000.0 * RoundToDecimals(numbers[0] + sign * k * step));
      break;
    case Hertz:
      if (numbers.empty()) return;
      // Stepping up raises the frequency and so shortens the length.
      length = ClampToLimits(Rate() / (numbers[0] + sign * k * step));
      break;
    case Note:
      // Unlike a typed note in SetFromText, a stepped one is held within the limits.
      length = ClampToLimits(NoteLength(NoteNameToNumber(mText) + sign * k, a4));
      break;
    default:
      return;
  }
  // Members are written only after this test, so a refused step needs no restore.
  if (!std::isfinite(length)) return;
  mPreviousLength = mLength;
  mLength = length;
  UpdateText(mUnit, a4);
}

void SampleLength::UpdateText(int unit, double a4)
{
  const double rate = Rate();
  switch (unit) {
    case Bars: {
      // With no tempo the bar is 0 samples, the quotient is not finite and the old text stays.
      const double bars = mLength / BarSamples();
      if (std::isfinite(bars)) mText = BreakToString(ShortenBreak(Break(bars, 1.0), mBarsMayApproximate));
      break;
    }
    case Milliseconds: {
      const double ms = mLength / (rate / 1000.0);
      if (std::isfinite(ms)) mText = ToStringFixed(ms, mDecimals, false) + " ms";
      break;
    }
    case Hertz: {
      const double hz = rate / mLength;
      if (std::isfinite(hz)) mText = ToStringFixed(hz, mDecimals, false);
      break;
    }
    case Note: {
      // Inverse of NoteLength: 48000 / 109.09 / 13.75 is about 32, log2 gives 5, and 12 * 5 + 9 is
      // note 69.
      const double note = 12.0 * std::log2(rate / mLength / (a4 / 32.0)) + 9.0;
      if (std::isfinite(note)) mText = NoteNumberToName(note, 2);
      break;
    }
    default:
      break;
  }
}

// The older form is applied first, so when both are present the newer one has the last word on
// text and length.
void SampleLength::FromTags(const std::string& state, double a4)
{
  const std::string old = Between(state, "<SLM>", "</SLM>");
  if (!old.empty()) {
    const std::vector<double> numbers = ExtractNumbers(old);
    // Both numbers are needed; a finite length only.
    if (numbers.size() >= 2 && std::isfinite(numbers[0])) {
      mPreviousLength = mLength;
      // Taken as stored, without applying the limits.
      mLength = numbers[0];
      mUnit = UnitFrom(numbers[1], mUnit);
      UpdateText(mUnit, a4);
    }
  }
  const std::string current = Between(state, "<SLMOD>", "</SLMOD>");
  if (!current.empty()) {
    const size_t bar = current.find('|');
    // Without a bar, find gives npos and substr keeps the whole text; the unit then stays as it
    // was.
    mText = current.substr(0, bar);
    if (bar != std::string::npos) {
      const std::vector<double> unit = ExtractNumbers(current.substr(bar + 1));
      // SetFromText classifies the text again, so this unit lasts only if that call refuses the
      // text and restores it.
      if (!unit.empty()) mUnit = UnitFrom(unit[0], mUnit);
    }
    SetFromText(a4);
  }
}

} // namespace VELMOR
