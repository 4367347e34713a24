// The envelope device's model, state text and render hand-over.
// Thread: ui, except EnvelopeDSP::Render (render worker).
#include "devices/models/EnvelopeDevice.h"

#include <exception>

#include "devices/generators/EnvelopeRender.h"
#include "devices/models/DeviceKinds.h"
#include "render/DeviceTextNumbers.h"
#include "foundation/StringUtils.h"

namespace VELMOR {

// Shapes the dry signal with a volume curve drawn as a chain of points. The ui side edits the
// chain and SyncDeviceState copies its points into the processing part; the render turns that copy
// into a table over the signal length and applies it to both channels.
EnvelopeDSP::EnvelopeDSP() {
  isEffect = true;
  rendersWholeWet = true;  // every wet sample is written from the dry one
  render = [this] { Render(); };
}

void EnvelopeDSP::Render() {
  // A negative length is treated as zero, as is a negative tail below.
  const int n = std::max(signalLength, 0);
  curveMemo.Fill(curveTable, n, points);
  ApplyEnvelope(curveTable, n, std::max(tailLength, 0), dryLeft, dryRight, wetLeft, wetRight, abortCheck);
}

void EnvelopeDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  processing = std::make_shared<EnvelopeDSP>();
  ConstructDevice(KindOf(Envelope), processing, hostIn, chainIn);
  curve.Name = "ENV:BezierChain";
  curve.ResetPoints(false, false, false);
  // Both end points are raised to 1.0 after the reset. The change hook is installed last, so this
  // setup does not request an update through it.
  curve.Points.front()->yperc = 1.0;
  curve.Points.back()->yperc = 1.0;
  curve.OnChange = [this] { needsUpdate = true; };
}

std::string EnvelopeDevice::StateToString() { return Tag("BezierChain", curve.ChainToString()); }

void EnvelopeDevice::StringToState(StorageProcessor::StorageItem* item, const std::string& text) {
  if (item == nullptr) return;
  // An element that cannot be read keeps the field's value.
  try {
    // The gain has its own try block, so a failure here still lets the curve below be read.
    if (const StorageItem* gain = item->Find("DSP-Mix"))
      if (auto v = DeviceTextNumbers::Finite(gain, text); v && mixLane != nullptr)
        mixLane->Value = mixLane->HeldInRange(*v);
  } catch (const std::exception&) {
  }
  if (const StorageItem* chain = item->Find("BezierChain")) {
    // An update is requested only when the chain accepts the text.
    if (curve.StringToChain(chain->GetContent(text), false, true)) needsUpdate = true;
  }
}

void EnvelopeDevice::ScaleInTime(bool apply, double factor) {
  if (apply) curve.ScaleTime(factor);
}

bool EnvelopeDevice::TakeChanged() {
  const bool changed = curve.Changed;
  // Reading clears the flag, so a second call without an edit between answers false.
  curve.Changed = false;
  return changed;
}

void EnvelopeDevice::SyncDeviceState() {
  // The render gets its own copy of the points, separate from the chain being edited.
  if (auto* env = processing.get()) env->points = curve.GetPointsCopy();
}

bool EnvelopeDevice::DeviceStateEquals() const {
  const auto* env = processing.get();
  return env == nullptr || curve.PointsAreEqual(&env->points);
}

}  // namespace VELMOR
