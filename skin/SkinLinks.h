// Links the colours that the lower layers read under a skin colour key to
// the main object's colour members, so that they take their look from the
// theme: the device frames' skin record (header bars, the add-device menu)
// and the tooltip's style. A linked colour follows every later evaluation.
// Also the window layer's on-screen windows' colours from the same keys.
// Thread: setup (while the main object is built). Owns nothing: the members
// must outlive the linked colours' use.
#pragma once

#include <optional>
#include <span>

#include "engine/DeviceScreen.h"
#include "platform/win/X11Menu.h"
#include "skin/SkinTable.h"

namespace VELMOR {

class ToolTips;

// A colour of the device frames' skin record and the skin colour key it
// follows.
struct DeviceScreenSkinRow {
  VelmorColor DeviceScreen::Colors::*Member;
  const char* Key;
};

// Every keyed colour of the record, in one table: header bar, device table,
// the adjusters' backgrounds, the common lanes and the lanes' value editors.
// The record's other colours (pin outline, the oscillogram's on colour, the
// controls border, the colour popup) follow no key and keep their fixed look.
std::span<const DeviceScreenSkinRow> DeviceScreenSkinRows();

// Links the record's colours by the table and hands the frames the lookup
// of the skin colours they link by key themselves (a device type's own).
void LinkDeviceScreenSkin(DeviceScreen& screen, SkinColors& members);
void LinkToolTipSkin(ToolTips& tips, SkinColors& members);

// The colours of the window layer's own windows on screen (menus, message
// boxes, the native tooltip) taken from the skin: the add-device menu's and
// the tooltip's. `Update` hands them to the window layer when they changed.
// Thread: ui.
class ScreenPopupSkin {
 public:
  void Link(SkinColors& members);
  standin::win::ScreenPopupColors Colors();
  void Update();

 private:
  // Linked to the keys; none of them read before Link.
  bool mLinked = false;
  VelmorColor mMenuBackground, mMenuBorder, mMenuText, mMenuHighlight, mMenuSeparator;
  VelmorColor mTipBackground, mTipText, mTipBorder;
  std::optional<standin::win::ScreenPopupColors> mSent;
};

}  // namespace VELMOR
