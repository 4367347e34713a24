// The pitch device's model, state text and render hand-over.
// Thread: ui, except PitchDSP::Render (render worker).
#include "devices/models/PitchDevice.h"

#include <exception>

#include "devices/generators/PitchRender.h"
#include "devices/models/DeviceKinds.h"
#include "render/DeviceTextNumbers.h"
#include "render/BezierEvaluation.h"

namespace VELMOR {

PitchDSP::PitchDSP() {
  isEffect = true;
  render = [this] { Render(); };
}

void PitchDSP::Render() {
  const int n = std::max(signalLength, 0);
  const LaneState* lane = OwnLane(0);
  GeneratorLane pitch = GeneratorLane::Fixed(0.5);
  if (lane != nullptr) pitch = lane->ReadsConstant() ? GeneratorLane::Fixed(lane->value) : GeneratorLane::Table(lane->table);
  std::vector<double> table = PitchTableOf(pitch, n);
  if (table.empty() && n > 0) BezierEvaluation::GetBezierData(&table, n, &pitchPoints);
  TransposeChannels(table, dryLeft, dryRight, wetLeft, wetRight, [this] { return Aborted(); });
}

void PitchDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  processing = std::make_shared<PitchDSP>();
  ConstructDevice(KindOf(Pitch), processing, hostIn, chainIn);
  LaneOptions options;
  options.key = "Pitch";
  options.label = "Pitch";
  options.low = -12.0;
  options.high = 12.0;
  options.def = 0.0;
  options.unit = "st";
  options.toolTipTitle = "Pitch (semitones):";
  options.curveEnds = 0.5;
  options.labelFraction = 0.4;
  options.fromDisplay = [](double semitones) { return (semitones + 12.0) / 24.0; };
  options.toDisplay = [](double v) { return v * 24.0 - 12.0; };
  pitchLane = AddLane(options);
  pitchLane->UseValue = false;  // a new pitch device follows its (flat) curve
}

void PitchDevice::StringToState(StorageProcessor::StorageItem* item, const std::string& text) {
  if (item == nullptr) return;
  // An element that cannot be read keeps the field's value.
  try {
    if (const StorageItem* mix = item->Find("DSP-Mix"))
      if (auto v = DeviceTextNumbers::Finite(mix, text); v && mixLane != nullptr) mixLane->Value = *v;
  } catch (const std::exception&) {
  }
  if (const StorageItem* chain = item->Find("BezierChain"); chain != nullptr && pitchLane != nullptr) {
    if (pitchLane->Curve().StringToChain(chain->GetContent(text), false, true)) needsUpdate = true;
  }
}

void PitchDevice::ScaleInTime(bool apply, double factor) {
  if (apply && pitchLane != nullptr) pitchLane->Curve().ScaleTime(factor);
}

bool PitchDevice::TakeChanged() {
  if (pitchLane == nullptr) return false;
  const bool changed = pitchLane->Curve().Changed;
  pitchLane->Curve().Changed = false;
  return changed;
}

void PitchDevice::SyncDeviceState() {
  if (auto* pitch = processing.get(); pitch != nullptr && pitchLane != nullptr)
    pitch->pitchPoints = pitchLane->Curve().GetPointsCopy();
}

bool PitchDevice::DeviceStateEquals() const {
  const auto* pitch = processing.get();
  return pitch == nullptr || pitchLane == nullptr || pitchLane->Curve().PointsAreEqual(&pitch->pitchPoints);
}

}  // namespace VELMOR
