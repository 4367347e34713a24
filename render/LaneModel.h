// VELMOR::LaneModel: one automatable parameter of a device as its model holds
// it: a constant (static mode) or a curve over the kick's length (automation
// mode), its key and caption, the converters between shown and stored units,
// the settings of its automation adjuster, the render-side record (State) it
// fills before every render and compares after it, its lane text, and the
// options it was added with (LaneOptions: its range and how its row shows
// it).
// The lane's row on screen (engine/DeviceAutomation, built by the device's
// frame) lends the lane its curve editor and adjuster: the lane's curve moves
// into the editor and comes back when the row goes (MoveCurveInto,
// TakeCurveBack).
// Thread: ui. The State is shared with the render worker only while no render
// runs (the copy) or while one runs (the worker's table); see LaneState.h.
// Owns its curve and adjuster settings while no row has them; the State
// belongs to the device's processing part.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "foundation/DrawAdjusterSettings.h"
#include "render/BezierChainModel.h"
#include "render/LaneState.h"

namespace VELMOR {

// One automation lane as a device asks for it (ThumpkinDevice::AddLane).
// Every member has an initialiser, so that a table may name only the ones
// it sets (designated initialisers).
struct LaneOptions {
  using Converter = std::function<double(double)>;
  std::string key{};    // the lane's element in the state text; unique within the device
  std::string label{};  // the row's caption
  double low = 0.0;     // range and default in shown units
  double high = 1.0;
  double def = 0.5;
  std::string unit{};
  std::string toolTipTitle = "Device Automation";
  double curveEnds = 1.0;      // height (0..1) of both ends of the flat default curve
  double rowLength = 1.0;      // the row's height weight in the lane table
  double labelFraction = 0.5;  // share of the row the label takes
  Converter fromDisplay = [](double x) { return x; };  // shown -> stored
  Converter toDisplay = [](double x) { return x; };    // stored -> shown
  int precision = 2;   // decimals of the shown value
  int resolution = 0;  // pixels of drag across the whole range; 0: the value editor's 300
  std::function<std::string(double)> customText{};  // the shown value's text; empty: the number
  std::optional<double> start{};                    // a start value other than the default (shown units)
  // The skin colour key of the lane's colour on screen; empty: the base
  // lane colour (the common lanes have theirs).
  std::string colorKey{};
};

class LaneModel {
 public:
  using State = LaneState;
  using Converter = std::function<double(double)>;

  // A flat curve at full height, the adjuster as DefaultAdjuster gives it.
  LaneModel();
  // The automation adjuster's settings as a fresh lane has them (OffWeight 0.3).
  static DrawAdjusterSettings DefaultAdjuster();
  virtual ~LaneModel() = default;
  LaneModel(const LaneModel&) = delete;
  LaneModel& operator=(const LaneModel&) = delete;

  // The lane's curve and its automation adjuster's settings.
  BezierChainModel& Curve() { return *mCurve; }
  const BezierChainModel& Curve() const { return *mCurve; }
  DrawAdjusterSettings& AdjusterSettings() { return *mAdjuster; }
  const DrawAdjusterSettings& AdjusterSettings() const { return *mAdjuster; }

  // Sets the converters and the range (low, high and def in shown units,
  // either order) and Value to the default, held within the range.
  void SetRange(double low, double high, double def, Converter fromDisplay, Converter toDisplay);
  // Sets Value from a shown value: converted to stored units and held
  // within the range; a value that converts to no number changes nothing.
  void SetShownValue(double shown);

  // Heights of the curve's first and last points (a flat default curve);
  // not reported as an edit.
  void SetCurveEnds(double first, double last);

  // Render state: copies value, mode, converters and a private copy of the
  // curve's points into `into`; and whether those still equal the lane
  // (corner radii included, the insert preview point left out).
  void CopyInto(State& into) const;
  bool EqualsCopy(const State& copy) const;

  // The lane text: "Value", "UseValue", "DrawAdjuster" and "BezierChain",
  // without an enclosing element.
  std::string AutomationToString() const;
  // The same text from its parts (the curve's own text as it stands).
  static std::string LaneText(double value, bool useValue, const DrawAdjusterSettings& adjuster,
                              const std::string& curveText);
  // Reads a lane text; missing or empty elements keep their fields, numbers
  // that are not finite count as missing, and so do adjuster values the
  // adjuster cannot read. A "Value" outside the range is held at its nearer
  // end, and the curve (read cropped) keeps its heights within 0 to 1; each
  // is noted (ReadReport). Otherwise all or nothing: false, with the lane
  // unchanged, when "Value", "UseValue" or the curve cannot be read. Never
  // throws. OnTextRead runs afterwards either way.
  bool StringToAutomation(const std::string& text);

  // The row on screen: moves the lane's curve into the editor's and copies
  // the adjuster settings into the row's adjuster; the lane then reads and
  // writes those, which must stay until TakeCurveBack. TakeCurveBack moves
  // the curve back into the lane (without the editor's links: data bridge,
  // keyboard snap, hover and selection) and copies the settings back.
  void MoveCurveInto(BezierChainModel& editor, DrawAdjusterSettings& adjuster);
  void TakeCurveBack();
  bool CurveLent() const { return mCurve != &mOwnCurve; }

  State* state = nullptr;
  std::string Key = "not set";
  std::string Label = "init";
  double Value = 0.5;    // stored units
  bool UseValue = true;  // static mode
  bool StaticOnly = false;
  // Shown -> stored and stored -> shown, as the value editor converts.
  Converter FromDisplay = [](double x) { return x; };
  Converter ToDisplay = [](double x) { return x; };
  // The range in stored units (either order), as the value editor holds it.
  double Low = 0.0;
  double High = 1.0;
  // How the device added the lane (AddLane); its row is built from them.
  LaneOptions Options;
  // After a lane text was read, whether or not it could be (the row opens or
  // closes its editor).
  std::function<void()> OnTextRead = [] {};

  // A stored value read from a state held within [Low, High] (either
  // order), noted (ReadReport) when it was outside.
  double HeldInRange(double value) const;

 private:
  BezierChainModel mOwnCurve;
  DrawAdjusterSettings mOwnAdjuster;
  BezierChainModel* mCurve = &mOwnCurve;
  DrawAdjusterSettings* mAdjuster = &mOwnAdjuster;
};

}  // namespace VELMOR
