// The sampler's range overlay: a plane over the whole work area that shows
// where the sample sits in the kick (markers at the destination start and
// end) and turns gestures on the markers into edits of the modifier. It is
// put directly beneath the amplitude curve's editor, which ignores the mouse:
// the overlay decides which events reach the curve.
//
// Zones, from the zero line down to the work area's bottom (the handle
// band); tried in this order, the first one holding the pointer wins:
//   1 Move          between the markers, upper half: moves the sample
//   2 TrimStart     start marker, lower half: cuts the sample's start
//   3 TrimEnd       end marker, lower half: cuts the sample's end
//   4 StretchStart  start marker, upper half: re-speeds from the start
//   5 StretchEnd    end marker, upper half: re-speeds from the end
// No zone: presses, drags and double clicks go to the curve editor. The
// right button always goes to the view port (zoom, scroll). A marker whose
// position is out of view is drawn at the drawing limit; the first drag
// step after grabbing it trims the sample's edge up to that limit (its own
// overflow), so the edge follows the pointer from where it was drawn.
// Thread: ui. Owns its plane; the device, the curve editor and the manager
// are observed.
#pragma once

#include <array>
#include <functional>

#include "curves/BezierChain.h"
#include "devices/models/SamplerDevice.h"
#include "graphics/IGraphicsTypes.h"
#include "planes/Plane.h"

namespace VELMOR {

class DataPixelBridge;
class DeviceManager;

// The pair of orange arrows drawn on a grabbed marker at x, centred on y:
// a box 3u wide and 0.7u tall, a left-pointing triangle in its left 30 % and
// a right-pointing one in its right 30 %.
void DrawRangeHandle(ikit::igfx::IGfx& g, float x, float y, float u);

class SamplerRangeOverlay {
 public:
  enum Zone : int { None = 0, Move = 1, TrimStart = 2, TrimEnd = 3, StretchStart = 4, StretchEnd = 5 };

  SamplerRangeOverlay(SamplerDevice& sampler, DeviceManager& manager, BezierChain& curve);

  // ---- Geometry (pixels of the editor) ----
  float SizeUnit() const;
  // The drawing limits: the view port's left edge, and the left edge of the
  // plane the view port keeps at its right side.
  float LeftLimit() const;
  float RightLimit() const;
  // The work area's top and bottom, the zero line (the scale's 0.5) and the
  // middle of the band below it.
  float Top() const;
  float Bottom() const;
  float ZeroLine() const;
  float LowerMiddle() const { return 0.5f * (ZeroLine() + Bottom()); }
  // The pixel of a sample position; `truncate` drops its fraction first.
  float PixelOf(double position, bool truncate) const;
  // Samples worth d pixels (d >= 0) at the time axis's current zoom.
  double SamplesOf(double pixels) const;
  // Marker positions and overflows from the modifier, then the zones.
  void UpdateMarkers();
  void UpdateZones();
  IRECT MoveZoneRect() const;
  int HitTest(float x, float y) const;
  // The curve editor's rectangle: the destination span, from the display's
  // top (not above the main window's split line) to the zero line.
  void UpdateCurveRect();

  void Draw(ikit::igfx::IGfx& g);

  // ---- Gestures (what the plane's handlers run) ----
  void MouseOver(float x, float y, const ikit::igfx::IMouseMod& mod);
  // Returns whether the press took a zone (else it went to the curve).
  bool Press(float x, float y, const ikit::igfx::IMouseMod& mod);
  void DragBy(float x, float y, float dx, float dy, const ikit::igfx::IMouseMod& mod);
  void Release(float x, float y, const ikit::igfx::IMouseMod& mod);
  void DoubleClick(float x, float y, const ikit::igfx::IMouseMod& mod);

  Plane plane;  // "SAMPLE:P_SampleControl"
  int hoverZone = None;
  bool dragging = false;
  bool edgeGrabbed = false;
  double startOverflow = 0.0;  // <= 0: pixels the start marker lies left of the left limit
  double endOverflow = 0.0;    // >= 0: pixels the end marker lies right of the right limit
  float startHandleX = 0.f;
  float endHandleX = 0.f;
  float halfGrabWidth = 0.f;
  std::array<IRECT, 5> zoneRects;  // zones 1 to 5
  // Runs after every edit of the modifier (the readouts follow).
  std::function<void()> onEdited = [] {};

 private:
  void InstallHandlers();
  DataPixelBridge* Time() const;
  Plane* ViewPortPlane() const;
  // Folds the grabbed marker's overflow into the modifier as a trim.
  void CorrectFirstMove();

  SamplerDevice& device;
  DeviceManager& manager;  // the sampler's frame's
  BezierChain& chain;
  bool rightGesture = false;
};

}  // namespace VELMOR
