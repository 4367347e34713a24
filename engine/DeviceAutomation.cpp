// The lane model: construction, range, render-state copy and comparison.
// Thread: ui.
#include "engine/DeviceAutomation.h"

#include "render/DeviceDSP.h"
#include "engine/ThumpkinDevice.h"

namespace VELMOR {
namespace {

// The curve's points as a render sees them: every point but the insert
// preview, which GetPointsCopy leaves out.
bool SamePoints(const SplinePointList& live, const SplinePointList& copy) {
  size_t j = 0;
  for (const auto& point : live) {
    if (!point || point->temp) continue;
    if (j >= copy.size() || !copy[j]) return false;
    const BezierSplinePoint& a = *point;
    const BezierSplinePoint& b = *copy[j++];
    if (a.xperc != b.xperc || a.yperc != b.yperc || a.bxp != b.bxp || a.byp != b.byp) return false;
    if (a.fixedx != b.fixedx || a.fixedy != b.fixedy || a.deleteable != b.deleteable) return false;
    if (a.tags != b.tags || a.dblattri != b.dblattri || a.ownerptr != b.ownerptr) return false;
    if (a.smooth != b.smooth) return false;  // the corner radius changes the rendered table
  }
  return j == copy.size();
}

}  // namespace

DeviceAutomation::DeviceAutomation() : LaneColor(ikit::igfx::IColor(255, 128, 0, 255)) {}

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
  if (onChange != nullptr) mOnValueChange = [onChange] { (*onChange)(); };
  return &changer;
}

std::shared_ptr<VarTable::Var> DeviceAutomation::GetVar() const { return row.lock(); }

void DeviceAutomation::SetCurveEnds(double first, double last) {
  if (curve.Points.empty()) return;
  curve.Points.front()->yperc = first;
  curve.Points.back()->yperc = last;
  curve.OrderPoints(false);
  curve.Changed = false;
}

void DeviceAutomation::CopyInto(State& into) const {
  into.value = Value;
  into.useValue = UseValue;
  into.staticOnly = StaticOnly;
  into.points = curve.GetPointsCopy();
  into.fromDisplay = variable.Changer.ToValue;
  into.toDisplay = variable.Changer.ToDisplay;
}

bool DeviceAutomation::EqualsCopy(const State& copy) const {
  return Value == copy.value && UseValue == copy.useValue && SamePoints(curve.Points, copy.points);
}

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
