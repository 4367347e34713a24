// A render client for the processor tests: a flat list of processing parts,
// a "live" setting that the next render copies (the stand-in for a device's
// parameter), and counters of the client calls. Helpers drive idle ticks
// until a condition holds.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "TestDsp.h"
#include "render/RenderClient.h"
#include "render/RenderProcessor.h"

namespace enginetest {

using VELMOR::RenderProcessor;

class FakeChain : public VELMOR::RenderClient {
 public:
  explicit FakeChain(RenderProcessor& processor) : proc(processor) { processor.Manager = this; }

  int GetSignalLength() const override { return signalLength; }
  int GetTailLength() const override { return tailLength; }
  double GetSampleRate() const override { return sampleRate; }

  void SaveDeviceStates() override {
    ++saves;
    saved = live;
    for (auto& dsp : devices) {
      SetLengths(*dsp, signalLength, tailLength);
      dsp->abortCheck = [p = &proc] { return p->AbortTest(); };
    }
    for (auto& gate : gates) gate->value.store(static_cast<double>(live));
  }
  void BuildProcessingChain(ProcItem& root) override {
    for (auto& dsp : devices) root.Children.push_back(Item(dsp));
  }
  bool DevicesStatesAreEqual() override { return saved == live; }
  void RequestTaken() override {
    ++taken;
    if (onTaken) onTaken();
  }
  void ResultFinished(const std::vector<double>& left, const std::vector<double>&, double peak) override {
    ++finished;
    lastPeak = peak;
    lastLeft = left;
  }
  void ResultPublished() override { ++published; }
  void RenderSettled() override { ++settled; }

  std::shared_ptr<GateSourceDsp> AddGate() {
    auto gate = std::make_shared<GateSourceDsp>(0.0);
    gates.push_back(gate);
    devices.push_back(gate);
    return gate;
  }

  RenderProcessor& proc;
  std::vector<std::shared_ptr<DeviceDSP>> devices;
  std::vector<std::shared_ptr<GateSourceDsp>> gates;
  int signalLength = 64;
  int tailLength = 2001;
  double sampleRate = 48000.0;
  int live = 0;
  int saved = -1;
  int saves = 0, taken = 0, finished = 0, published = 0, settled = 0;
  double lastPeak = 0.0;
  std::vector<double> lastLeft;
  std::function<void()> onTaken;
};

// Runs `tick` until `done` holds. The deadline only keeps a broken engine
// from hanging the suite; no test depends on how long anything takes.
inline bool TickUntil(const std::function<void()>& tick, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    tick();
    std::this_thread::yield();
  }
  return true;
}

inline bool WaitFor(const std::function<bool()>& done) {
  return TickUntil([] {}, done);
}

}  // namespace enginetest
