// Links the colours that the lower layers read under a skin colour key to
// the main object's colour members, so that they take their look from the
// theme: the device frames' skin record (header bars, the add-device menu)
// and the tooltip's style. A linked colour follows every later evaluation.
// Thread: setup (while the main object is built). Owns nothing: the members
// must outlive the linked colours' use.
#pragma once

#include "skin/SkinTable.h"

namespace VELMOR {

struct DeviceScreen;
class ToolTips;

void LinkDeviceScreenSkin(DeviceScreen& screen, SkinColors& members);
void LinkToolTipSkin(ToolTips& tips, SkinColors& members);

}  // namespace VELMOR
