// The wave designer device's model, state text and render hand-over.
// Thread: ui, except WaveDesignerDSP::Render (render worker).
#include "devices/models/WaveDesignerDevice.h"

#include "devices/generators/WaveDesignerRender.h"
#include "devices/models/DeviceKinds.h"
#include "render/DeviceTextNumbers.h"
#include "foundation/StringUtils.h"
#include "render/BezierEvaluation.h"

namespace VELMOR {

WaveDesignerDSP::WaveDesignerDSP() {
  isEffect = false;
  render = [this] { Render(); };
}

void WaveDesignerDSP::Render() {
  const int n = std::max(signalLength, 0);
  BezierEvaluation::GetBezierData(&curveTable, n, &points);
  RenderDesignedWave(curveTable, n, std::max(tailLength, 0), windowStart, windowEnd, wetLeft, wetRight, abortCheck);
}


void WaveDesignerDevice::UseCurve(BezierChainModel* editorCurve) {
  BezierChainModel* next = editorCurve != nullptr ? editorCurve : &ownCurve;
  if (next == curve) return;
  next->Name = curve->Name;
  next->DataRangeStart = curve->DataRangeStart;
  next->DataRangeEnd = curve->DataRangeEnd;
  next->Points = curve->GetPointsCopy();
  next->OrderPoints(false);
  next->OnChange = curve->OnChange;
  curve = next;
}

void WaveDesignerDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  processing = std::make_shared<WaveDesignerDSP>();
  ConstructDevice(KindOf(WaveDesigner), processing, hostIn, chainIn);
  curve->Name = "DESIGN:BezierChain";
  curve->SetLengthSource(chain != nullptr ? chain->CurveLength() : nullptr);
  // The cycle is drawn over the middle half of the chain's time axis.
  curve->DataRangeStart = kWindowStart;
  curve->DataRangeEnd = kWindowEnd;
  curve->ResetPoints(false, false, false);
  // Both ends stay at output 0: every designed cycle starts and ends there.
  for (auto& end : {curve->Points.front(), curve->Points.back()}) {
    end->fixedy = true;
    end->yperc = 0.5;
  }
  curve->Points.front()->bxp = 0.5;
  curve->Points.front()->byp = 0.5;
  curve->AddPoint(0.25, 1.0, 0.5, 0.5, false, false, true, {}, {}, true);
  curve->AddPoint(0.75, 0.0, 0.5, 0.5, false, false, true, {}, {}, true);
  curve->Changed = false;
  curve->OnChange = [this] { needsUpdate = true; };
}

std::string WaveDesignerDevice::StateToString() { return Tag("BezierChain", curve->ChainToString()); }

void WaveDesignerDevice::StringToState(StorageProcessor::StorageItem* item, const std::string& text) {
  if (item == nullptr) return;
  DeviceTextNumbers::ReadElement(*item, "BezierChain", [&](const StorageItem& e) {
    if (!curve->StringToChain(e.GetContent(text), false, true)) return;
    // The crop to 0..1 makes the end points anew, without their flags: a
    // designer's ends stay fixed in y, as Construct made them.
    if (!curve->Points.empty()) {
      curve->Points.front()->fixedy = true;
      curve->Points.back()->fixedy = true;
    }
    needsUpdate = true;
  });
}

void WaveDesignerDevice::ScaleInTime(bool apply, double factor) {
  if (apply) curve->ScaleTime(factor);
}

bool WaveDesignerDevice::TakeChanged() {
  const bool changed = curve->Changed;
  curve->Changed = false;
  return changed;
}

void WaveDesignerDevice::SyncDeviceState() {
  auto* designer = processing.get();
  if (designer == nullptr) return;
  designer->points = curve->GetPointsCopy();
  designer->windowStart = curve->DataRangeStart;
  designer->windowEnd = curve->DataRangeEnd;
}

bool WaveDesignerDevice::DeviceStateEquals() const {
  const auto* designer = processing.get();
  return designer == nullptr || curve->PointsAreEqual(&designer->points);
}

}  // namespace VELMOR
