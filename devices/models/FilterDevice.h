// The filter device: an effect that runs the kick through one cookbook
// section of a chosen type (LP, HP, BP, Notch, Peak, LS, HS), `order` times
// forwards and `order` times backwards, so the signal gets the section's
// magnitude to the power 2 x order and no phase shift. Freq (a position on a
// 128-key keyboard axis, shown in Hz), Q and Gain may follow curves over the
// kick; Type is read as its constant. The order (1..8) is the device's own
// state text ("Order").
// Thread: ui for the device; render for FilterDSP::render (reads only its
// lane copies and the settings the sync copied).
// Shares the processing part with the render tree; the lanes are its rows'.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "devices/effects/FilterPasses.h"
#include "render/ThumpkinDevice.h"

namespace VELMOR {


class FilterDSP : public DeviceDSP {
 public:
  FilterDSP();

  FilterPassSettings settings;  // order, rate and axis as synchronised
  FilterScratch scratch;        // kept from render to render

 private:
  void Render();
};

class FilterDevice : public ThumpkinDevice {
 public:
  static constexpr int kMinOrder = 1;
  static constexpr int kMaxOrder = 8;
  static constexpr const char* kTypeNames[kFilterTypeCount] = {"LP", "HP", "BP", "Notch", "Peak", "LS", "HS"};

  void Construct(DeviceHost* host, DeviceChain* chain);

  std::string StateToString() override;
  void StringToState(StorageProcessor::StorageItem* item, const std::string& text) override;
  void SyncDeviceState() override;
  bool DeviceStateEquals() const override;

  // The keyboard axis the Freq lane lives on (A4 from the frame's tuning).
  FilterKeyAxis Axis() const;
  // The type the Type lane's constant names (truncated, held within 0..6).
  int TypeIndex() const;

  int order = 1;
  std::function<double()> concertPitch = [] { return 440.0; };
  LaneModel* freqLane = nullptr;  // stored keyboard position 0..1, shown in Hz
  LaneModel* qLane = nullptr;     // 0.1..10
  LaneModel* filterGainLane = nullptr;  // -24..24 dB (the section's; the common Gain is gainLane)
  LaneModel* typeLane = nullptr;  // 0..6
  std::shared_ptr<FilterDSP> processing;
};

}  // namespace VELMOR
