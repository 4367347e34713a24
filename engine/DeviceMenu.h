// DeviceMenu: the rows of the device manager's menus (the add-device menu
// and the delete-all menu) as a model: what each row shows and what it does
// when it is pressed or hovered. The context menu shows them: every row gets
// an equal slice of the anchor rectangle, in order.
// Thread: ui. Owns its rows; their callbacks capture the manager, which must
// outlive the menu.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/IRECT.h"

namespace VELMOR {

struct DeviceMenuRow {
  enum class Look {
    Blank,           // nothing (lies under the pointer when the menu opens)
    Caption,         // the caption, in the manager's menu text style
    CentredCaption,  // the caption, centred in the default text style
    Separator,       // a line in the skin's menu separator colour
    WhiteSeparator,  // a line in opaque white, whatever the theme
    PasteIcon,       // the paste icon, full weight while the clipboard holds a device
  };
  Look look = Look::Blank;
  std::string caption;
  int deviceType = 0;  // the type a caption row adds; 0 for the others
  // Pressing the row (the release closes the menu); empty: nothing.
  std::function<void()> mouseDown;
  // The pointer rests on the row; empty: nothing.
  std::function<void()> mouseOver;
};

struct DeviceMenu {
  std::vector<DeviceMenuRow> rows;
  ikit::igfx::IRECT anchor;  // the rows' area; its top-left corner is the click point
};

}  // namespace VELMOR
