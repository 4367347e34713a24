// The lane row: construction, range, the edits the manager takes.
// Thread: ui.
#include "engine/DeviceAutomation.h"

#include "render/DeviceDSP.h"
#include "engine/ThumpkinDevice.h"

namespace VELMOR {
DeviceAutomation::DeviceAutomation() : LaneColor(ikit::igfx::IColor(255, 128, 0, 255)) { Bind(curve, adjuster); }

DrawAdjuster DeviceAutomation::DefaultAdjuster() {
  DrawAdjuster adjuster;
  adjuster.OffWeight = 0.3f;
  return adjuster;
}

void DeviceAutomation::Construct(VELMOR::Hub* hubIn, VelmorThumpkin* ownerIn, ThumpkinDevice* deviceIn,
                                 const std::string& name, const std::shared_ptr<VarTable::Var>& rowIn) {
  hub = hubIn;
  owner = ownerIn;
  device = deviceIn;

  auto record = std::make_shared<State>();
  record->lane = this;
  state = record.get();
  if (device != nullptr && device->dsp) device->dsp->laneStates.push_back(std::move(record));

  row = rowIn;
  if (rowIn) rowIn->Name = Label;

  ConstructIn(hub, name, nullptr);
  DrawStyle = false;

  variable.Construct(hub, name + ":Variable", -1, nullptr, nullptr, nullptr, false);
  // Every edit through the value editor marks the lane and runs the
  // device's change callback (installed by SetRange).
  variable.Changer.OnChange = [this] {
    mValueEdited = true;
    mOnValueChange();
  };

  curve.Construct(hub, name + ":BezierChain");
  curve.ResetPoints(false, false, false);
  SetCurveEnds(1.0, 1.0);
  if (device != nullptr) curve.SetOnChange([d = device] { d->requestUpdate(); });

  controls.ConstructIn(hub, name + ":P_AutoControl", nullptr);
  controls.DrawStyle = false;
  ConstructRow();
}

VarChanger* DeviceAutomation::SetRange(double low, double high, double def, std::function<void()>* onChange,
                                       Converter fromDisplay, Converter toDisplay) {
  VarChanger& changer = variable.Changer;
  changer.Kind = VarChanger::Double;
  changer.BoundDouble = &Value;
  changer.SetRange(low, high, def, 2, 300, std::move(fromDisplay), std::move(toDisplay));
  changer.SetValue(def, true);
  FromDisplay = changer.ToValue;
  ToDisplay = changer.ToDisplay;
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
