// Small helpers of the device frame, the header bars, the lane rows and the
// manager's layout: pointing the hub's tooltip at a region, playing the
// cursor animation, and the paste icon's image key.
// Thread: ui. Owns nothing.
#pragma once

#include <string>

#include "foundation/IRECT.h"

namespace VELMOR {

class Hub;

// The paste icon of the frame's button and of the add-device menu.
inline constexpr const char* kPasteImage = "../../../../VelmorClasses/img/b_paste.svg";

// The hub's tooltip takes the region and the text and waits anew for the
// pointer to rest; the tip it already shows, or nothing without a tooltip,
// changes nothing.
void PointToolTip(VELMOR::Hub* hub, const ikit::igfx::IRECT& region, const std::string& text);
// The hub's cursor animation over the rectangle, when one is installed.
void PlayCursor(VELMOR::Hub* hub, const ikit::igfx::IRECT& rect);

}  // namespace VELMOR
