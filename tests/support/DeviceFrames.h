// The frame that shows a device on screen, as the tests reach it: the frame
// the device observes (the view of its chain builds and owns it).
// Thread: ui.
#pragma once

#include "engine/DeviceFrame.h"
#include "engine/DeviceManager.h"
#include "render/ChainModel.h"
#include "render/ThumpkinDevice.h"

namespace VELMOR::test {

// The device's frame (the frame it observes), built by the manager whose
// table shows the device when it has none yet; null without either.
inline DeviceFrame* FrameOrNull(const ThumpkinDevice* device) {
  if (device == nullptr) return nullptr;
  if (auto* frame = dynamic_cast<DeviceFrame*>(device->FrameHooks())) return frame;
  const auto* chain = dynamic_cast<const ChainModel*>(device->chain);
  auto* manager = chain != nullptr ? dynamic_cast<DeviceManager*>(chain->View) : nullptr;
  if (manager == nullptr || manager->GetVariableByDevice(device) == nullptr) return nullptr;
  return &manager->FrameFor(*const_cast<ThumpkinDevice*>(device));
}

// The frame of a device that has one.
inline DeviceFrame& FrameOf(const ThumpkinDevice& device) { return *FrameOrNull(&device); }

}  // namespace VELMOR::test
