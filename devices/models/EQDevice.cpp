// The EQ device's model, state text and render hand-over.
// Thread: ui, except EQDSP::Render (render worker).
#include "devices/models/EQDevice.h"

#include <algorithm>
#include <exception>

#include "devices/models/DeviceKinds.h"
#include "render/DeviceTextNumbers.h"
#include "foundation/StringUtils.h"

namespace VELMOR {

EQDSP::EQDSP() {
  isEffect = true;
  render = [this] { Render(); };
}

void EQDSP::Render() {
  // Both channels always run; the spectrum left behind is the right one's.
  const auto stop = [this] { return Aborted(); };
  eq.FilterChannel(wetLeft, stop);
  if (Aborted()) return;
  eq.FilterChannel(wetRight, stop);
}

EQDevice::EQDevice() {
  ownCurve.Name = "PointChain";
  ownCurve.ResetPoints(true, true, false);
  ownBands.InstallChainHooks();
}


void EQDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  processing = std::make_shared<EQDSP>();
  ConstructDevice(KindOf(EQ), processing, hostIn, chainIn);
  // The editor's frequency axis has 100 steps; the model keeps that length
  // as the editor does when the chain's curves keep theirs.
  static const struct FrequencySteps final : CurveDataBridge {
    double DataToPixel(double position) const override { return position; }
    double PixelToData(float pixelX) const override { return pixelX; }
    int DataSizeSamples() const override { return 100; }
  } kFrequencySteps;
  if (chain != nullptr && chain->CurveLength() != nullptr) ownCurve.SetLengthSource(&kFrequencySteps);
}

void EQDevice::UseCurve(BezierChainModel* editorCurve) {
  BezierChainModel* next = editorCurve != nullptr ? editorCurve : &ownCurve;
  if (next == curve) return;
  // The points move over as text, so that the receiving chain's hooks build
  // its own band filters.
  const std::string text = curve->ChainToString();
  if (!next->StringToChain(text, true, false)) next->ResetPoints(true, true, false);
  curve = next;
}

void EQDevice::TransposeBands(double semitones) {
  if (transposeInEditor) {
    transposeInEditor(semitones);
  } else {
    ownBands.Axis = keyAxis();
    ownBands.TransposeFilters(semitones);
  }
  BandsEdited();
}

void EQDevice::BandsEdited() {
  renderChanged = true;
  needsUpdate = true;
}

std::string EQDevice::StateToString() {
  const std::string freq = freqViewText ? freqViewText() : freqView;
  const std::string gain = gainViewText ? gainViewText() : gainView;
  return Tag("EQ", Tag("EQ-Chain", curve->ChainToString()) + Tag("DPB", freq) + Tag("GDPB", gain)) +
         Tag("PreserveSymmetry", BoolToString(preserveSymmetry));
}

void EQDevice::StringToState(StorageProcessor::StorageItem* item, const std::string& text) {
  if (item == nullptr) return;
  using DeviceTextNumbers::ReadElement;
  // Each element is read on its own; one that cannot be read keeps the field.
  ReadElement(*item, "DSP-Mix", [&](const StorageItem& mix) {
    if (auto v = DeviceTextNumbers::Finite(&mix, text); v && mixLane != nullptr)
      mixLane->Value = std::clamp(*v, 0.0, 1.0);
  });
  if (const StorageItem* eq = item->Find("EQ")) {
    if (const StorageItem* chain = eq->Find("EQ-Chain")) {
      // A curve text that cannot be read is refused whole: the bands stay.
      if (curve->StringToChain(chain->GetContent(text), true, false)) BandsEdited();
    }
    const StorageItem* dpb = eq->Find("DPB");
    const StorageItem* gdpb = eq->Find("GDPB");
    if (dpb != nullptr) freqView = dpb->GetContent(text);
    if (gdpb != nullptr) gainView = gdpb->GetContent(text);
    if ((dpb != nullptr || gdpb != nullptr) && onViewTextRead)
      onViewTextRead(dpb != nullptr ? freqView : std::string(), gdpb != nullptr ? gainView : std::string());
  }
  // Present: on unless its number is 0 (a text that is no number counts as
  // on); missing: off, as texts from before the option were made without it.
  bool symmetry = false;
  if (const StorageItem* ps = item->Find("PreserveSymmetry")) {
    symmetry = true;
    try {
      if (auto v = DeviceTextNumbers::Finite(ps, text)) symmetry = *v != 0.0;
    } catch (const std::exception&) {
    }
  }
  if (symmetry != preserveSymmetry) {
    preserveSymmetry = symmetry;
    needsUpdate = true;
  }
}

bool EQDevice::TakeChanged() {
  const bool changed = renderChanged;
  renderChanged = false;
  return changed;
}

void EQDevice::SyncDeviceState() {
  if (auto* eq = processing.get())
    eq->eq.Sync(*curve, keyAxis(), eq->sampleRate, DeviceIsOn, preserveSymmetry);
}

bool EQDevice::DeviceStateEquals() const {
  const auto* eq = processing.get();
  return eq == nullptr || eq->eq.StateEquals(*curve, DeviceIsOn, preserveSymmetry);
}

}  // namespace VELMOR
