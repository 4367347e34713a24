// Selection transfers (see X11SelectionTransfer.h).
// Thread: any caller holding the screen table's lock.
#include "platform/win/X11SelectionTransfer.h"

#include "platform/win/X11Connection.h"

namespace standin::win {

void SendSelectionNotify(X11Connection& connection, const xcb_selection_request_event_t& request,
                         xcb_atom_t property) {
  xcb_selection_notify_event_t notify{};
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request.time;
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  notify.property = property;
  xcb_send_event(connection.Raw(), 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&notify));
  xcb_flush(connection.Raw());
}

}  // namespace standin::win
