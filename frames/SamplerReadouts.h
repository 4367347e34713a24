// The sampler's four readouts of its control table (Start, End, Speed,
// Pitch) as values: their texts, and what a press, a vertical drag, a
// release and a typed entry do to the device's SampleModifier. Start moves
// the whole sample, End trims its end, Speed and Pitch set its destination
// length (speed and pitch are one setting: s % is 12 log2(s / 100)
// semitones). Positions are samples at the device's render rate.
//   drag        one pixel up: +1 ms (Start, End), +1 % (Speed), +0.02
//               semitone (Pitch; whole semitones with the left button)
//   release     after a drag: the drag value once more (with the button the
//               drag started with), then an edit mark
//   entry       the first number of the text (Pitch: semitones and cents);
//               a text confirmed as it was pre-filled changes nothing
// Thread: ui. Owns the drag values; the device is observed.
#pragma once

#include <string>

#include "devices/models/SamplerDevice.h"

namespace VELMOR {

class SamplerReadouts {
 public:
  enum Kind : int { Start = 0, End = 1, Speed = 2, Pitch = 3 };
  static constexpr int kCount = 4;

  explicit SamplerReadouts(SamplerDevice& sampler) : device(sampler) {}

  // "Start: 12.50 ms", "End: ...", "Speed: 100.00 %", "Pitch: +2 , 50 Cents".
  std::string Text(Kind kind) const;
  static const char* ToolTip(Kind kind);

  // Loads the current value into the kind's drag value and remembers the
  // button that starts the gesture.
  void Press(Kind kind, bool leftButton);
  // dy: pixels since the previous drag event, positive downwards.
  void Drag(Kind kind, float dy, bool leftButton);
  // The end of a gesture: after a drag the drag value is applied once more
  // (Pitch rounded when the gesture started with the left button, whatever
  // buttons the release reports) and the edit is marked for the undo
  // history. Returns whether it was a drag (else a click: the caller opens
  // the entry).
  bool Release(Kind kind, bool dragged);
  // A confirmed entry. `prefilled` is the text the entry opened with.
  void Enter(Kind kind, const std::string& typed, const std::string& prefilled);

  double MsPerSample() const;

  double dragStartMs = 0.0;
  double dragEndMs = 0.0;
  double dragSpeedPercent = 100.0;
  double dragPitchSemitones = 0.0;
  bool pressedLeft = true;  // the button that started the gesture

 private:
  // Sets the kind's drag value on the modifier.
  void Apply(Kind kind, bool leftButton);

  SamplerDevice& device;
};

}  // namespace VELMOR
