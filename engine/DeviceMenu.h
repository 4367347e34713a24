// DeviceMenuLook: what a row of the device manager's menus shows (the
// add-device menu and the delete-all menu). The manager builds the menus'
// rows with their actions; their drawing is asked of a drawer that the
// device frame installs (DeviceManager::Links::MenuRowDrawer), which gets
// each row's look and caption.
// Thread: any (a plain enumeration). Owns nothing.
#pragma once

namespace VELMOR {

enum class DeviceMenuLook {
  Blank,           // nothing (lies under the pointer when the menu opens)
  Caption,         // the caption, in the manager's menu text style
  CentredCaption,  // the caption, centred in the default text style
  Separator,       // a line in the skin's menu separator colour
  WhiteSeparator,  // a line in opaque white, whatever the theme
  PasteIcon,       // the paste icon, full weight while the clipboard holds a device
};

}  // namespace VELMOR
