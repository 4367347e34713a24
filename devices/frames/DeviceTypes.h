// The frames of the plug-in's device kinds: the frame each kind is shown
// with on screen, registered in DeviceTypes.cpp beside the kinds' records
// (devices/models/DeviceKinds.h), which is the only other place that names
// every kind.
// Thread: ui.
#pragma once

#include "devices/models/DeviceKinds.h"
#include "engine/DeviceManager.h"

namespace VELMOR {

// One frame maker per type value (the common frame where a kind has none of
// its own); the main object hands them, with ThumpkinDeviceKinds(), to both
// device managers' Construct.
DeviceManager::DeviceFrames ThumpkinDeviceFrames();
// The manager builds the plug-in's kinds with their frames from now on.
void UseThumpkinDevices(DeviceManager& manager);

}  // namespace VELMOR
