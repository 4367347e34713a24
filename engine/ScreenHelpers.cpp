// Tooltip and cursor helpers of the device frame (see the header), and the
// lanes' value style of the device screen.
// Thread: ui.
#include "engine/ScreenHelpers.h"

#include "engine/DeviceScreen.h"
#include "planes/Hub.h"
#include "widgets/ToolTips.h"

namespace VELMOR {

void PointToolTip(VELMOR::Hub* hub, const ikit::igfx::IRECT& region, const std::string& text) {
  if (hub == nullptr || hub->Tips == nullptr) return;
  // The same tip again keeps its wait: the drawing and every pointer move
  // point it anew, and a restarted wait would never end.
  if (hub->Tips->Region == region && hub->Tips->Text == text) return;
  hub->Tips->Region = region;
  hub->Tips->Text = text;
  hub->Tips->Armed = false;  // the wait starts again
}

void PlayCursor(VELMOR::Hub* hub, const ikit::igfx::IRECT& rect) {
  if (hub != nullptr && hub->PlayCursorAnimation) hub->PlayCursorAnimation(rect);
}

PlaneStyle DeviceScreen::LaneStyle() {
  PlaneStyle style(0.1f, Skin.LaneValue.GetColor());
  style.FillColor.SetLink(&Skin.LaneValue);
  style.TextColor.SetLink(&Skin.LaneLabel);
  return style;
}

}  // namespace VELMOR
