// The disperser device's model and processing part.
// Thread: ui, except DisperserDSP::Render (render worker).
#include "devices/models/DisperserDevice.h"

#include <algorithm>
#include <array>

#include "devices/effects/DispersionEngine.h"
#include "devices/models/DeviceKinds.h"
#include "devices/models/EffectLanes.h"

namespace VELMOR {

namespace {

struct DisperserLaneRange {
  const char* label;
  const char* key;
  double low, high, def;
  const char* unit;
};

// Own lanes 0..6 in order.
constexpr std::array<DisperserLaneRange, 7> kDisperserLanes = {{
    {"Amount", "Amount", 0.0, 100.0, 50.0, "%"},
    {"Tilt", "Tilt", -100.0, 100.0, 0.0, "%"},
    {"Band-L", "BandL", 20.0, 2000.0, 50.0, "Hz"},
    {"Band-H", "BandH", 200.0, 20000.0, 12000.0, "Hz"},
    {"Stereo", "StereoOff", 0.0, 10.0, 0.0, "ms"},
    {"Latency", "Latency", 0.0, 20.0, 0.0, "ms"},
    {"Trim", "GainTrim", -24.0, 24.0, 0.0, "dB"},
}};

}  // namespace

DisperserDSP::DisperserDSP() {
  isEffect = true;
  render = [this] { Render(); };
}

void DisperserDSP::Render() {
  if (signalLength <= 0 || Aborted()) return;
  const size_t n = static_cast<size_t>(signalLength) + static_cast<size_t>(std::max(tailLength, 0));
  std::array<EffectLane, 7> own;
  for (size_t k = 0; k < own.size(); ++k)
    own[k] = EffectLaneOf(OwnLane(k), kDisperserLanes[k].low, kDisperserLanes[k].high, kDisperserLanes[k].def);
  // The Mix lane (0..1) is also the engine's wet share in percent.
  const EffectLane mix = EffectLaneOf(laneStates.empty() ? nullptr : laneStates[0].get(), 0.0, 1.0, 1.0);
  bool constant = mix.Constant();
  for (const EffectLane& lane : own) constant = constant && lane.Constant();
  const auto paramsAt = [&](size_t i) {
    DispersionEngine::Params p;
    p.amount = own[0].At(i);
    p.tilt = own[1].At(i);
    p.bandLow = own[2].At(i);
    p.bandHigh = own[3].At(i);
    p.stereoOffset = own[4].At(i);
    p.latency = own[5].At(i);
    p.trim = own[6].At(i);
    p.mix = 100.0 * mix.At(i);
    return p;
  };
  DispersionEngine engine(sampleRate);
  const auto channel = [&](const std::vector<double>& dry, std::vector<double>& wet) {
    input.assign(n, 0.0);
    for (size_t i = 0; i < std::min(n, dry.size()); ++i) input[i] = static_cast<float>(dry[i]);
    wet.resize(n);
    if (constant) {
      engine.Reset(n);
      engine.Run(paramsAt(0), input, wet);
    } else {
      engine.Reset(n);
      for (size_t i = 0; i < n; ++i) wet[i] = engine.ProcessSample(input[i], paramsAt(i));
    }
    for (double& v : wet) v = static_cast<float>(v);
  };
  channel(dryLeft, wetLeft);
  if (Aborted()) return;
  channel(dryRight, wetRight);
}

void DisperserDevice::Construct(DeviceHost* hostIn, DeviceChain* chainIn) {
  processing = std::make_shared<DisperserDSP>();
  ConstructDevice(KindOf(Disperser), processing, hostIn, chainIn);
  AddLaneSpacer();
  std::array<LaneModel**, 7> targets = {&amountLane, &tiltLane,    &bandLowLane, &bandHighLane,
                                               &stereoLane, &latencyLane, &trimLane};
  for (size_t k = 0; k < kDisperserLanes.size(); ++k) {
    const DisperserLaneRange& r = kDisperserLanes[k];
    LaneOptions options;
    options.key = r.key;
    options.label = r.label;
    options.low = r.low;
    options.high = r.high;
    options.def = r.def;
    options.unit = r.unit;
    options.rowLength = 0.8;
    options.labelFraction = 0.5;
    options.curveEnds = (r.def - r.low) / (r.high - r.low);
    *targets[k] = AddLane(options);
  }
}

}  // namespace VELMOR
