// Test devices built like the real ones: a processing part (from TestDsp.h)
// first, then the common frame through ConstructDevice, which gives them
// their common lanes. A constant source, a gain effect and a three-band
// splitter whose table row holds the sub-chains "Low", "Mid" and "High".
// Helpers put them into a manager's table as the add operation would.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "devices/models/DeviceKinds.h"
#include "engine/DeviceAutomation.h"
#include "engine/DeviceManager.h"
#include "render/ThumpkinDevice.h"
#include "tests/render/TestDsp.h"
#include "tests/support/DeviceFrames.h"

namespace enginetest {

using VELMOR::DeviceFrame;
using VELMOR::DeviceManager;
using VELMOR::ThumpkinDevice;

template <class Dsp>
class TestDevice : public ThumpkinDevice {
 public:
  template <class... Args>
  void Build(DeviceManager& manager, const std::string& name, Type deviceType, Args... args) {
    processing = std::make_shared<Dsp>(args...);
    processing->laneStates.clear();  // the device's lanes bring their own states
    ConstructDevice(VELMOR::KindOf(deviceType), processing, nullptr, &manager.Chain, name);
  }
  // The device's own state as DeviceStateEquals reports it; onSync runs
  // whenever the state is handed to the render.
  void SyncDeviceState() override { onSync(); }
  bool DeviceStateEquals() const override { return ownStateEquals(); }
  std::function<bool()> ownStateEquals = [] { return true; };
  std::function<void()> onSync = [] {};
  std::shared_ptr<Dsp> processing;
};

// The row on screen of one of the device's lanes (its frame's).
inline VELMOR::DeviceAutomation& RowOfLane(ThumpkinDevice& device, const VELMOR::LaneModel* lane) {
  return *VELMOR::test::FrameOf(device).RowOf(lane);
}

using SourceDevice = TestDevice<ConstantSourceDsp>;
using EffectDevice = TestDevice<GainEffectDsp>;
using SplitterDevice = TestDevice<BandSplitDsp>;

// Puts `device` at the end of `parent`'s current sub-chain (the top level
// without a parent), leaving the selection alone; the table shows it with
// the frame `frame` makes (the common frame without one). Its row.
inline DeviceManager::Row AddToTree(DeviceManager& manager, const std::shared_ptr<ThumpkinDevice>& device,
                                    ThumpkinDevice* parent = nullptr,
                                    DeviceManager::FrameMaker frame = DeviceManager::FrameMaker()) {
  manager.PlaceDevice(device, -1, parent, std::move(frame));
  return manager.GetVariableByDevice(device.get());
}

inline std::shared_ptr<SourceDevice> AddSource(DeviceManager& manager, const std::string& name, double left,
                                               double right, ThumpkinDevice* parent = nullptr) {
  auto device = std::make_shared<SourceDevice>();
  device->Build(manager, name, ThumpkinDevice::Oscillator, left, right);
  AddToTree(manager, device, parent);
  return device;
}

inline std::shared_ptr<EffectDevice> AddEffect(DeviceManager& manager, const std::string& name, double factor,
                                               ThumpkinDevice* parent = nullptr) {
  auto device = std::make_shared<EffectDevice>();
  device->Build(manager, name, ThumpkinDevice::Tool, factor);
  AddToTree(manager, device, parent);
  return device;
}

// A splitter keeping `shares` of its input in its three bands; as a
// multiband it gets the sub-chains "Low", "Mid" and "High", the first one
// current.
inline std::shared_ptr<SplitterDevice> AddSplitter(DeviceManager& manager, const std::string& name,
                                                   std::vector<double> shares) {
  auto device = std::make_shared<SplitterDevice>();
  device->Build(manager, name, ThumpkinDevice::Multiband, shares);
  AddToTree(manager, device);
  return device;
}

// Adds `device` into band `band` of `splitter`.
inline void AddToBand(DeviceManager& manager, ThumpkinDevice* splitter, int band,
                      const std::shared_ptr<ThumpkinDevice>& device) {
  const int current = manager.Chain.CurrentSubChain(splitter);
  manager.Chain.SetCurrentSubChain(splitter, band);
  AddToTree(manager, device, splitter);
  manager.Chain.SetCurrentSubChain(splitter, current);
  manager.Table.UpdateVarRects();
}

}  // namespace enginetest
