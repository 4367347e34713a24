// The oscillator's root note and pitch adjuster, without drawing: the root
// note is the pitch of one chosen point of the pitch curve (the linked point,
// else the lowest point, the later of equal ones) plus an offset in cents;
// the adjuster moves the keyboard start note (every pitch of the oscillator
// at once) by arrows, a vertical drag and a reset, and moves the bands of
// every EQ below the oscillator in the device tree by the same semitones.
//   press on an arrow        +1 / -1 semitone from the start note at the press
//   drag (upwards raises)    half the key count per larger side of the pitch
//                            axis; key snap: whole semitones; right button: a tenth
//   release                  the last drag step, with the button that started it
//   double click             on an arrow +2 / -2 in all, elsewhere back to 0
// With key snap on, steps and bases are whole semitones (halves away from
// zero). The start note stays within -24..24; the offset within -2400..2400.
// Link mode (the chain-link button): the next point clicked on the pitch
// curve becomes the linked point; the button again leaves link mode, or,
// with a point linked, unlinks it. A deleted point ends its link.
// The state text ("Offset", "LinkIdx") is the content of the oscillator's
// "RootNote" element; the offset moves only the shown root note, no pitch.
// Thread: ui. The oscillator owns it; the linked point is observed weakly.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/Storage.h"
#include "render/SplinePoint.h"

namespace VELMOR {

class OscillatorDevice;

class OscillatorRootNote {
 public:
  enum class Hit { None, Up, Down };
  enum class Button { Left, Right };
  static constexpr double kStartLimit = 24.0;
  static constexpr double kOffsetLimit = 2400.0;

  explicit OscillatorRootNote(OscillatorDevice& oscillator) : osc(oscillator) {}

  // The root note's point; null when the curve has none.
  BezierSplinePoint* GetLinkedPoint() const;
  // Curve value of the root note (point y + offset), and its MIDI note.
  double RootValue() const;
  double RootNoteNumber() const;
  // The MIDI note of the root note's point alone (the key offset, which
  // moves only the shown note, left out): what the plug-in state stores.
  double PointNoteNumber() const;

  // Pointer. `y` in pixels (growing downwards); `axisSide` is the larger side
  // of the pitch axis's data rectangle.
  void Press(float y, Hit hit, Button button);
  void Drag(float y, float axisSide);
  void Release(float y, float axisSide);
  void DoubleClick(Hit hit);

  void ShiftStartNote(double semitones);
  void ResetStartNote();
  // A render, the user-interaction mark, and the owner's redraws.
  void Refresh();

  void Link(const std::shared_ptr<BezierSplinePoint>& point) { linked = point; }
  void Unlink() { linked.reset(); }
  bool Linked() const { return LinkedPoint() != nullptr; }
  // The linked point while it is still one of the curve's points, else null.
  BezierSplinePoint* LinkedPoint() const;

  // The chain-link button: leaves link mode, else unlinks, else enters it.
  void ToggleLink();
  // The idle step's link: in link mode, once a curve point was clicked, that
  // point (null or not a curve point: none) is linked and link mode ends.
  // True when link mode ended.
  bool CompleteLink();
  bool InLinkMode() const { return linkMode; }
  // A press on the curve in link mode: the point under it (may be null).
  void PointClicked(BezierSplinePoint* point) {
    clicked = point;
    clickReported = true;
  }

  std::string StateToString() const;
  void StringToState(const StorageItem& item, const std::string& text);

  double keyOffset = 0.0;  // cents, -2400..2400
  bool pressed = false;
  bool dragged = false;
  std::function<void()> onRefresh = [] {};  // the frame's redraws

 private:
  bool KeySnap() const;
  // Moves the start note to `note` (clamped) and the bound EQs' bands with it.
  void SetStartNote(double note);

  OscillatorDevice& osc;
  std::weak_ptr<BezierSplinePoint> linked;
  bool linkMode = false;
  bool clickReported = false;
  BezierSplinePoint* clicked = nullptr;  // compared only, never dereferenced
  double startAtPress = 0.0;
  float yAtPress = 0.f;
  Button dragButton = Button::Left;  // the button of the press, kept to the release
};

}  // namespace VELMOR
