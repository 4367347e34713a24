// The disperser device: an effect that smears the phase of one frequency
// band of the kick through a cascade of all-pass stages (the dispersion
// engine, devices/effects/DispersionEngine), the rest of the spectrum
// passing unchanged. Seven lanes: Amount, Tilt, Band-L, Band-H, Stereo
// (carried, read by no step), Latency and Trim; the Mix lane is also the
// engine's wet share. No state text of its own.
// Thread: ui for the device; render for DisperserDSP::render (reads only its
// lane copies and input copies).
// Shares the processing part with the render tree; the lanes are its rows'.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "render/ThumpkinDevice.h"

namespace VELMOR {


class DisperserDSP : public DeviceDSP {
 public:
  DisperserDSP();

 private:
  void Render();
  std::vector<double> input;  // one channel rounded to single precision, reused
};

class DisperserDevice : public ThumpkinDevice {
 public:
  void Construct(DeviceHost* host, DeviceChain* chain);

  std::string StateToString() override { return {}; }
  void StringToState(StorageProcessor::StorageItem*, const std::string&) override {}

  LaneModel* amountLane = nullptr;   // 0..100 %
  LaneModel* tiltLane = nullptr;     // -100..100 %
  LaneModel* bandLowLane = nullptr;  // 20..2000 Hz
  LaneModel* bandHighLane = nullptr; // 200..20000 Hz
  LaneModel* stereoLane = nullptr;   // 0..10 ms
  LaneModel* latencyLane = nullptr;  // 0..20 ms
  LaneModel* trimLane = nullptr;     // -24..24 dB
  std::shared_ptr<DisperserDSP> processing;
};

}  // namespace VELMOR
