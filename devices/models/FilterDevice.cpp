// The filter device's model, state text and render hand-over.
// Thread: ui, except FilterDSP::Render (render worker).
#include "devices/models/FilterDevice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "devices/models/DeviceKinds.h"
#include "devices/models/LaneTable.h"
#include "foundation/StringUtils.h"
#include "render/DeviceTextNumbers.h"

namespace VELMOR {

namespace {

struct FilterLane {
  enum : size_t { kFreq, kQ, kGain, kType };
};

// Freq stores a keyboard position and shows Hz: its converters, range and
// default follow the instance's A4, so the device completes them.
const std::array<LaneEntry, 4>& FilterLanes() {
  static const std::array<LaneEntry, 4> table = {
      LaneEntry{.options = {.key = "FILT:DA_Freq", .label = "FREQ", .unit = "Hz"}, .curveRange = std::pair(0.0, 1.0)},
      LaneEntry{.options = {.key = "FILT:DA_Q", .label = "Q", .low = 0.1, .high = 10.0, .def = 0.707}},
      LaneEntry{
          .options = {.key = "FILT:DA_Gain", .label = "GAIN", .low = -24.0, .high = 24.0, .def = 0.0, .unit = "dB"}},
      LaneEntry{.options = {.key = "FILT:DA_Type",
                            .label = "TYPE",
                            .low = 0.0,
                            .high = kFilterTypeCount - 1,
                            .def = 0.0,
                            .precision = 0,
                            .customText =
                                [](double shown) {
                                  const int type = std::clamp(static_cast<int>(shown), 0, kFilterTypeCount - 1);
                                  return std::string(FilterDevice::kTypeNames[type]);
                                }}},
  };
  return table;
}

}  // namespace

FilterDSP::FilterDSP() {
  isEffect = true;
  render = [this] { Render(); };
}

void FilterDSP::Render() {
  if (Aborted()) return;
  const size_t n = static_cast<size_t>(std::max(signalLength, 0) + std::max(tailLength, 0));
  const LaneState* freqState = OwnLane(FilterLane::kFreq);
  const LaneState* qState = OwnLane(FilterLane::kQ);
  const LaneState* gainState = OwnLane(FilterLane::kGain);
  const LaneState* typeState = OwnLane(FilterLane::kType);
  const EffectLane freq = EffectLaneAt(*this, FilterLanes(), FilterLane::kFreq);
  const EffectLane q = EffectLaneAt(*this, FilterLanes(), FilterLane::kQ);
  const EffectLane gain = EffectLaneAt(*this, FilterLanes(), FilterLane::kGain);
  FilterPassSettings pass = settings;
  // The type is the lane's constant whatever its mode.
  pass.type = typeState != nullptr ? std::clamp(static_cast<int>(typeState->value), 0, kFilterTypeCount - 1) : 0;
  FilterChannels(wetLeft, wetRight, n, freqState ? &freq : nullptr, qState ? &q : nullptr,
                 gainState ? &gain : nullptr, pass, scratch);
}

void FilterDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  processing = std::make_shared<FilterDSP>();
  ConstructDevice(KindOf(Filter), processing, hostIn, chainIn);
  // The Freq axis is read when a value is converted, so a new A4 moves the
  // shown frequency.
  AddTableLanes(*this, FilterLanes(), {&freqLane, &qLane, &filterGainLane, &typeLane},
                [this](size_t k, LaneOptions& options) {
                  if (k != FilterLane::kFreq) return;
                  options.fromDisplay = [this](double hz) { return Axis().HzToPosition(hz); };
                  options.toDisplay = [this](double position) { return Axis().PositionToHz(position); };
                  options.low = Axis().PositionToHz(0.0);
                  options.high = Axis().PositionToHz(1.0);
                  options.def = concertPitch();
                });
  // The instance's tuning, whether or not a frame shows the filter: its
  // frequencies sound the same with the editor closed. After the lanes, whose
  // start value is the corner at the key of A4.
  if (const double* a4 = hostIn != nullptr ? hostIn->Oscillators().referenceA4 : nullptr)
    concertPitch = [a4] { return *a4; };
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
