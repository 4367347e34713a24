// The frames of the plug-in's device kinds: the frame each kind is shown
// with on screen, registered in DeviceTypes.cpp beside the kinds' records
// (devices/models/DeviceKinds.h), which is the only other place that names
// every kind.
// Thread: ui.
#pragma once

#include <array>

#include "devices/models/DeviceKinds.h"
#include "engine/DeviceManager.h"

namespace VELMOR {

// One frame maker per type value (the common frame where a kind has none of
// its own); the main object hands them, with ThumpkinDeviceKinds(), to both
// device managers' Construct.
DeviceManager::DeviceFrames ThumpkinDeviceFrames();
// What the screen side keeps of a kind's device while it lives, frame or not
// (DeviceManager::DeviceParts): the oscillator's and the distortion's
// wave-table links, which hold their tables.
std::array<DeviceManager::PartMaker, ThumpkinDevice::kTypeCount + 1> ThumpkinDeviceParts();
// The manager builds the plug-in's kinds with their frames from now on.
void UseThumpkinDevices(DeviceManager& manager);

}  // namespace VELMOR
