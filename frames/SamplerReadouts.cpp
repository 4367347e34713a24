// The sampler's readouts as values. Thread: ui (see SamplerReadouts.h).
#include "frames/SamplerReadouts.h"

#include <cmath>
#include <iomanip>
#include <sstream>

#include "foundation/PitchText.h"
#include "foundation/StringUtils.h"

namespace VELMOR {

namespace {

// Turns the modifier's sample positions and stretch factor into readout texts, and turns gestures
// and typed entries back into modifier edits. Press loads a drag value, Drag adds to it and
// Release applies it again, so Press has to come first or the drag goes on from an older value.
// Enter fills the same drag values from text, and both ways end in Apply, which writes the
// modifier.
std::string Fixed2(double value) {
  std::ostringstream out;
  // The classic locale keeps the decimal point a '.' whatever global locale is set.
  out.imbue(std::locale::classic());
  out << std::fixed << std::setprecision(2) << value;
  return out.str();
}

}  // namespace

double SamplerReadouts::MsPerSample() const {
  const double rate = device.RenderRate();
  // A rate of 0 gives 0 ms instead of a division by zero. At 48000 Hz, 24000 samples read "500.00
  // ms".
  return rate > 0.0 ? 1000.0 / rate : 0.0;
}

std::string SamplerReadouts::Text(Kind kind) const {
  const SampleModifier& m = device.Modifier;
  switch (kind) {
    case Start: return "Start: " + Fixed2(m.DestStart * MsPerSample()) + " ms";
    case End: return "End: " + Fixed2(m.DestEnd * MsPerSample()) + " ms";
    // Factor is a length ratio, so speed is its inverse: 2 reads "50.00 %".
    case Speed: return "Speed: " + Fixed2(100.0 / m.Factor) + " %";
    case Pitch: return "Pitch: " + CentsToText(RatioToCents(m.Factor));
  }
  return {};
}

const char* SamplerReadouts::ToolTip(Kind kind) {
  switch (kind) {
    case Start:
      return "Sample Start:<br>- Click: Enter a value<br>- Left-drag: Broad adjustment<br>- Right-drag: Fine adjustment";
    case End:
      return "Sample End:<br>- Click: Enter a value<br>- Left-drag: Broad adjustment<br>- Right-drag: Fine adjustment";
    case Speed:
      return "Sample Speed:<br>- Click: Enter a value<br>- Left-drag: Broad adjustment<br>- Right-drag: Fine "
             "adjustment";
    case Pitch:
      return "Pitch (based on playback speed):<br>- Click: Enter a value<br>- Left-drag: Broad adjustment<br>- "
             "Right-drag: Fine adjustment";
  }
  return "";
}

void SamplerReadouts::Press(Kind kind, bool leftButton) {
  pressedLeft = leftButton;
  const SampleModifier& m = device.Modifier;
  switch (kind) {
    case Start: dragStartMs = m.DestStart * MsPerSample(); break;
    case End: dragEndMs = m.DestEnd * MsPerSample(); break;
    case Speed: dragSpeedPercent = 100.0 / m.Factor; break;
    case Pitch: dragPitchSemitones = RatioToCents(m.Factor) / 100.0; break;
  }
}

void SamplerReadouts::Apply(Kind kind, bool leftButton) {
  SampleModifier& m = device.Modifier;
  const double samplesPerMs = device.RenderRate() / 1000.0;
  switch (kind) {
    case Start:
      // A negative source length leaves the modifier untouched, here and for End.
      if (m.SourceLength >= 0) {
        // Shift takes a distance, not a position. At 48 samples per ms, a drag value of 10 ms and
        // a start at 240 give 480 - 240 = 240.
        m.Shift(samplesPerMs * dragStartMs - m.DestStart, SampleModifier::kMove, false);
        m.Changed = true;
      }
      break;
    case End:
      if (m.SourceLength >= 0) {
        m.Shift(samplesPerMs * dragEndMs - m.DestEnd, SampleModifier::kSourceEdge, false);
        m.Changed = true;
      }
      break;
    case Speed: m.SetSpeed(dragSpeedPercent); break;
    case Pitch: {
      // Rounding a copy keeps the fractions in the drag value, so slow drags still add up to the
      // next semitone.
      const double p = leftButton ? std::round(dragPitchSemitones) : dragPitchSemitones;
      // 12 semitones give 200 %, -12 give 50 %.
      m.SetSpeed(std::pow(2.0, p / 12.0) * 100.0);
      break;
    }
  }
}

void SamplerReadouts::Drag(Kind kind, float dy, bool leftButton) {
  switch (kind) {
    case Start: dragStartMs -= dy; break;
    case End: dragEndMs -= dy; break;
    case Speed: dragSpeedPercent -= dy; break;
    case Pitch: dragPitchSemitones -= 0.02 * dy; break;
  }
  Apply(kind, leftButton);
  device.needsUpdate = true;
}

bool SamplerReadouts::Release(Kind kind, bool dragged) {
  if (!dragged) return false;
  Apply(kind, pressedLeft);
  device.interacted = true;
  return true;
}

void SamplerReadouts::Enter(Kind kind, const std::string& typed, const std::string& prefilled) {
  // The entry opened with the readout's text: confirming it unchanged keeps
  // the value (the text shows it rounded).
  if (typed == prefilled) return;
  const std::vector<double> numbers = ExtractNumbers(typed);
  if (kind == Pitch) {
    // Pitch is parsed from the whole text, since it can hold both semitones and cents.
    dragPitchSemitones = TextToSemitones(typed);
  } else {
    // Text without a number leaves the value as it is.
    if (numbers.empty()) return;
    (kind == Start ? dragStartMs : kind == End ? dragEndMs : dragSpeedPercent) = numbers.front();
  }
  // Passing false keeps typed fractions of a semitone.
  Apply(kind, false);
  device.interacted = true;
}

}  // namespace VELMOR
