// The oscillator's editor over the work area: the pitch curve's editor (its
// x over the work area's time axis, its y over the pitch axis's span of
// 0..1, as the root-note panel's: the view's height without a pitch axis),
// the keyboard strip over the pitch axis's plane (at the view's left edge
// without one; keys over the same span, the right button zooming and
// scrolling the axis), and the phase-start handle "P" at the top of the
// time axis with its line down the view.
//
//   key click    the hovered point (or, with two or more selected, the
//                selection's lowest point) goes to the key's centre
//   key drag     the same for the key under the pointer, step by step
//   handle drag  the phase start follows the pointer (0..1 of the kick)
//   handle click toggles the phase inversion
// With the main object's global phase on, the handle and its line are inert.
// The curve editor shares the model's points: point moves show in the model
// at once; insertions, deletions, replaced curves (state texts) and the
// switch between a linear and a logarithmic time axis are handed over at the
// idle step (Sync).
// Thread: ui. Owns its curve editor, keyboard and handle plane; the
// oscillator and the root-note panel are observed.
#pragma once

#include <memory>
#include <vector>

#include "curves/BezierChain.h"
#include "devices/models/OscillatorDevice.h"
#include "frames/CurveEditorLink.h"
#include "frames/OscillatorRootNotePanel.h"
#include "graphics/IGraphicsTypes.h"
#include "planes/Plane.h"
#include "widgets/KeyBoard.h"

namespace VELMOR {

class DeviceManager;

class OscillatorPitchEditor {
 public:
  OscillatorPitchEditor(OscillatorDevice& oscillator, DeviceManager& manager, OscillatorRootNotePanel& rootNote);

  void Attach(ikit::igfx::IGfx* graphics, int z);
  void Detach(ikit::igfx::IGfx* graphics);
  void UpdateBounds();
  void SetHidden(bool hide);
  void SetOpacity(float opacity);
  // Hands curve changes between the editor and the model.
  void Sync();
  // Shows link mode on the curve and tags the root note's linked point.
  void SyncLink();
  static constexpr const char* kRootNoteTag = "OSCRootNote";

  // ---- Phase-start handle ----
  bool GlobalPhase() const;
  IRECT PhaseStartRect() const;
  void UpdatePhaseStartPlane();
  void DrawPhaseStart(ikit::igfx::IGfx& g);

  // ---- Keyboard ----
  IRECT KeyboardRect() const;
  // The curve position of a key's centre.
  double KeyCentre(int keyIndex) const;
  // A key chosen by a click or drag: moves the point(s) to its centre.
  void KeyChosen(int keyIndex);

  // ---- Labels of the curve's points ----
  // The note at a pixel height of the curve's plane, and its frequency.
  double NoteAt(float y) const;
  double FrequencyOf(double note) const;
  double ReferenceA4() const;
  // The colour of a pitch over the keyboard's range, half saturated.
  ikit::igfx::IColor PitchColor(double hz) const;
  // Short: " A4 +12" and " / 440.0 Hz" (shown with the main window's
  // "ShowFreqLabels"); long, for the hovered point, adds " / t ms " and
  // colours the note by its pitch over the keyboard's range.
  BezierChain::TagSystem::Tag PointLabel(const Point& p, bool withTime) const;

  BezierChain chain;  // "OSC:BezierChain"
  KeyBoard keyboard;  // "KeyBoard"
  Plane phaseStart;   // "Plane:PhaseStart"
  // The phase-start handle's body; the frame links it to the skin.
  VelmorColor phaseStartBody{ikit::igfx::IColor(255, 0x2a, 0x22, 0x4a)};

 private:
  void InstallCurveHandlers();
  void InstallKeyboardHandlers();
  void InstallPhaseHandlers();
  // Hands the panel's share of the plane's pointer events to the panel; a
  // press elsewhere on the curve in link mode picks the hovered point.
  void RoutePanelEvents(Plane& p, bool picksInLinkMode);
  IRECT ViewRect() const;
  // The work area's pitch axis, null without one.
  DataPixelBridge* PitchAxis() const;

  OscillatorDevice& osc;
  DeviceManager& manager;  // the oscillator's frame's
  OscillatorRootNotePanel& rootNote;
  CurveEditorLink curveLink{osc.pitchCurve, chain, osc};  // shared points, the time axis's scale
  bool phaseDragging = false;
  bool toRootNote = false;  // a press on the root-note panel: its gesture goes there
  bool linkPress = false;   // a press that picked a point for the root note's link
  bool linkModeShown = false;
  VelmorColor savedNodeColor;
  const BezierSplinePoint* taggedPoint = nullptr;  // compared only
};

}  // namespace VELMOR
