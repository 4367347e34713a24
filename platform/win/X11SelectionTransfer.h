// Selection transfers on an X11 display shared by the clipboard and the drag
// and drop code: the answer to a selection request (SelectionNotify naming
// the property that holds the data, or None for a refusal).
// Thread: any caller holding the screen table's lock (WinScreen.cpp).
#pragma once

#include <xcb/xcb.h>

namespace standin::win {

class X11Connection;

// Tells the requestor of `request` that its data is in `property` of its
// window (XCB_ATOM_NONE: refused) and flushes.
void SendSelectionNotify(X11Connection& connection, const xcb_selection_request_event_t& request,
                         xcb_atom_t property);

}  // namespace standin::win
