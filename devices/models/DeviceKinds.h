// Every kind of device of the plug-in, one record each (DeviceKind): the
// type and tag its texts store, its name, its add-menu row, the chains that
// take it, its header colours, what its drawing shows, its bands, and the
// creator of its model. A new kind of device is described here and nowhere
// else on the render line; its frame is registered in frames/DeviceTypes.cpp.
// Thread: any (built once, then only read).
#pragma once

#include "render/DeviceKind.h"

namespace VELMOR {

// The list, in the add-device menu's order.
const DeviceKinds& ThumpkinDeviceKinds();
// The record of one type of the list (a type it lacks is a programming
// error: the record of None, which no chain takes).
const DeviceKind& KindOf(ThumpkinDevice::Type type);

}  // namespace VELMOR
