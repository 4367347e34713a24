// Umbrella header of the Win32 stand-in: what system code includes in place
// of <windows.h>. Each area of the layer has a header of its own; add it here.
// Thread: see each area's header.
#pragma once

#include "platform/win/WinTypes.h"
