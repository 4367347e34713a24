// Pitch, note, cent and time texts. Thread: any. Owns nothing.
// Whole numbers are formatted from doubles ("%.0f"), never through int conversions, so
// huge or odd inputs cannot overflow; the texts contain no decimal point (locale-free).
#include "foundation/PitchText.h"

#include "foundation/StringUtils.h"
#include "foundation/TransportRates.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

namespace VELMOR {

namespace {

// Pure conversions between frequencies, note numbers, note names, cents, times and their texts.
// The text builders format their numbers through Whole and TwoDigits, while the parsers take
// numbers from ExtractNumbers and look for letters and signs themselves. The functions keep no
// state and need no call order; SamplesToMs alone depends on shared data, the process-wide sample
// rate.
std::string Whole(double x)
{
  // The largest double prints as 309 digits, so 400 characters hold any value with its sign and
  // terminator.
  char text[400];
  std::snprintf(text, sizeof text, "%.0f", x);
  return text;
}

// Pads to at least two characters and never cuts: 5 gives "05", 125 gives "125".
std::string TwoDigits(double x)
{
  char text[400];
  std::snprintf(text, sizeof text, "%02.0f", x);
  return text;
}

bool Has(const std::string& text, char c) { return text.find(c) != std::string::npos; }

} // namespace

// With a4 = 440 the reference is 13.75 Hz: 440 lies 5 octaves above it, so 12 * 5 + 9 = 69.
double FrequencyToNote(double frequency, double a4) { return 12.0 * std::log2(frequency / (a4 / 32.0)) + 9.0; }

double NoteNameToNumber(const std::string& original)
{
  std::string text = original;
  // The unsigned char parameter matters: tolower is undefined for negative char values other than
  // EOF.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  const bool sharp = Has(text, '#');

  double pitchClass = 0.0;
  // Letters are searched in the whole text, so the order of these tests decides when several
  // occur, not their position.
  if (Has(text, 'c')) pitchClass = sharp ? 1 : 0;
  else if (Has(text, 'd')) pitchClass = sharp ? 3 : 2;
  else if (Has(text, 'e')) pitchClass = sharp ? 5 : 4;
  else if (Has(text, 'f')) pitchClass = sharp ? 6 : 5;
  else if (Has(text, 'g')) pitchClass = sharp ? 8 : 7;
  else if (Has(text, 'a')) pitchClass = sharp ? 10 : 9;
  else if (Has(text, 'b') || Has(text, 'h')) pitchClass = sharp ? 0 : 11;

  const std::vector<double> numbers = ExtractNumbers(text);
  const double octaveTerm = numbers.empty() ? 1.0 : numbers[0] + 1.0;

  double cents = 0.0;
  if (numbers.size() >= 2) {
    const size_t plus = text.find('+');
    const size_t minus = text.find('-');
    // Plus is looked for first, so the minus of the octave in "C-1 +20" is not taken as the sign
    // of the cents.
    if (plus != std::string::npos) {
      const std::vector<double> after = ExtractNumbers(text.substr(plus + 1));
      if (!after.empty()) cents = after[0];
    } else if (minus != std::string::npos) {
      const std::vector<double> after = ExtractNumbers(text.substr(minus + 1));
      if (!after.empty()) cents = -after[0];
    }
  }
  // "E1 +12" adds up as 4 + 12 * 2 + 0.12 = 28.12.
  return pitchClass + 12.0 * octaveTerm + cents / 100.0;
}

std::string NoteNumberToName(double x, int format)
{
  static const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  if (!std::isfinite(x)) return {};
  // The nearest note leaves a rest of at most 50 cents either way: 69.12 gives n = 69, p = 9,
  // octave 5 - 1 = 4 and c = 12.
  const double n = std::round(x); // half away from zero
  double p = std::fmod(n, 12.0);
  // fmod keeps the sign of n; the shift turns -1 into 11, a valid index into kNames.
  if (p < 0.0) p += 12.0;
  const std::string name = std::string(kNames[static_cast<int>(p)]) + Whole(std::trunc(n / 12.0) - 1.0);

  const double c = std::round((x - n) * 100.0);
  std::string cents;
  // Whole writes the minus itself, so only a plus is added.
  if (c != 0.0) cents = (c > 0.0 ? "+" : "") + Whole(c);

  if (format <= 0) return name;
  if (format == 1) return cents;
  return name + " " + cents;
}

bool IsBlackKey(double note)
{
  if (!std::isfinite(note)) return false;
  double p = std::fmod(std::round(note), 12.0);
  if (p < 0.0) p += 12.0;
  return p == 1.0 || p == 3.0 || p == 6.0 || p == 8.0 || p == 10.0;
}

double RatioToCents(double ratio)
{
  const double v = 1200.0 * std::log2(1.0 / ratio);
  return std::round(v * 100.0) / 100.0;
}

std::string CentsToText(double x)
{
  if (std::isnan(x)) x = 0.0;
  const double s = std::trunc(x / 100.0);
  const double r = std::fmod(std::trunc(std::fabs(x)), 100.0);
  std::string out;
  // The sign is read from x because s is zero for -50, which must still give "-0 , 50 Cents".
  if (x < 0.0) out = "-";
  else if (s > 0.0) out = "+";
  out += Whole(std::fabs(s)) + " ";
  if (r != 0.0) out += ", " + (r == 1.0 ? std::string("1 Cent") : Whole(r) + " Cents");
  return out;
}

double TextToSemitones(const std::string& text)
{
  const std::vector<double> numbers = ExtractNumbers(text);
  if (numbers.empty()) return 0.0;
  if (numbers.size() == 1) return numbers[0];
  const double a = numbers[0], b = numbers[1];
  // The sign bit tells a written leading minus, "-0" included.
  if (!std::signbit(a)) return a + b / 100.0;
  // The cents extend the magnitude: "-1 , 50 Cents" gives -(1 + 0.5) = -1.5, where a plain sum
  // would give -0.5.
  return -(std::fabs(a) + b / 100.0);
}

double SamplesToMs(double samples)
{
  const double rate = TransportRates::SampleRate.load(std::memory_order_relaxed);
  // The negated test also catches a NaN rate.
  if (!(rate > 0.0)) return 0.0;
  return samples / (rate / 1000.0);
}

std::string MsToTimeText(double x, int largest, int smallest)
{
  if (!std::isfinite(x)) x = 0.0;
  const bool showHours = largest == 3;
  const bool showMinutes = largest >= 2 && smallest <= 2;
  const bool showSeconds = largest >= 1 && smallest <= 1;
  std::string out;
  if (showHours) {
    out += TwoDigits(std::trunc(x / 3600000.0));
    if (smallest < 3) out += ":";
  }
  if (showMinutes) {
    const double minutes = std::trunc(x / 60000.0);
    // A unit wraps only when the next larger one is shown: 3723000 with units 2 to 1 gives
    // "62:03".
    out += TwoDigits(showHours ? std::fmod(minutes, 60.0) : minutes);
    if (smallest < 2) out += ":";
  }
  if (showSeconds) {
    const double seconds = std::trunc(x / 1000.0);
    out += TwoDigits(showMinutes ? std::fmod(seconds, 60.0) : seconds);
    if (smallest == 0) out += ".";
  }
  if (smallest == 0) out += Whole(std::round(showSeconds ? std::fmod(x, 1000.0) : x));
  return out;
}

} // namespace VELMOR
