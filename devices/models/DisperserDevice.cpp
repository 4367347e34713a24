// The disperser device's model and processing part.
// Thread: ui, except DisperserDSP::Render (render worker).
#include "devices/models/DisperserDevice.h"

#include <algorithm>
#include <array>

#include "devices/effects/DispersionEngine.h"
#include "devices/models/DeviceKinds.h"
#include "devices/models/LaneTable.h"

namespace VELMOR {

namespace {

// Runs each channel of the signal through a DispersionEngine steered by seven lanes and the Mix
// lane. One static table describes the seven lanes: Construct builds the device's lanes from it,
// and the render reads its lane copies through it by the same index. The enum below, the table's
// rows and the pointer list in Construct must therefore keep one order, or a parameter is driven
// by another lane's values.
struct DisperserLane {
  enum : size_t { kAmount, kTilt, kBandLow, kBandHigh, kStereo, kLatency, kTrim };
};

// A disperser lane: its flat default curve stands at the default.
LaneEntry DisperserLaneEntry(const char* label, const char* key, double low, double high, double def,
                             const char* unit) {
  LaneEntry entry = RangeLane(key, label, low, high, def, unit);
  // The default as a share of the range, so high must differ from low: Trim gives (0 + 24) / 48 =
  // 0.5, Latency gives 0.
  entry.options.curveEnds = (def - low) / (high - low);
  entry.options.rowLength = 0.8;
  entry.options.labelFraction = 0.5;
  return entry;
}

const std::array<LaneEntry, 7>& DisperserLanes() {
  static const std::array<LaneEntry, 7> table = {
      DisperserLaneEntry("Amount", "Amount", 0.0, 100.0, 50.0, "%"),
      DisperserLaneEntry("Tilt", "Tilt", -100.0, 100.0, 0.0, "%"),
      DisperserLaneEntry("Band-L", "BandL", 20.0, 2000.0, 50.0, "Hz"),
      DisperserLaneEntry("Band-H", "BandH", 200.0, 20000.0, 12000.0, "Hz"),
      DisperserLaneEntry("Stereo", "StereoOff", 0.0, 10.0, 0.0, "ms"),
      DisperserLaneEntry("Latency", "Latency", 0.0, 20.0, 0.0, "ms"),
      DisperserLaneEntry("Trim", "GainTrim", -24.0, 24.0, 0.0, "dB"),
  };
  return table;
}

}  // namespace

DisperserDSP::DisperserDSP() {
  isEffect = true;
  render = [this] { Render(); };
}

void DisperserDSP::Render() {
  if (signalLength <= 0 || Aborted()) return;
  // A negative tail counts as none: a signal of 1000 with a tail of -5 renders 1000 samples.
  const size_t n = static_cast<size_t>(signalLength) + static_cast<size_t>(std::max(tailLength, 0));
  std::array<EffectLane, 7> own;
  for (size_t k = 0; k < own.size(); ++k) own[k] = EffectLaneAt(*this, DisperserLanes(), k);
  // The Mix lane (0..1) is also the engine's wet share in percent.
  const EffectLane mix = EffectLaneOf(laneStates.empty() ? nullptr : laneStates[0].get(), 0.0, 1.0, 1.0);
  // Holds only if the mix and all seven own lanes are constant; one curve among them selects the
  // per-sample path.
  bool constant = mix.Constant();
  for (const EffectLane& lane : own) constant = constant && lane.Constant();
  const auto paramsAt = [&](size_t i) {
    DispersionEngine::Params p;
    p.amount = own[DisperserLane::kAmount].At(i);
    p.tilt = own[DisperserLane::kTilt].At(i);
    p.bandLow = own[DisperserLane::kBandLow].At(i);
    p.bandHigh = own[DisperserLane::kBandHigh].At(i);
    p.stereoOffset = own[DisperserLane::kStereo].At(i);
    p.latency = own[DisperserLane::kLatency].At(i);
    p.trim = own[DisperserLane::kTrim].At(i);
    // A mix of 0.25 reaches the engine as 25.
    p.mix = 100.0 * mix.At(i);
    return p;
  };
  DispersionEngine engine(sampleRate);
  // Samples past the end of the dry channel stay zero, so the tail is fed silence. One engine
  // serves left and then right, hence the reset before each run.
  const auto channel = [&](const std::vector<double>& dry, std::vector<double>& wet) {
    input.assign(n, 0.0);
    for (size_t i = 0; i < std::min(n, dry.size()); ++i) input[i] = static_cast<float>(dry[i]);
    wet.resize(n);
    if (constant) {
      engine.Reset(n);
      // With nothing moving, the parameters at sample 0 stand for the whole channel.
      engine.Run(paramsAt(0), input, wet);
    } else {
      engine.Reset(n);
      for (size_t i = 0; i < n; ++i) wet[i] = engine.ProcessSample(input[i], paramsAt(i));
    }
    for (double& v : wet) v = static_cast<float>(v);
  };
  channel(dryLeft, wetLeft);
  // An abort here leaves wetRight as it was.
  if (Aborted()) return;
  channel(dryRight, wetRight);
}

void DisperserDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  // Made first, because ConstructDevice takes it.
  processing = std::make_shared<DisperserDSP>();
  ConstructDevice(KindOf(Disperser), processing, hostIn, chainIn);
  AddLaneSpacer();
  AddTableLanes(*this, DisperserLanes(),
                {&amountLane, &tiltLane, &bandLowLane, &bandHighLane, &stereoLane, &latencyLane, &trimLane});
}

}  // namespace VELMOR
