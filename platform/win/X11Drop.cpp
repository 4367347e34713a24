// XDND drop target (see X11Drop.h).
// Thread: any caller holding the screen table's lock (see X11Drop.h).
#include "platform/win/X11Drop.h"

#include <cstdlib>
#include <cstring>

#include "platform/common/StandIn.h"
#include "platform/win/UriList.h"

namespace standin::win {
namespace {

// Plays the target's side of XDND for an editor window, one client message at a time. Enter fills
// the caller's X11DragState with the source, its version and whether it offers a file list;
// Position answers with a status and remembers the point. Drop fetches the list through the
// selection, keeps the paths that exist and reports the outcome to the source. Leave and Drop
// reset the state, so a new Enter is needed before further messages count.
constexpr uint32_t kXdndVersion = 5;
constexpr int kDataWaitMs = 1000;
constexpr size_t kLargestList = size_t(16) << 20;

void Send(X11Connection& connection, xcb_window_t to, xcb_atom_t type, const uint32_t (&data)[5]) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = to;
  message.type = type;
  std::memcpy(message.data.data32, data, sizeof data);
  xcb_send_event(connection.Raw(), 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  xcb_flush(connection.Raw());
}

// The source's list of offered types (more than three: its XdndTypeList).
bool OffersUris(X11Connection& connection, const xcb_client_message_event_t& enter) {
  const xcb_atom_t uris = connection.Atom("text/uri-list");
  // Bit 0 of the second word says the source has more types than the message can carry, so the
  // full list is read from its window. Otherwise up to three types sit in words 2 to 4.
  if (enter.data.data32[1] & 1) {
    xcb_connection_t* c = connection.Raw();
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c,
        xcb_get_property(c, 0, enter.data.data32[0], connection.Atom("XdndTypeList"), XCB_ATOM_ATOM, 0, 256),
        nullptr);
    bool found = false;
    if (r && r->format == 32) {
      const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
      // The value's length is in bytes; the list holds 32-bit atoms.
      const int count = xcb_get_property_value_length(r) / int(sizeof(uint32_t));
      for (int i = 0; i < count; ++i) found = found || atoms[i] == uris;
    }
    std::free(r);
    return found;
  }
  for (int i = 2; i < 5; ++i)
    if (enter.data.data32[i] == uris) return true;
  return false;
}

std::optional<std::string> ReadDropData(X11Connection& connection, uint32_t time, const X11EventWait& waitFor) {
  std::optional<SelectionData> data =
      ConvertSelection(connection, connection.Atom("XdndSelection"), connection.Atom("text/uri-list"), time, waitFor,
                       kLargestList, kDataWaitMs);
  // The URI list is text and must come as 8-bit units. Any other format, like a failed or
  // timed-out conversion, counts as no data, and the drop is refused.
  if (!data || data->format != 8) return std::nullopt;
  return std::move(data->bytes);
}

}  // namespace

void MarkXdndAware(X11Connection& connection, xcb_window_t window) {
  if (connection.Broken()) return;
  const xcb_atom_t aware = connection.Atom("XdndAware");
  if (aware == XCB_ATOM_NONE) return;
  xcb_change_property(connection.Raw(), XCB_PROP_MODE_REPLACE, window, aware, XCB_ATOM_ATOM, 32, 1, &kXdndVersion);
}

bool IsXdndMessage(X11Connection& connection, const xcb_client_message_event_t& message) {
  for (const char* name : {"XdndEnter", "XdndPosition", "XdndLeave", "XdndDrop"})
    if (message.type == connection.Atom(name)) return true;
  return false;
}

std::optional<X11Dropped> HandleXdnd(X11Connection& connection, xcb_window_t window, X11DragState& drag,
                                     const xcb_client_message_event_t& message, const X11EventWait& waitFor) {
  if (message.format != 32) return std::nullopt;
  const uint32_t* d = message.data.data32;
  if (message.type == connection.Atom("XdndEnter")) {
    // A new Enter replaces whatever drag was remembered, even one that never sent its Leave. The
    // version is the top byte, so 0x05000001 means version 5 with a type list; below 3 the offer
    // is not even looked at.
    drag.source = d[0];
    drag.version = d[1] >> 24;
    drag.offersUris = drag.version >= 3 && OffersUris(connection, message);
    return std::nullopt;
  }
  if (d[0] != drag.source || drag.source == XCB_WINDOW_NONE) return std::nullopt;  // not the drag we know
  if (message.type == connection.Atom("XdndLeave")) {
    drag = X11DragState{};
    return std::nullopt;
  }
  const xcb_atom_t copy = connection.Atom("XdndActionCopy");
  if (message.type == connection.Atom("XdndPosition")) {
    // Accepted anywhere in the window; positions keep coming (bit 1).
    const uint32_t status[5] = {window, drag.offersUris ? 3u : 2u, 0, 0, drag.offersUris ? copy : 0u};
    // The status goes out for a refused drag as well, because a source holds back its next
    // position until it has an answer.
    Send(connection, drag.source, connection.Atom("XdndStatus"), status);
    // XdndDrop carries no coordinates, so the last position decides where the files land. The
    // point is unpacked from one word: 0x012C00C8 gives (300, 200).
    drag.root = POINT{LONG(d[2] >> 16), LONG(d[2] & 0xFFFF)};
    return std::nullopt;
  }
  if (message.type != connection.Atom("XdndDrop")) return std::nullopt;
  std::optional<X11Dropped> dropped;
  if (drag.offersUris)
    if (const std::optional<std::string> list = ReadDropData(connection, d[2], waitFor)) {
      UriListSkips skips;
      X11Dropped files;
      files.root = drag.root;
      files.paths = ExistingPaths(PathsOfUriList(*list, LocalHostName(), &skips));
      // A list that yields no existing path leaves dropped empty, so the source is told the drop
      // failed.
      if (!files.paths.empty()) dropped = std::move(files);
    }
  // Sent on success and failure alike, since the source keeps its drag open until it hears this.
  // It follows the reading of the data, after which the source may let go of its selection.
  const uint32_t finished[5] = {window, dropped ? 1u : 0u, dropped ? copy : 0u, 0, 0};
  Send(connection, drag.source, connection.Atom("XdndFinished"), finished);
  standin::CallLog::Record("x11", dropped ? "drop taken" : "drop refused");
  drag = X11DragState{};
  return dropped;
}

}  // namespace standin::win
