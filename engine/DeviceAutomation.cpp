// The lane row: construction over its lane, range, the edits the manager takes.
// Thread: ui.
#include "engine/DeviceAutomation.h"

#include "engine/DeviceFrame.h"
#include "engine/DeviceManager.h"
#include "render/ThumpkinDevice.h"

namespace VELMOR {

namespace {

// The value editor's drag across the whole range when a lane names none.
constexpr int kLaneDragPixels = 300;

}  // namespace

DeviceAutomation::DeviceAutomation(DeviceFrame& frameIn, LaneModel& laneIn)
    : lane(laneIn),
      frame(&frameIn),
      device(&frameIn.device),
      hub(frameIn.manager.Hub),
      LaneColor(ikit::igfx::IColor(255, 128, 0, 255)) {
  lane.MoveCurveInto(curve, adjuster);
}

DeviceAutomation::~DeviceAutomation() {
  lane.OnTextRead = [] {};
  if (&lane.Curve() == &curve) lane.TakeCurveBack();
}

void DeviceAutomation::Construct(const std::shared_ptr<VarTable::Var>& rowIn) {
  const LaneOptions& options = lane.Options;
  const std::string& name = lane.Key;
  row = rowIn;
  if (rowIn) {
    rowIn->Name = lane.Label;
    rowIn->Length = options.rowLength;
  }

  ConstructIn(hub, name, nullptr);
  DrawStyle = false;

  variable.Construct(hub, name + ":Variable", -1, nullptr, nullptr, nullptr, false);
  // Every edit through the value editor marks the lane and runs the
  // device's change callback.
  variable.Changer.OnChange = [this] {
    mValueEdited = true;
    mOnValueChange();
  };

  curve.Construct(hub, name + ":BezierChain");
  controls.ConstructIn(hub, name + ":P_AutoControl", nullptr);
  controls.DrawStyle = false;
  ConstructRow();

  // The value editor over the lane's value, as the device added the lane;
  // the value itself stays as the lane has it.
  VarChanger& changer = variable.Changer;
  changer.Kind = VarChanger::Double;
  changer.BoundDouble = &lane.Value;
  changer.SetRange(options.low, options.high, options.def, options.precision,
                   options.resolution > 0 ? options.resolution : kLaneDragPixels, options.fromDisplay,
                   options.toDisplay);
  if (options.customText) changer.CustomText = options.customText;
  variable.UnitText = options.unit;
  mOnValueChange = [d = device] { d->requestUpdate(); };
  ToolTipTitle = options.toolTipTitle;
  LabelFraction = options.labelFraction;
  // A lane text read: the editor opens or closes as its adjuster says.
  lane.OnTextRead = [this] { SetActive(adjuster.IsOn); };
}

VarChanger* DeviceAutomation::SetRange(double low, double high, double def, std::function<void()>* onChange,
                                       Converter fromDisplay, Converter toDisplay) {
  VarChanger& changer = variable.Changer;
  changer.Kind = VarChanger::Double;
  changer.BoundDouble = &lane.Value;
  changer.SetRange(low, high, def, 2, kLaneDragPixels, std::move(fromDisplay), std::move(toDisplay));
  changer.SetValue(def, true);
  lane.FromDisplay = changer.ToValue;
  lane.ToDisplay = changer.ToDisplay;
  lane.Low = changer.Min;
  lane.High = changer.Max;
  if (onChange != nullptr) mOnValueChange = [onChange] { (*onChange)(); };
  return &changer;
}

std::shared_ptr<VarTable::Var> DeviceAutomation::GetVar() const { return row.lock(); }

bool DeviceAutomation::TakeCurveEdit() {
  // The curve's own idle step consumes Changed (asking for a render); a
  // finished edit stays marked until its owner takes it.
  const bool edited = curve.EditCommitted;
  curve.EditCommitted = false;
  return edited;
}

bool DeviceAutomation::TakeValueEdited() {
  const bool edited = mValueEdited;
  mValueEdited = false;
  return edited;
}

}  // namespace VELMOR
