// VELMOR::NoteEnvelopePanel: the note envelope's panel over the work area,
// opened from the switch in the output panel: a click catcher over the
// main window (a press beside the panel closes it), the panel, the curve
// (start point and the four stage points, whose points can be dragged, and
// whose attack, decay and release lines bend under a drag) with its on/off
// lamp, and the four stage knobs (attack, decay and release show
// milliseconds, sustain percent). Moving a point opens one host gesture
// for its stage's parameter and keeps it open until the mouse is released
// or leaves the curve; knobs and curve stay in step through the model.
// Points can be selected (all of them from the curve's right-click menu or
// Ctrl+A); a drag on one of several selected points moves them together,
// and a drag that moved points is one undo step.
// Thread: ui. Owns its planes, knobs and selection; the model, the hub and
// its context menu are observed.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "planes/Plane.h"
#include "widgets/Knob.h"
#include "widgets/RightClickMenu.h"

namespace ikit::igfx {
class IGfx;
}

namespace VELMOR {

class Hub;
class NoteEnvelopeModel;
struct BezierSplinePoint;

class NoteEnvelopePanel {
 public:
  static constexpr double kLongestMs = 4000.0;  // of attack, decay and release
  static constexpr double kTimeExponent = 2.66;

  // A knob value (0..100) as the stage time it shows, and back.
  static double KnobToMs(double value, double longest = kLongestMs);
  static double MsToKnob(double ms, double longest = kLongestMs);

  struct Links {
    std::function<void(int)> BeginChange = [](int) {};  // host parameter index
    std::function<void(int)> EndChange = [](int) {};
    std::function<void(bool)> SetOn = [](bool) {};      // the lamp was clicked
    std::function<void()> Redraw = [] {};               // the main window follows
    std::function<void()> Edited = [] {};               // a bend ended: the state changed
  };

  // The envelope's curve as the notes play it, sampled across `area` (x 0
  // to 1 over its width, level 0 to 1 from its bottom to its top).
  static void DrawEnvelopeLine(ikit::igfx::IGfx& g, const NoteEnvelopeModel& model, const IRECT& area,
                               const ikit::igfx::IColor& color, float width, float opacity);
  // The ON/OFF button: a rounded box in `fill` (faint while off) with its text.
  static void DrawOnOffButton(ikit::igfx::IGfx& g, const IRECT& r, bool on, const ikit::igfx::IColor& fill,
                              const ikit::igfx::IColor& text);

  NoteEnvelopePanel() = default;
  // The open menu's rows call back into the panel: the menu closes first.
  ~NoteEnvelopePanel();
  NoteEnvelopePanel(const NoteEnvelopePanel&) = delete;
  NoteEnvelopePanel& operator=(const NoteEnvelopePanel&) = delete;

  void Construct(VELMOR::Hub* hub, NoteEnvelopeModel* model, Links links);
  // The panel in the middle of the content area `master` (half its width and
  // height), which the catcher covers.
  void UpdateBounds(const IRECT& master);
  // Attaches (open request) or removes (close request) the seven planes at
  // the z-index; the knobs follow the model on opening.
  void OnIdle(ikit::igfx::IGfx* g, int zIndex);
  // The knobs take the model's values without notifying.
  void SyncKnobs();

  // A point of the curve was moved by the user (the curve's point-moved
  // step): the host hears that its stage begins to change, once per gesture
  // (a group drag keeps one gesture open for each stage it moves).
  void PointMoved(BezierSplinePoint* point);
  // Mouse released or left the curve: the open gestures end.
  void EndGesture();

  // The right-click menu beside (x, y): its selection rows, in the curve
  // editor's look with the panel colour as accent.
  ContextMenu::Menu GetContextMenu(float x, float y);
  void OpenContextMenu(float x, float y);
  // Selection: every point of the curve (the start point too), or none.
  void SelectAll();
  void ClearSelection();
  bool IsSelected(const BezierSplinePoint* point) const;
  size_t SelectedCount() const;

  VELMOR::Hub* Hub = nullptr;
  NoteEnvelopeModel* Model = nullptr;
  Links Owner;
  // The curve, its points, marker and ON/OFF button; the button's text (the
  // main object links both to the skin).
  VelmorColor CurveColor{ikit::igfx::IColor(255, 0, 250, 184)};
  VelmorColor SwitchTextColor{ikit::igfx::IColor(255, 255, 255, 255)};
  Plane Background;  // ":PL_BG"
  Plane Panel;       // ":PL"
  Plane Curve;       // the curve and its lamp
  std::array<Knob, 4> Knobs;
  bool Shown = false;
  bool OpenRequest = false;
  bool CloseRequest = false;
  bool GestureOpen() const { return !mGestures.empty(); }
  // The stage gesture begun last; -1 when none is open.
  int GestureParam() const { return mGestures.empty() ? -1 : mGestures.back(); }
  bool MenuOpen = false;  // the right-click menu this panel opened is up
  IRECT SwitchRect;  // the ON/OFF button in the curve's top-right corner
  BezierSplinePoint* Dragged = nullptr;
  bool PointsMoved = false;  // the drag under way moved a point
  // The point that starts the line being bent (start point: attack, attack
  // peak: decay, sustain end: release), and whether the bend moved.
  BezierSplinePoint* Bent = nullptr;
  bool BendMoved = false;
  // The bendable line under the pointer (within the grab radius of the
  // drawn curve): the point that starts it, or null.
  BezierSplinePoint* SegmentAt(float x, float y) const;
  // Moves the line's handle by a pointer step (pixels), inside the box
  // between the line's two points, and publishes the handles.
  void Bend(BezierSplinePoint& p, float dx, float dy);
  // Where the curve's unit square is drawn: its plane less 5 % on the left
  // and right, levels between 10 % and 90 % of its height.
  IRECT CurveArea() const;

 private:
  // A selected point where a group drag found it.
  struct Held {
    std::shared_ptr<BezierSplinePoint> Point;
    double X = 0.0, Y = 0.0;
  };

  void Press(float x, float y, const ikit::igfx::IMouseMod& mod);
  void Drag(float x, float y, float dx, float dy);
  void Release(float x, float y, const ikit::igfx::IMouseMod& mod);
  // Escape and Ctrl+A; whether the key was handled.
  bool Key(const ikit::igfx::IKeyPress& key);
  // Moves the group by the pointer's offset from the press, in curve order,
  // each point through the model's constraints.
  void DragGroup(float x, float y);
  void DrawCurve(ikit::igfx::IGfx& g, const IRECT& r);
  float PointX(double xperc) const;
  float PointY(double yperc) const;
  IRECT SegmentBox(const BezierSplinePoint& p) const;

  std::vector<std::weak_ptr<BezierSplinePoint>> mSelection;  // points a state load replaced drop out
  std::vector<Held> mGroup;   // the selection under a group drag, in curve order
  std::vector<int> mGestures;  // host parameters with an open gesture, in the order begun
  RightClickMenu mMenu;
};

}  // namespace VELMOR
