// VELMOR::LaneModel: one automatable parameter of a device as its model holds
// it: a constant (static mode) or a curve over the kick's length (automation
// mode), its key and caption, the converters between shown and stored units,
// the settings of its automation adjuster, the render-side record (State) it
// fills before every render and compares after it, and its lane text.
// The lane's row on screen (engine/DeviceAutomation) derives from it and
// binds the curve and the adjuster settings it edits.
// Thread: ui. The State is shared with the render worker only while no render
// runs (the copy) or while one runs (the worker's table); see LaneState.h.
// Owns nothing: the curve and the adjuster settings are bound by the row, the
// State belongs to the device's processing part.
#pragma once

#include <functional>
#include <string>

#include "foundation/DrawAdjusterSettings.h"
#include "render/BezierChainModel.h"
#include "render/LaneState.h"

namespace VELMOR {

class LaneModel {
 public:
  using State = LaneState;
  using Converter = std::function<double(double)>;

  virtual ~LaneModel() = default;
  LaneModel(const LaneModel&) = delete;
  LaneModel& operator=(const LaneModel&) = delete;

  // The lane's curve and its automation adjuster's settings.
  BezierChainModel& Curve() { return *mCurve; }
  const BezierChainModel& Curve() const { return *mCurve; }
  DrawAdjusterSettings& AdjusterSettings() { return *mAdjuster; }
  const DrawAdjusterSettings& AdjusterSettings() const { return *mAdjuster; }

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
  // adjuster cannot read. Otherwise all or nothing: false, with the lane
  // unchanged, when "Value", "UseValue" or the curve cannot be read. Never
  // throws. OnTextRead runs afterwards either way.
  bool StringToAutomation(const std::string& text);

  State* state = nullptr;
  std::string Key = "not set";
  std::string Label = "init";
  double Value = 0.5;    // stored units
  bool UseValue = true;  // static mode
  bool StaticOnly = false;
  // Shown -> stored and stored -> shown, as the value editor converts.
  Converter FromDisplay = [](double x) { return x; };
  Converter ToDisplay = [](double x) { return x; };

 protected:
  LaneModel() = default;
  // The curve and the adjuster settings the lane reads and writes; they
  // must outlive the lane's use of them.
  void Bind(BezierChainModel& curve, DrawAdjusterSettings& adjuster) {
    mCurve = &curve;
    mAdjuster = &adjuster;
  }
  // After a lane text was read, whether or not it could be.
  virtual void OnTextRead() {}

 private:
  BezierChainModel* mCurve = nullptr;
  DrawAdjusterSettings* mAdjuster = nullptr;
};

}  // namespace VELMOR
