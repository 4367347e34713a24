// Selection transfers (see X11SelectionTransfer.h).
// Thread: any caller holding the screen table's lock.
#include "platform/win/X11SelectionTransfer.h"

#include <algorithm>
#include <cstdlib>

#include "platform/common/StandIn.h"
#include "platform/win/X11Connection.h"

namespace standin::win {
namespace {

// Moves selection data through window properties in both directions. ConvertSelection blocks: it
// asks the owner, waits, and reads with TakeProperty, whose deletion also tells an INCR owner to
// write the next piece. X11SelectionSender is driven by events instead: Send starts a transfer and
// returns, and Handle writes one piece for each deletion the requestor makes. A requestor's window
// keeps its widened event mask, its saved mask and its watch while mTransfers holds an entry for
// it, so entries must be removed through Forget.
constexpr size_t kLargestPiece = 256 * 1024;
constexpr size_t kMostTransfers = 16;
// Counted from the last piece written, not from the start, so a slow but steady requestor is kept.
// No timer checks it: DropStale runs from Send and after a property deletion.
constexpr auto kRequestorPatience = std::chrono::seconds(5);
constexpr int kWholeAnswerTurns = 8;  // an INCR answer may take this many answer times in all

// Reads (and deletes) the property; nullopt when it is gone or larger than
// `limit` bytes (then deleted all the same).
std::optional<SelectionData> TakeProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                          size_t limit) {
  // The length is asked for in 4-byte words, rounded up past the limit: a limit of 10 asks for 3
  // words, so 11 or 12 bytes arrive whole and the length test below rejects them. The cap keeps
  // the byte count within 32 bits.
  const uint32_t words = uint32_t(std::min<size_t>(limit / 4 + 1, 0x3FFFFFFF));
  xcb_get_property_reply_t* r = xcb_get_property_reply(
      c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, words), nullptr);
  if (!r) return std::nullopt;
  std::optional<SelectionData> out;
  const size_t length = size_t(xcb_get_property_value_length(r));  // in bytes
  // The server deletes the property itself only when the read reached its end, that is when
  // bytes_after is 0.
  if (r->bytes_after == 0 && length <= limit) {
    out = SelectionData{std::string(static_cast<const char*>(xcb_get_property_value(r)), length), r->type,
                        r->format};
  } else {
    xcb_delete_property(c, window, property);  // a read that did not take everything leaves it
  }
  std::free(r);
  return out;
}

}  // namespace

// Time, selection and target are copied from the request so that the requestor can match the
// answer to what it asked.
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

