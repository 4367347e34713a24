// Small helpers of the device frame, the header bars, the lane rows and the
// manager's layout: pointing the hub's tooltip at a region, playing the
// cursor animation, and moving settings between an adjuster widget and the
// stored settings it shows.
// Thread: ui. Owns nothing.
#pragma once

#include <string>

#include "engine/AdjusterSettings.h"
#include "foundation/IRECT.h"
#include "widgets/DrawAdjuster.h"

namespace VELMOR {

class Hub;

// A draw adjuster widget takes a device's or lane's stored settings (and
// their look), and gives the five stored settings back after a gesture.
void LoadAdjuster(DrawAdjuster& widget, const AdjusterSettings& settings);
void StoreAdjuster(const DrawAdjuster& widget, AdjusterSettings& settings);

// The hub's tooltip takes the region and the text and waits anew for the
// pointer to rest; the tip it already shows, or nothing without a tooltip,
// changes nothing.
void PointToolTip(VELMOR::Hub* hub, const ikit::igfx::IRECT& region, const std::string& text);
// The hub's cursor animation over the rectangle, when one is installed.
void PlayCursor(VELMOR::Hub* hub, const ikit::igfx::IRECT& rect);

}  // namespace VELMOR
