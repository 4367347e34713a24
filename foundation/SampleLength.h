// SampleLength: a length in samples shown and typed in one of four units (bar fraction,
// milliseconds, hertz, note name), with its display text and its tag-text form.
// Thread: ui (reads the process-wide sample rate and samples per beat). Owns its text.
// Lengths never become NaN or infinite: a text or step that would give such a length is
// refused and leaves text, length and unit as they were.
#pragma once

#include "foundation/BarFraction.h"
#include "foundation/IMouseMod.h"

#include <cstdint>
#include <limits>
#include <string>

namespace VELMOR {

class SampleLength
{
public:
  enum Unit : int { Bars = 1, Milliseconds = 2, Hertz = 3, Note = 4, Unclassified = 5 };

  SampleLength() = default;

  // "<SLMOD>" text "|" unit "</SLMOD>".
  std::string ToTag() const;
  // Reads an older "<SLM>samples unit</SLM>" and then "<SLMOD>text|unit</SLMOD>".
  void FromTags(const std::string& state, double a4);

  // The unit a typed text is in, given the allowed units; Unclassified when none fits.
  int Classify(const std::string& text) const;
  // Parses mText in its classified unit into mLength; an unclassifiable text restores the
  // previous text, length and unit.
  void SetFromText(double a4);
  // Steps the length by |steps| in its unit (bars x2 per step, ms/Hz by 10 or by 1 when
  // *fine, notes by a semitone). fine may be null (not fine).
  void Nudge(bool up, int steps, const bool* fine, double a4);
  // The same for a drag: the right button is the toolkit's fine modifier.
  void Nudge(bool up, int steps, const ikit::igfx::IMouseMod& mod, double a4)
  {
    const bool fine = mod.R;
    Nudge(up, steps, &fine, a4);
  }
  // Renders mLength as text in unit; other units, or a length that has no finite text in
  // that unit (no tempo, no sample rate), leave the text unchanged.
  void UpdateText(int unit, double a4);

  // The length as a whole number of samples, safe for sizes and indexes: rounded, never
  // negative, 0 for NaN, capped at 2^53.
  int64_t GetSamples() const;

  bool mBarsAllowed = true;
  bool mMsAllowed = true;
  bool mHzAllowed = true;
  bool mNoteAllowed = true;
  Break mMinFraction{1.0, 32.0};
  Break mMaxFraction{1024.0, 1.0};
  int mDecimals = 2; // for milliseconds and hertz
  bool mBarsMayApproximate = true;
  double mLength = 0.0; // samples
  double mPreviousLength = -std::numeric_limits<double>::max();
  std::string mText;
  int mUnit = Bars;

private:
  double BarSamples() const;  // 4 beats
  double ClampToLimits(double length) const;
  Break ClampFraction(Break fraction) const;
  double RoundToDecimals(double v) const;
};

// Whole samples of a length: rounded half away from zero, NaN and negatives give 0, values
// beyond 2^53 are capped.
int64_t SafeSampleCount(double samples);

} // namespace VELMOR