std::optional<SelectionData> ConvertSelection(X11Connection& connection, xcb_atom_t selection, xcb_atom_t target,
                                              xcb_timestamp_t time, const X11EventWait& waitFor, size_t limit,
                                              int answerMs) {
  if (connection.Broken()) return std::nullopt;
  xcb_connection_t* c = connection.Raw();
  // A window of its own per conversion: its property events are this
  // conversion's only.
  const xcb_window_t window = xcb_generate_id(c);
  const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  // Never mapped; it only holds the property and receives events. An input-only window must have
  // depth 0 and no border.
  xcb_create_window(c, 0, window, connection.Screen().root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  const xcb_atom_t property = connection.Atom("THUMPKIN_SELECTION");
  const xcb_atom_t incr = connection.Atom("INCR");
  xcb_convert_selection(c, window, selection, target, property, time);
  xcb_flush(c);
  std::optional<SelectionData> result;
  xcb_generic_event_t* event = waitFor(
      [window](const xcb_generic_event_t& e) {
        // The mask strips the top bit, which the server sets on events sent by another client, as
        // this answer is.
        return (e.response_type & 0x7F) == XCB_SELECTION_NOTIFY &&
               reinterpret_cast<const xcb_selection_notify_event_t&>(e).requestor == window;
      },
      answerMs);
  const xcb_atom_t answered =
      event ? reinterpret_cast<const xcb_selection_notify_event_t*>(event)->property : xcb_atom_t(XCB_ATOM_NONE);
  std::free(event);
  // XCB_ATOM_NONE stands for both a refusal and no answer in time; either way the result stays
  // empty.
  if (answered != XCB_ATOM_NONE) result = TakeProperty(c, window, answered, limit);
  if (result && result->type == incr) {
    // In pieces: each written after the last was deleted, an empty one ends.
    xcb_flush(c);
    SelectionData whole;
    // Two limits apply: each piece must come within answerMs, and all of them within eight times
    // that. With 1000 ms, an owner that keeps sending is still cut off after 8 s.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerMs) * kWholeAnswerTurns;
    result.reset();
    for (;;) {
      const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                               .count());
      xcb_generic_event_t* piece = left <= 0 ? nullptr : waitFor(
          [window, answered](const xcb_generic_event_t& e) {
            if ((e.response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
            const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
            // TakeProperty's own deletions raise property events as well, so only new values count
            // as a piece.
            return p.window == window && p.atom == answered && p.state == XCB_PROPERTY_NEW_VALUE;
          },
          std::min(left, answerMs));
      if (!piece) break;
      std::free(piece);
      // The limit covers the whole answer, so each piece may only use what is left. At exactly the
      // limit 0 is left, which still lets the empty closing piece through.
      std::optional<SelectionData> part = TakeProperty(c, window, answered, limit - whole.bytes.size());
      xcb_flush(c);
      if (!part) break;  // gone, or the whole is over the limit
      if (part->bytes.empty()) {
        result = std::move(whole);
        break;
      }
      whole.bytes += part->bytes;
      whole.type = part->type;
      whole.format = part->format;
    }
    if (!result) standin::CallLog::Record("x11", "selection pieces not taken");
  }
  xcb_destroy_window(c, window);
  xcb_flush(c);
  return result;
}

X11SelectionSender::X11SelectionSender(X11Connection& connection, Watch watch)
    : mConnection(connection), mWatch(std::move(watch)) {}

// Each Forget may restore an event mask and call mWatch, so the connection and whatever the watch
// refers to must outlive the sender.
X11SelectionSender::~X11SelectionSender() {
  while (!mTransfers.empty()) Forget(mTransfers.size() - 1);
}

size_t X11SelectionSender::PieceBytes() const {
  const size_t most = mConnection.MaxRequestBytes();
  // The 1024 bytes leave room for the request around the data. A limit of 262140 gives pieces of
  // 261116 bytes; a far larger one is capped at 262144.
  return std::min(most > 1024 ? most - 1024 : 0, kLargestPiece);
}

bool X11SelectionSender::Watched(xcb_window_t window) const {
  return std::any_of(mTransfers.begin(), mTransfers.end(), [&](const Transfer& t) { return t.window == window; });
}

bool X11SelectionSender::Send(const xcb_selection_request_event_t& request, xcb_atom_t property, xcb_atom_t type,
                              std::string data) {
  if (mConnection.Broken()) return false;
  xcb_connection_t* c = mConnection.Raw();
  // Clears out silent transfers first, so they do not count against kMostTransfers below.
  DropStale();
  if (data.size() <= PieceBytes()) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, type, 8, uint32_t(data.size()),
                        data.data());
    SendSelectionNotify(mConnection, request, property);
    return true;
  }
  // A window of this connection would lose its own event selection.
  const xcb_setup_t* setup = xcb_get_setup(c);
  // Every id a client creates is its base plus bits inside the mask: with base 0x04400000 and mask
  // 0x001FFFFF, window 0x04400007 belongs to this connection.
  if ((request.requestor & ~setup->resource_id_mask) == setup->resource_id_base) return false;
  for (size_t i = 0; i < mTransfers.size(); ++i)
    if (mTransfers[i].window == request.requestor && mTransfers[i].property == property) {
      Forget(i);  // asked again into the same place: the new answer counts
      break;
    }
  if (mTransfers.size() >= kMostTransfers) return false;
  // Only the first transfer to a window saves its mask. A second would read the already widened
  // mask and later restore that one.
  if (!Watched(request.requestor)) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, request.requestor), nullptr);
    if (!a) return false;  // gone
    // Setting a mask replaces the connection's earlier one on that window, so the old bits are
    // kept in. Deletions drive the transfer, and structure events report the window's end.
    const uint32_t mask = a->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    mSavedMasks.emplace_back(request.requestor, a->your_event_mask);
    std::free(a);
    xcb_change_window_attributes(c, request.requestor, XCB_CW_EVENT_MASK, &mask);
    if (mWatch) mWatch(request.requestor, true);
  }
  Transfer t;
  t.window = request.requestor;
  t.property = property;
  t.type = type;
  t.data = std::make_shared<const std::string>(std::move(data));
  t.last = std::chrono::steady_clock::now();
  const uint32_t size = uint32_t(std::min<size_t>(t.data->size(), 0xFFFFFFFFu));
  // The INCR value is only a size hint, capped to its 32 bits. It is written after the mask is
  // set, so the requestor's first deletion cannot go unseen.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, t.window, property, mConnection.Atom("INCR"), 32, 1, &size);
  mTransfers.push_back(std::move(t));
  SendSelectionNotify(mConnection, request, property);
  standin::CallLog::Record("x11", "selection sent in pieces");
  return true;
}

