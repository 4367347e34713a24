// The oscillator's root note and pitch adjuster. Thread: ui (see
// OscillatorRootNote.h).
#include "devices/models/OscillatorRootNote.h"

#include <algorithm>
#include <cmath>

#include "devices/models/EQDevice.h"
#include "devices/models/OscillatorDevice.h"
#include "render/DeviceChain.h"
#include "render/DeviceTextNumbers.h"
#include "foundation/StringUtils.h"

namespace VELMOR {

namespace {

// Turns pointer gestures and state text into the oscillator's keyboard start note, and derives the
// root note from one point of the pitch curve. Arrows, drags and resets all end in SetStartNote,
// which clamps the note and passes the change that remains to the EQs below the oscillator. Press
// records the note and pointer position that the drag and arrow steps measure from, so it has to
// come before them. Linking runs in stages: ToggleLink arms it, PointClicked reports a point, and
// CompleteLink looks that point up among the curve's current ones.
constexpr double kKeys = static_cast<double>(OscillatorDevice::kKeyCount);

// Whether `device` sits below `ancestor` in the chain's device tree.
bool IsBelow(const DeviceChain& chain, const ThumpkinDevice* device, const ThumpkinDevice* ancestor) {
  for (const ThumpkinDevice* p = chain.GetParent(device); p != nullptr; p = chain.GetParent(p))
    if (p == ancestor) return true;
  return false;
}

}  // namespace

// A live weak pointer is not enough, since a point taken off the curve can still be held
// elsewhere; the search through the current points decides.
BezierSplinePoint* OscillatorRootNote::LinkedPoint() const {
  const auto& points = osc.pitchCurve.Points;
  if (const auto point = linked.lock()) {
    if (std::find(points.begin(), points.end(), point) != points.end()) return point.get();
  }
  return nullptr;
}

void OscillatorRootNote::ToggleLink() {
  clickReported = false;
  clicked = nullptr;
  if (linkMode) linkMode = false;
  else if (Linked()) linked.reset();
  else linkMode = true;
  onRefresh();
}

bool OscillatorRootNote::CompleteLink() {
  if (!linkMode || !clickReported) return false;
  const auto& points = osc.pitchCurve.Points;
  // The clicked address is only looked up among the current points, so a point deleted since the
  // click is not found and the link is cleared.
  const auto at = std::find_if(points.begin(), points.end(), [&](const auto& p) { return p.get() == clicked; });
  if (clicked != nullptr && at != points.end()) linked = *at;
  else linked.reset();
  linkMode = false;
  clickReported = false;
  clicked = nullptr;
  Refresh();
  return true;
}

BezierSplinePoint* OscillatorRootNote::GetLinkedPoint() const {
  const auto& points = osc.pitchCurve.Points;
  if (BezierSplinePoint* point = LinkedPoint()) return point;
  BezierSplinePoint* lowest = nullptr;
  for (const auto& p : points)
    if (p != nullptr && (lowest == nullptr || p->yperc <= lowest->yperc)) lowest = p.get();
  return lowest;
}

double OscillatorRootNote::RootValue() const {
  const BezierSplinePoint* point = GetLinkedPoint();
  // Cents become semitones, then a fraction of the key range, because yperc spans all keys: 50
  // cents add 0.5 / kKeys.
  return (point != nullptr ? point->yperc : 0.0) + keyOffset / 100.0 / kKeys;
}

double OscillatorRootNote::RootNoteNumber() const { return PointNoteNumber() + keyOffset / 100.0; }

double OscillatorRootNote::PointNoteNumber() const {
  const BezierSplinePoint* point = GetLinkedPoint();
  // The half key makes a key's middle a whole note: yperc = (k + 0.5) / kKeys gives
  // keyboardStartNote + k.
  return osc.keyboardStartNote + kKeys * (point != nullptr ? point->yperc : 0.0) - 0.5;
}

bool OscillatorRootNote::KeySnap() const { return osc.pitchCurve.KeySnap; }

void OscillatorRootNote::SetStartNote(double note) {
  const double old = osc.keyboardStartNote;
  osc.keyboardStartNote = std::clamp(note, -kStartLimit, kStartLimit);
  // Measured after the clamp, so the EQ bands never move further than the note: from 23, a request
  // for 26 stops at 24 and moves them by 1.
  const double moved = osc.keyboardStartNote - old;
  if (osc.chain != nullptr && moved != 0.0) {
    for (EQDevice* eq : osc.chain->GetDevicesOfType<EQDevice>(ThumpkinDevice::EQ))
      if (IsBelow(*osc.chain, eq, &osc)) eq->TransposeBands(moved);
  }
  osc.needsUpdate = true;
}

void OscillatorRootNote::Press(float y, Hit hit, Button button) {
  pressed = true;
  dragged = false;
  // Must be stored before the arrow branches below, because ShiftStartNote adds its step to this
  // value and not to the current note.
  startAtPress = osc.keyboardStartNote;
  yAtPress = y;
  dragButton = button;
  if (hit == Hit::Up) ShiftStartNote(1.0);
  if (hit == Hit::Down) ShiftStartNote(-1.0);
}

void OscillatorRootNote::Drag(float y, float axisSide) {
  if (!pressed || !(axisSide > 0.f)) return;
  dragged = true;
  double delta = -0.5 * kKeys * static_cast<double>(y - yAtPress) / static_cast<double>(axisSide);
  const bool snap = KeySnap();
  // Rounding precedes the right button's division, so a snapped right drag moves in tenths: 7.4
  // becomes 7, then 0.7.
  if (snap) delta = std::round(delta);
  // The button that started the drag decides, not the one an event reports.
  if (dragButton == Button::Right) delta /= 10.0;
  // Starting from the note at the press keeps repeated drag events from adding up.
  const double base = snap ? std::round(startAtPress) : startAtPress;
  SetStartNote(base + delta);
}

void OscillatorRootNote::Release(float y, float axisSide) {
  // Skipped after a plain arrow click, where a drag step of zero distance would put the note back
  // to startAtPress and undo the arrow.
  if (dragged) Drag(y, axisSide);
  if (pressed || dragged) Refresh();
  pressed = false;
  dragged = false;
}

void OscillatorRootNote::DoubleClick(Hit hit) {
  if (hit == Hit::None) {
    ResetStartNote();
    return;
  }
  // Counted from the last press, this replaces that press's single step: from 3 the press gives 4
  // and the double click 5.
  ShiftStartNote(hit == Hit::Up ? 2.0 : -2.0);
  pressed = false;
}

void OscillatorRootNote::ShiftStartNote(double semitones) {
  double base = startAtPress;
  if (KeySnap()) {
    semitones = std::round(semitones);
    base = std::round(startAtPress);
  }
  SetStartNote(base + semitones);
  Refresh();
}

void OscillatorRootNote::ResetStartNote() {
  // The EQ keyboards start at note 0, so their bands move back by the whole shift.
  SetStartNote(0.0);
  Refresh();
}

void OscillatorRootNote::Refresh() {
  osc.needsUpdate = true;
  osc.interacted = true;
  onRefresh();
}

std::string OscillatorRootNote::StateToString() const {
  std::string text = Tag("Offset", ToStringFixed(keyOffset, 16, true));
  if (const auto point = linked.lock()) {
    const auto& points = osc.pitchCurve.Points;
    const auto at = std::find(points.begin(), points.end(), point);
    if (at != points.end()) text += Tag("LinkIdx", std::to_string(at - points.begin()));
  }
  return text;
}

void OscillatorRootNote::StringToState(const StorageItem& item, const std::string& text) {
  DeviceTextNumbers::ReadElement(item, "Offset", [&](const StorageItem& e) {
    if (auto v = DeviceTextNumbers::Finite(&e, text)) keyOffset = std::clamp(*v, -kOffsetLimit, kOffsetLimit);
  });
  DeviceTextNumbers::ReadElement(item, "LinkIdx", [&](const StorageItem& e) {
    const auto v = DeviceTextNumbers::Finite(&e, text);
    if (!v) return;
    const double index = std::trunc(*v);
    const auto& points = osc.pitchCurve.Points;
    // The index refers to the points present now, so the pitch curve has to be restored before
    // this text is read.
    if (index >= 0.0 && index < static_cast<double>(points.size())) linked = points[static_cast<size_t>(index)];
    else linked.reset();
  });
}

}  // namespace VELMOR
