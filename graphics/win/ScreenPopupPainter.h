// The pictures of the window layer's own windows on a display (popup menus)
// drawn with the 2D kit: rows with their texts (Roboto), check marks,
// submenu arrows, separators, the hot row. Installed into the window
// stand-in when an editor window opens.
// Thread: ui (one process-wide font collection, made once).
#pragma once

#include "platform/win/X11Menu.h"

namespace ikit::igfx {

// The kit's painter for the stand-in's menus on screen.
standin::win::ScreenPopupPainter KitScreenPopupPainter();
// Installs it once.
void InstallScreenPopupPainter();

} // namespace ikit::igfx
