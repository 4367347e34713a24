// The pitch device's model, state text and render hand-over.
// Thread: ui, except PitchDSP::Render (render worker).
#include "devices/models/PitchDevice.h"

#include <array>
#include <exception>

#include "devices/generators/PitchRender.h"
#include "devices/models/DeviceKinds.h"
#include "devices/models/LaneTable.h"
#include "render/BezierEvaluation.h"
#include "render/DeviceTextNumbers.h"

namespace VELMOR {

namespace {

// Pitch stores 0..1 for -12..12 semitones.
const std::array<LaneEntry, 1>& PitchLanes() {
  // Built once on the first call and shared by the device and its render part. The two conversions
  // must stay inverses: 6 semitones are stored as 18 / 24 = 0.75, and 0.75 * 24 - 12 gives 6
  // again. A curve end of 0.5 therefore means no shift.
  static const std::array<LaneEntry, 1> table = {
      LaneEntry{.options = {.key = "Pitch",
                            .label = "Pitch",
                            .low = -12.0,
                            .high = 12.0,
                            .def = 0.0,
                            .unit = "st",
                            .toolTipTitle = "Pitch (semitones):",
                            .curveEnds = 0.5,
                            .labelFraction = 0.4,
                            .fromDisplay = [](double semitones) { return (semitones + 12.0) / 24.0; },
                            .toDisplay = [](double v) { return v * 24.0 - 12.0; },
                            .colorKey = "Devices.Pitch.Automation"}},
  };
  return table;
}

}  // namespace

PitchDSP::PitchDSP() {
  isEffect = true;
  render = [this] { Render(); };
}

void PitchDSP::Render() {
  // A negative length counts as zero, which also keeps the fallback below from evaluating the
  // curve for no samples.
  const int n = std::max(signalLength, 0);
  std::vector<double> table = PitchTableOf(GeneratorLaneAt(*this, PitchLanes(), 0), n);
  // When the lane yields no table for n samples, the curve is evaluated afresh from the copied
  // points, so the worker does not need the device's own curve.
  if (table.empty() && n > 0) BezierEvaluation::GetBezierData(&table, n, &pitchPoints);
  TransposeChannels(table, dryLeft, dryRight, wetLeft, wetRight, [this] { return Aborted(); });
}

void PitchDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  processing = std::make_shared<PitchDSP>();
  ConstructDevice(KindOf(Pitch), processing, hostIn, chainIn);
  // Fills pitchLane through the pointer passed in, so it has to run before the lane is used on the
  // next line.
  AddTableLanes(*this, PitchLanes(), {&pitchLane});
  pitchLane->UseValue = false;  // a new pitch device follows its (flat) curve
}

void PitchDevice::StringToState(StorageProcessor::StorageItem* item, const std::string& text) {
  if (item == nullptr) return;
  // An element that cannot be read keeps the field's value.
  try {
    if (const StorageItem* mix = item->Find("DSP-Mix"))
      if (auto v = DeviceTextNumbers::Finite(mix, text); v && mixLane != nullptr)
        mixLane->Value = mixLane->HeldInRange(*v);
  } catch (const std::exception&) {
  }
  if (const StorageItem* chain = item->Find("BezierChain"); chain != nullptr && pitchLane != nullptr) {
    // A render is requested only when the chain reports that it took the text.
    if (pitchLane->Curve().StringToChain(chain->GetContent(text), false, true)) needsUpdate = true;
  }
}

void PitchDevice::ScaleInTime(bool apply, double factor) {
  if (apply && pitchLane != nullptr) pitchLane->Curve().ScaleTime(factor);
}

bool PitchDevice::TakeChanged() {
  if (pitchLane == nullptr) return false;
  // Reading clears the mark, so one edit is reported once and a second call returns false until
  // the curve changes again.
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
  // With no processing part or no lane there is nothing to hand over, which counts as equal.
  return pitch == nullptr || pitchLane == nullptr || pitchLane->Curve().PointsAreEqual(&pitch->pitchPoints);
}

}  // namespace VELMOR
