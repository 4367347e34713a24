// Small processing parts for the engine tests: a constant source, a gain
// effect, a three-band splitter and a gate that holds a render open until
// the test releases it. Each is a DeviceDSP with the common lane states, so
// the real devices' processing parts can take their place one by one.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "render/ChainProcessor.h"
#include "render/DeviceDSP.h"

namespace enginetest {

using VELMOR::ChainProcessor;
using VELMOR::DeviceDSP;
using VELMOR::LaneState;
using ProcItem = ChainProcessor::ProcItem;

inline std::shared_ptr<LaneState> ConstantLane(double value) {
  auto state = std::make_shared<LaneState>();
  state->useValue = true;
  state->value = value;
  return state;
}

inline std::shared_ptr<LaneState> CurveLane(std::vector<double> table) {
  auto state = std::make_shared<LaneState>();
  state->useValue = false;
  state->table = std::move(table);
  return state;
}

// The common lanes at their defaults: effects Mix 1, Gain 0 dB, Pan 0,
// Width 100 %; sources Volume 0 dB, Pan 0, Width 100 %.
inline void AddCommonLanes(DeviceDSP& dsp) {
  dsp.laneStates.clear();
  dsp.laneStates.push_back(ConstantLane(dsp.isEffect ? 1.0 : 0.0));
  if (dsp.isEffect) dsp.laneStates.push_back(ConstantLane(0.0));
  dsp.laneStates.push_back(ConstantLane(0.0));
  dsp.laneStates.push_back(ConstantLane(100.0));
}

inline void SetLengths(DeviceDSP& dsp, int signalLength, int tailLength) {
  dsp.signalLength = signalLength;
  dsp.tailLength = tailLength;
}

// Renders `left`/`right` into silence.
class ConstantSourceDsp : public DeviceDSP {
 public:
  ConstantSourceDsp(double left, double right) {
    isEffect = false;
    AddCommonLanes(*this);
    render = [this, left, right] {
      ++renders;
      std::fill(wetLeft.begin(), wetLeft.end(), left);
      std::fill(wetRight.begin(), wetRight.end(), right);
    };
  }
  int renders = 0;
};

// Multiplies the incoming signal by `factor`.
class GainEffectDsp : public DeviceDSP {
 public:
  explicit GainEffectDsp(double factor) {
    AddCommonLanes(*this);
    render = [this, factor] {
      for (double& x : wetLeft) x *= factor;
      for (double& x : wetRight) x *= factor;
    };
  }
};

// A toy three-band splitter: band i keeps share[i] of the incoming signal.
class BandSplitDsp : public DeviceDSP {
 public:
  explicit BandSplitDsp(std::vector<double> shares) : share(std::move(shares)) {
    AddCommonLanes(*this);
    render = [this] {
      branchesSeen.push_back(branchIndex);
      const double f = branchIndex >= 0 && branchIndex < static_cast<int>(share.size())
                           ? share[static_cast<size_t>(branchIndex)]
                           : 0.0;
      for (double& x : wetLeft) x *= f;
      for (double& x : wetRight) x *= f;
    };
  }
  std::vector<double> share;
  std::vector<int> branchesSeen;
};

// A source that writes `value` and then, while `hold` is set, waits for the
// test to lower it, giving up when the render is aborted.
class GateSourceDsp : public DeviceDSP {
 public:
  explicit GateSourceDsp(double value) {
    isEffect = false;
    AddCommonLanes(*this);
    render = [this] {
      entered.fetch_add(1);
      while (hold.load()) {
        if (Aborted()) return;
        std::this_thread::yield();
      }
      std::fill(wetLeft.begin(), wetLeft.end(), this->value.load());
      std::fill(wetRight.begin(), wetRight.end(), -this->value.load());
    };
    this->value.store(value);
  }
  std::atomic<bool> hold{false};
  std::atomic<int> entered{0};
  std::atomic<double> value{0.0};
};

inline std::shared_ptr<ProcItem> Item(std::shared_ptr<DeviceDSP> dsp, const char* name = "device") {
  return ProcItem::ForDevice(nullptr, std::move(dsp), name);
}

// Appends `child` to `parent`'s children and returns it.
inline std::shared_ptr<ProcItem> Feed(ProcItem& parent, std::shared_ptr<ProcItem> child) {
  parent.Children.push_back(child);
  return child;
}

}  // namespace enginetest
