// The frame host of managers built without an instance.
// Thread: ui.
#include "engine/FrameHost.h"

namespace VELMOR {

FrameHost& FrameHost::None() {
  static FrameHost none;
  return none;
}

}  // namespace VELMOR
