// The screen table's side for windows of the layer's own on a display
// (popup menus, tooltips): which connection shows a layer window, and
// routing of a popup window's events to its handler while the display is
// pumped.
// Thread: any. Functions ending in Locked need the lock of ScreenTableLock();
// handlers run with it held (while ProcessScreenEvents drains the display)
// and must not send window messages.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include <xcb/xcb.h>

#include "platform/win/WinTypes.h"

namespace standin::win {

class X11Connection;

std::mutex& ScreenTableLock();
// The connection showing `window` or one of its ancestors; null when it is
// not on a display.
std::shared_ptr<X11Connection> ScreenConnectionShowingLocked(HWND window);
// A point of the layer's screen as a point of the display's root window
// (the layer's screen has the host's stand-in window where the host put it
// in the layer; the display has the host's real window where it really is).
POINT LayerToDisplayLocked(HWND window, POINT layerPoint);
// The mirrored window that shows `owner` (owner itself or an ancestor), or
// one inside it (a host's window holding an editor), or with a null owner
// the first one; null when none is on a display.
HWND MirroredWindowForLocked(HWND owner);
// True when `id` is the X11 window of one of the layer's mirrored windows
// on that connection.
bool IsMirrorWindowLocked(const X11Connection* connection, xcb_window_t id);
using ScreenPopupHandler = std::function<void(const xcb_generic_event_t&)>;
void RegisterScreenPopupLocked(const X11Connection* connection, xcb_window_t id, ScreenPopupHandler handler);
void UnregisterScreenPopupLocked(xcb_window_t id);

}  // namespace standin::win