void X11SelectionSender::Handle(const xcb_generic_event_t& event) {
  const uint8_t kind = event.response_type & 0x7F;
  if (kind == XCB_DESTROY_NOTIFY) {
    const xcb_window_t gone = reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window;
    if (!Watched(gone)) return;
    // Runs backwards because Forget erases the entry and shifts the later ones down.
    for (size_t i = mTransfers.size(); i-- > 0;)
      if (mTransfers[i].window == gone) {
        mTransfers[i].window = XCB_WINDOW_NONE;  // nothing to restore on it
        Forget(i);
      }
    // Forget returned early for these entries, so the watch is ended and the saved mask dropped
    // here, once for the window.
    if (mWatch) mWatch(gone, false);
    std::erase_if(mSavedMasks, [&](const auto& saved) { return saved.first == gone; });
    return;
  }
  if (kind != XCB_PROPERTY_NOTIFY) return;
  const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(event);
  // The sender's own writes raise new-value events on the same property; answering those would
  // overwrite pieces not yet read.
  if (p.state != XCB_PROPERTY_DELETE) return;
  for (size_t i = 0; i < mTransfers.size(); ++i) {
    Transfer& t = mTransfers[i];
    if (t.window != p.window || t.property != p.atom) continue;
    // The requestor took the last piece: the next, or an empty one to end.
    const size_t n = std::min(PieceBytes(), t.data->size() - t.sent);
    xcb_change_property(mConnection.Raw(), XCB_PROP_MODE_REPLACE, t.window, t.property, t.type, 8, uint32_t(n),
                        t.data->data() + t.sent);
    t.sent += n;
    t.last = std::chrono::steady_clock::now();
    // Forget erases the element t refers to, so t must not be used after this.
    if (n == 0) Forget(i);
    xcb_flush(mConnection.Raw());
    break;
  }
  DropStale();
}

void X11SelectionSender::Forget(size_t index) {
  const xcb_window_t window = mTransfers[index].window;
  mTransfers.erase(mTransfers.begin() + std::ptrdiff_t(index));
  // Other transfers to the same window still need its events; the mask goes back only with the
  // last one.
  if (window == XCB_WINDOW_NONE || Watched(window)) return;
  // Back to what this connection selected on the window before.
  for (auto it = mSavedMasks.begin(); it != mSavedMasks.end(); ++it)
    if (it->first == window) {
      if (!mConnection.Broken()) {
        xcb_change_window_attributes(mConnection.Raw(), window, XCB_CW_EVENT_MASK, &it->second);
        xcb_flush(mConnection.Raw());
      }
      mSavedMasks.erase(it);
      break;
    }
  if (mWatch) mWatch(window, false);
}

// Walks backwards, as Forget removes the entry at i and the ones still to be checked keep their
// places.
void X11SelectionSender::DropStale() {
  const auto now = std::chrono::steady_clock::now();
  for (size_t i = mTransfers.size(); i-- > 0;)
    if (now - mTransfers[i].last > kRequestorPatience) {
      standin::CallLog::Record("x11", "selection requestor gave up");
      Forget(i);
    }
}

}  // namespace standin::win
