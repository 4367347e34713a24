// The device types of the plug-in: the creator of each, registered in
// DeviceTypes.cpp, which is the only place that names them all.
// Thread: ui.
#pragma once

#include "engine/DeviceManager.h"

namespace VELMOR {

// One creator per type value (an empty one where the type has no class);
// the main object hands the table to both device managers' Construct.
DeviceManager::DeviceCreators ThumpkinDeviceCreators();

}  // namespace VELMOR
