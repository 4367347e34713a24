// Files dropped onto an editor window from other programs on an X11 display
// (XDND, version 5 and older down to 3): the window says it takes drops
// (XdndAware), accepts a drag that offers text/uri-list with the copy
// action, and on the drop reads the list from the XdndSelection, decodes and
// checks the paths (UriList.h: local existing files only) and tells the
// source it is finished. Anything else is refused.
// Thread: any caller holding the screen table's lock (WinScreen.cpp).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"
#include "platform/win/X11Connection.h"
#include "platform/win/X11SelectionTransfer.h"

namespace standin::win {

struct X11DragState {
  xcb_window_t source = XCB_WINDOW_NONE;
  uint32_t version = 0;
  bool offersUris = false;
  POINT root{};  // the last position, root-window pixels
};

struct X11Dropped {
  std::vector<std::string> paths;
  POINT root{};  // where, in root-window pixels
};

void MarkXdndAware(X11Connection& connection, xcb_window_t window);
// True for the client messages of the protocol.
bool IsXdndMessage(X11Connection& connection, const xcb_client_message_event_t& message);
// Handles one message addressed to `window`; the dropped files when it was
// a drop of at least one checked path.
std::optional<X11Dropped> HandleXdnd(X11Connection& connection, xcb_window_t window, X11DragState& drag,
                                     const xcb_client_message_event_t& message, const X11EventWait& waitFor);

}  // namespace standin::win
