// The tooltip rule of the wave-table editors: a help text shows only while
// the pointer lies inside its region, all four edges included; setting it
// restarts the tooltip's wait.
// Thread: ui. Owns nothing.
#pragma once

#include "foundation/IRECT.h"

namespace VELMOR {

class Hub;

// Hands the region and text to the hub's tooltip when (x, y) lies inside
// the region; nothing without a tooltip or outside.
void ShowEditorToolTip(Hub* hub, const ikit::igfx::IRECT& region, const char* text, float x, float y);

}  // namespace VELMOR
