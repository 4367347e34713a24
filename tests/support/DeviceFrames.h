// The frame that shows a device on screen, as the tests reach it: the frame
// the device observes (the view of its chain builds and owns it).
// Thread: ui.
#pragma once

#include "engine/DeviceFrame.h"
#include "render/ThumpkinDevice.h"

namespace VELMOR::test {

// The device's frame (the frame it observes); null without one.
inline DeviceFrame* FrameOrNull(const ThumpkinDevice* device) {
  return device != nullptr ? dynamic_cast<DeviceFrame*>(device->FrameHooks()) : nullptr;
}

// The frame of a device that has one.
inline DeviceFrame& FrameOf(const ThumpkinDevice& device) { return *FrameOrNull(&device); }

}  // namespace VELMOR::test
