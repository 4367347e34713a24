// The pitch device's frame: the common frame, its "Pitch" lane's curve
// editor over the work area with a semitone grid behind it ("PITCH:PIL":
// lines from -12 at the bottom to +12 at the top, their labels in the work
// area's overlay strip), and while the lane holds a static value the grab
// line ("PITCH:PILGRAB") at that value:
//
//   grab-line drag        moves the value, 24 semitones per area height
//                         (a tenth of that with the right button held)
//   grab-line dbl-click   back to 0 semitones
//   lane's value editor   drags snap to whole semitones
//   curve points          with the main window's key snap on, finished
//                         drags snap to whole semitones
//
// While the lane follows its curve both line planes let the mouse through to
// the curve editor. The header bar shows the pitch icon.
// Thread: ui. Owns the two line planes; the lane's row (and its curve
// editor) belongs to the common frame's lane table.
#pragma once

#include <string>

#include "devices/models/PitchDevice.h"
#include "engine/DeviceFrame.h"
#include "planes/Plane.h"

namespace VELMOR {

class DeviceAutomation;
class PitchFrame;

// One of the two line planes: the grid (grab false) or the static-value line.
class PitchLines {
 public:
  void Construct(Hub* hub, const std::string& name, PitchFrame* frame, bool grab);
  // The region the lines span (top +12, bottom -12); the plane reaches 5 %
  // of its height above and below it, so the line at the ends can be caught.
  void SetArea(const IRECT& rect);
  // Pixel height of a value in semitones.
  float SemitoneY(double semitones) const;

  Plane plane;
  IRECT area;
  IRECT handle;  // the grab line's hit band, from its last draw
  bool grab = false;
  bool dragging = false;
  bool hovered = false;

 private:
  void Draw(ikit::igfx::IGfx& g);
  void DrawGrid(ikit::igfx::IGfx& g);
  void DrawGrabLine(ikit::igfx::IGfx& g);
  PitchFrame* frame = nullptr;
};

class PitchFrame : public DeviceFrameFor<PitchDevice> {
 public:
  PitchFrame(PitchDevice& model, DeviceManager& manager);
  ~PitchFrame() override;

  void AttachPlanes(ikit::igfx::IGfx* graphics, int z) override;
  void DetachPlanes(ikit::igfx::IGfx* graphics) override;
  // The lines over the lane curve's height, from the overlay strip's left
  // edge to the time axis's right end; the curve masked to the device's
  // drawing rectangle.
  void UpdateBounds() override;
  void OnIdleGui() override;
  void SetHidden(bool hide) override { SetOpacity(hide ? 0.f : 1.f); }
  void SetOpacity(float opacity) override;

  // The lane's row (its value editor and curve editor); null without one.
  DeviceAutomation* PitchRow() const;
  // The lane and its render copy both hold a static value: the grab line shows.
  bool StaticValueShown() const;
  double ValueSemitones() const;
  // Writes a value (clamped to -12..12) as a user's edit.
  void SetValueSemitones(double semitones);
  // The key-snap filter of the curve's points: y in 0..1 to the nearest
  // 1/24 (the lower one at a midpoint) while `snap` holds, else unchanged.
  static double SnapToSemitone(double y, bool snap);
  // The header bar's icon: a note with a plus and a minus sign, white.
  static void DrawIcon(ikit::igfx::IGfx& g, const IRECT& r);

  PitchLines grid;  // "PITCH:PIL"
  PitchLines grabLine;  // "PITCH:PILGRAB"

 private:
  DeviceAutomation* pitchRow = nullptr;  // the lane table's, found once
  bool shownStatic = false;
  double shownValue = 0.0;
};

}  // namespace VELMOR
