// Small helpers of the device frame, the header bars, the lane rows and the
// manager's layout: pointing the hub's tooltip at a region, playing the
// cursor animation.
// Thread: ui. Owns nothing.
#pragma once

#include <string>

#include "foundation/IRECT.h"
#include "widgets/ClipboardIcons.h"

namespace VELMOR {

class Hub;

// The hub's tooltip takes the region and the text and waits anew for the
// pointer to rest; the tip it already shows, or nothing without a tooltip,
// changes nothing.
void PointToolTip(VELMOR::Hub* hub, const ikit::igfx::IRECT& region, const std::string& text);
// The hub's cursor animation over the rectangle, when one is installed.
void PlayCursor(VELMOR::Hub* hub, const ikit::igfx::IRECT& rect);

}  // namespace VELMOR
