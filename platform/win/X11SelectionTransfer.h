// Selection transfers on an X11 display shared by the clipboard and the drag
// and drop code, both ways and of any size up to a limit:
// - asking: the selection is converted into a property of a window made for
//   that one conversion; an answer of type INCR is taken piece by piece (the
//   owner writes each piece after this side deleted the last one, an empty
//   piece ends it);
// - answering: data that fits one piece is written at once; larger data
//   goes as INCR (a size hint first, then a piece each time the requestor
//   deleted the property, an empty piece last). A requestor that stops
//   taking pieces is given up after a while.
// Thread: any caller holding the screen table's lock (WinScreen.cpp); the
// sender's events arrive from whoever drains the display.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

namespace standin::win {

class X11Connection;

// Reads the connection until an event passes the test (others are kept for
// the display's pump) or the time runs out; null then.
using X11EventWait =
    std::function<xcb_generic_event_t*(const std::function<bool(const xcb_generic_event_t&)>&, int ms)>;

// Tells the requestor of `request` that its data is in `property` of its
// window (XCB_ATOM_NONE: refused) and flushes.
void SendSelectionNotify(X11Connection& connection, const xcb_selection_request_event_t& request,
                         xcb_atom_t property);

struct SelectionData {
  std::string bytes;
  xcb_atom_t type = XCB_ATOM_NONE;
  uint8_t format = 8;
};

// Converts `selection` to `target` and reads the owner's answer; nullopt
// when refused, when the owner (or a piece of an INCR answer) does not come
// within `answerMs`, or when the data is larger than `limit` bytes.
std::optional<SelectionData> ConvertSelection(X11Connection& connection, xcb_atom_t selection, xcb_atom_t target,
                                              xcb_timestamp_t time, const X11EventWait& waitFor, size_t limit,
                                              int answerMs);

// Answers selection requests with data, in pieces when it is large.
class X11SelectionSender {
 public:
  // `watch(window, on)` routes the events of a requestor's window to
  // Handle while a transfer to it runs (on) and stops doing so (off).
  using Watch = std::function<void(xcb_window_t window, bool on)>;
  X11SelectionSender(X11Connection& connection, Watch watch);
  ~X11SelectionSender();
  X11SelectionSender(const X11SelectionSender&) = delete;
  X11SelectionSender& operator=(const X11SelectionSender&) = delete;

  // Puts `data` (8-bit items of `type`) into the request's property, at
  // once or as INCR, and sends the answer; false (nothing sent) when the
  // request cannot be served (too many transfers under way, a requestor
  // of this connection that would need INCR).
  bool Send(const xcb_selection_request_event_t& request, xcb_atom_t property, xcb_atom_t type, std::string data);
  // Property deletions and the end of requestors' windows.
  void Handle(const xcb_generic_event_t& event);
  // Transfers under way (for tests).
  size_t Running() const { return mTransfers.size(); }
  // Largest piece written at once.
  size_t PieceBytes() const;

 private:
  struct Transfer {
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    xcb_atom_t type = XCB_ATOM_NONE;
    std::shared_ptr<const std::string> data;
    size_t sent = 0;
    std::chrono::steady_clock::time_point last;
  };
  void Forget(size_t index);
  void DropStale();
  bool Watched(xcb_window_t window) const;

  X11Connection& mConnection;
  Watch mWatch;
  std::vector<Transfer> mTransfers;
  // The event selection this connection had on each watched window.
  std::vector<std::pair<xcb_window_t, uint32_t>> mSavedMasks;
};

}  // namespace standin::win
