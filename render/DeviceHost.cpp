// The host of devices built without an instance's own.
// Thread: any (it holds no state).
#include "render/DeviceHost.h"

namespace VELMOR {

DeviceHost& DeviceHost::None() {
  static DeviceHost none;
  return none;
}

}  // namespace VELMOR
