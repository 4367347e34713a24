// A device manager with a hub and a processor base that gives it a sample
// rate, and helpers that drive its render to the end.
#pragma once

#include <gtest/gtest.h>

#include "StubInstance.h"
#include "TestDevices.h"
#include "host/IKitProcessor.h"
#include "planes/Hub.h"
#include "tests/render/FakeChain.h"

namespace enginetest {

class RateSource : public ikit::IKitProcessor {
 public:
  RateSource() : IKitProcessor(Config()) { SetSampleRate(48000.0); }
  bool SendMidiMsg(const ikit::IMidiMsg&) noexcept override { return true; }

 private:
  static ikit::PluginConfig Config() {
    ikit::PluginConfig c;
    c.channelIoSpec = "2-2";
    return c;
  }
};

// Renders the manager's chain once and waits until the result is published
// (`settled` counts the manager's OnRenderSettled calls).
inline void RenderOnce(DeviceManager& manager, const int& settled) {
  const int before = settled;
  manager.Chain.processor.RequestRender();
  ASSERT_TRUE(TickUntil([&manager] { manager.Chain.processor.Process(); }, [&] { return settled > before; }));
}

// The published result, taken over as the audio thread would.
inline std::vector<double> TakePublished(DeviceManager& manager, bool left = true) {
  const int slot = manager.Chain.processor.ClaimResult();
  if (slot < 0) return {};
  auto samples = (left ? manager.Chain.processor.LeftSlot(slot) : manager.Chain.processor.RightSlot(slot))->Samples;
  manager.Chain.processor.FinishTakeOver();
  return samples;
}

class ManagerFixture : public ::testing::Test {
 protected:
  explicit ManagerFixture(bool designer = false) {
    hub.Processor = &rate;
    manager.Construct(&host, &host, &hub, VELMOR::PlaneStyle(), designer);
    manager.Chain.SignalLength = 480;
    manager.Chain.OnRenderSettled = [this] { ++settled; };
  }

  // Requests a render and runs idle ticks until it settled.
  void Render() { RenderOnce(manager, settled); }
  std::vector<double> Published(bool left = true) { return TakePublished(manager, left); }

  RateSource rate;
  VELMOR::Hub hub;
  StubInstance host;  // what the devices and frames built by the manager ask of their instance
  DeviceManager manager;
  int settled = 0;
};

}  // namespace enginetest
