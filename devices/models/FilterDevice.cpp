// The filter device's model, state text and render hand-over.
// Thread: ui, except FilterDSP::Render (render worker).
#include "devices/models/FilterDevice.h"

#include <algorithm>
#include <cmath>

#include "devices/models/DeviceKinds.h"
#include "devices/models/EffectLanes.h"
#include "render/DeviceTextNumbers.h"
#include "foundation/StringUtils.h"

namespace VELMOR {

FilterDSP::FilterDSP() {
  isEffect = true;
  render = [this] { Render(); };
}

void FilterDSP::Render() {
  if (Aborted()) return;
  const size_t n = static_cast<size_t>(std::max(signalLength, 0) + std::max(tailLength, 0));
  const LaneState* freqState = OwnLane(0);
  const LaneState* qState = OwnLane(1);
  const LaneState* gainState = OwnLane(2);
  const LaneState* typeState = OwnLane(3);
  const EffectLane freq = EffectLaneOf(freqState, 0.0, 1.0, 0.0);
  const EffectLane q = EffectLaneOf(qState, 0.1, 10.0, 0.1);
  const EffectLane gain = EffectLaneOf(gainState, -24.0, 24.0, -24.0);
  FilterPassSettings pass = settings;
  // The type is the lane's constant whatever its mode.
  pass.type = typeState != nullptr ? std::clamp(static_cast<int>(typeState->value), 0, kFilterTypeCount - 1) : 0;
  FilterChannels(wetLeft, wetRight, n, freqState ? &freq : nullptr, qState ? &q : nullptr,
                 gainState ? &gain : nullptr, pass, scratch);
}

void FilterDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  processing = std::make_shared<FilterDSP>();
  ConstructDevice(KindOf(Filter), processing, hostIn, chainIn);
  // The Freq lane stores a keyboard position and shows Hz; the axis is read
  // when a value is converted, so a new A4 moves the shown frequency.
  LaneOptions freq;
  freq.key = "FILT:DA_Freq";
  freq.label = "FREQ";
  freq.unit = "Hz";
  freq.fromDisplay = [this](double hz) { return Axis().HzToPosition(hz); };
  freq.toDisplay = [this](double position) { return Axis().PositionToHz(position); };
  freq.low = Axis().PositionToHz(0.0);
  freq.high = Axis().PositionToHz(1.0);
  freq.def = concertPitch();
  freqLane = AddLane(freq);
  LaneOptions q;
  q.key = "FILT:DA_Q";
  q.label = "Q";
  q.low = 0.1;
  q.high = 10.0;
  q.def = 0.707;
  qLane = AddLane(q);
  LaneOptions gain;
  gain.key = "FILT:DA_Gain";
  gain.label = "GAIN";
  gain.low = -24.0;
  gain.high = 24.0;
  gain.def = 0.0;
  gain.unit = "dB";
  filterGainLane = AddLane(gain);
  LaneOptions type;
  type.key = "FILT:DA_Type";
  type.label = "TYPE";
  type.low = 0.0;
  type.high = kFilterTypeCount - 1;
  type.def = 0.0;
  type.precision = 0;
  type.customText = [](double shown) {
    return std::string(kTypeNames[std::clamp(static_cast<int>(shown), 0, kFilterTypeCount - 1)]);
  };
  typeLane = AddLane(type);
}

FilterKeyAxis FilterDevice::Axis() const {
  FilterKeyAxis axis;
  const double a4 = concertPitch();
  if (std::isfinite(a4) && a4 > 0.0) axis.a4 = a4;
  return axis;
}

int FilterDevice::TypeIndex() const {
  return typeLane != nullptr ? std::clamp(static_cast<int>(typeLane->Value), 0, kFilterTypeCount - 1) : 0;
}

std::string FilterDevice::StateToString() { return Tag("Order", std::to_string(order)); }

void FilterDevice::StringToState(StorageProcessor::StorageItem* item, const std::string& text) {
  if (item == nullptr) return;
  // A text without "Order" (made before the order was kept) means 1; one
  // that cannot be read, or lies outside 1..8, keeps the order.
  const StorageItem* element = item->Find("Order");
  if (element == nullptr) {
    order = kMinOrder;
    return;
  }
  try {
    if (auto v = DeviceTextNumbers::IntIn(element, text, kMinOrder, kMaxOrder)) order = *v;
  } catch (const std::exception&) {
  }
}

void FilterDevice::SyncDeviceState() {
  if (auto* filter = processing.get()) {
    filter->settings.order = order;
    filter->settings.sampleRate = filter->sampleRate;
    filter->settings.axis = Axis();
  }
}

bool FilterDevice::DeviceStateEquals() const {
  const auto* filter = processing.get();
  if (filter == nullptr) return true;
  const FilterKeyAxis axis = Axis();
  return filter->settings.order == order && filter->settings.axis.a4 == axis.a4 &&
         filter->settings.axis.firstNote == axis.firstNote && filter->settings.axis.lastNote == axis.lastNote;
}

}  // namespace VELMOR
