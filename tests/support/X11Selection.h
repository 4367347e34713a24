// Another program's side of the X11 clipboard (the CLIPBOARD selection) for
// tests: asking the owner for a target and reading the answer, and owning
// the selection with fixed answers served from a thread of its own.
// Thread: ui (requests, with the caller's pump between send and answer);
// X11SelectionOwner serves on its own thread with its own connection.
#pragma once

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <xcb/xcb.h>

namespace testsupport {

inline xcb_atom_t InternAtom(xcb_connection_t* c, const std::string& name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.c_str()), nullptr);
  const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(r);
  return atom;
}

inline std::string AtomName(xcb_connection_t* c, xcb_atom_t atom) {
  xcb_get_atom_name_reply_t* r = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
  std::string name = r ? std::string(xcb_get_atom_name_name(r), size_t(xcb_get_atom_name_name_length(r))) : "";
  std::free(r);
  return name;
}

inline xcb_window_t SelectionOwner(xcb_connection_t* c) {
  xcb_get_selection_owner_reply_t* r =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, InternAtom(c, "CLIPBOARD")), nullptr);
  const xcb_window_t owner = r ? r->owner : xcb_window_t(XCB_WINDOW_NONE);
  std::free(r);
  return owner;
}

// Asks for CLIPBOARD (or another selection) as `target` into a property of `window` and waits for
// the answer, running `pump` (the other side's event handling) meanwhile;
// an answer in pieces (INCR) is put together. nullopt when refused or not
// answered within two seconds.
inline std::optional<std::string> AskSelection(xcb_connection_t* c, xcb_window_t window, const std::string& target,
                                               const std::function<void()>& pump,
                                               const std::string& selection = "CLIPBOARD") {
  const xcb_atom_t property = InternAtom(c, "TEST_SELECTION");
  const xcb_atom_t incr = InternAtom(c, "INCR");
  const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &events);
  xcb_convert_selection(c, window, InternAtom(c, selection), InternAtom(c, target), property, XCB_CURRENT_TIME);
  xcb_flush(c);
  // Takes the property away; its type through `type`.
  const auto take = [&](xcb_atom_t answered, xcb_atom_t* type) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 1, window, answered, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24), nullptr);
    std::string data;
    if (r) data.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
    *type = r ? r->type : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    xcb_flush(c);
    return data;
  };
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  xcb_atom_t answered = XCB_ATOM_NONE;
  std::optional<std::string> whole;  // set while pieces come
  while (std::chrono::steady_clock::now() < end) {
    pump();
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      const uint8_t kind = e->response_type & 0x7F;
      const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(e);
      const auto* changed = reinterpret_cast<xcb_property_notify_event_t*>(e);
      const bool answer = kind == XCB_SELECTION_NOTIFY && !whole;
      const bool piece = kind == XCB_PROPERTY_NOTIFY && whole && changed->atom == answered &&
                         changed->state == XCB_PROPERTY_NEW_VALUE;
      if (answer) answered = notify->property;
      std::free(e);
      if (answer) {
        if (answered == XCB_ATOM_NONE) return std::nullopt;
        xcb_atom_t type = XCB_ATOM_NONE;
        std::string data = take(answered, &type);
        if (type != incr) return data;
        whole.emplace();
      } else if (piece) {
        xcb_atom_t type = XCB_ATOM_NONE;
        const std::string data = take(answered, &type);
        if (data.empty()) return whole;
        *whole += data;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::nullopt;
}

// Owns a selection (CLIPBOARD, or XdndSelection for a drag) with fixed
// answers per target name (TARGETS answered from them) until destroyed;
// serves on its own thread and connection, and keeps the client messages
// its window receives (an XDND source's status and finish answers). Answers
// longer than `piece` bytes (when not 0) go in pieces of that size (INCR).
class X11SelectionOwner {
 public:
  struct Message {
    std::string type;
    uint32_t data[5];
  };
  explicit X11SelectionOwner(std::map<std::string, std::string> answers, const std::string& selection = "CLIPBOARD",
                             size_t piece = 0)
      : mAnswers(std::move(answers)), mPiece(piece) {
    mConnection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(mConnection)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data;
    mWindow = xcb_generate_id(mConnection);
    xcb_create_window(mConnection, 0, mWindow, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t atom = InternAtom(mConnection, selection);
    xcb_set_selection_owner(mConnection, mWindow, atom, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(mConnection, xcb_get_selection_owner(mConnection, atom), nullptr);
    mOwns = r && r->owner == mWindow;
    std::free(r);
    mThread = std::thread([this] { Serve(); });
  }
  ~X11SelectionOwner() {
    mStop = true;
    if (mThread.joinable()) mThread.join();
    xcb_disconnect(mConnection);
  }
  bool Owns() const { return mOwns; }
  int Requests() const { return mRequests.load(); }
  // Pieces written of answers in pieces (the size hint not counted).
  int Pieces() const { return mPieces.load(); }
  xcb_window_t Window() const { return mWindow; }
  xcb_connection_t* Raw() const { return mConnection; }

  // Sends a 32-bit client message of the type to a window.
  void Send(xcb_window_t to, const std::string& type, const uint32_t (&data)[5]) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = to;
    message.type = InternAtom(mConnection, type);
    std::memcpy(message.data.data32, data, sizeof data);
    xcb_send_event(mConnection, 0, to, 0, reinterpret_cast<const char*>(&message));
    xcb_flush(mConnection);
  }
  // The first received client message of the type, waiting up to `ms`.
  std::optional<Message> WaitForMessage(const std::string& type, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      {
        std::lock_guard<std::mutex> guard(mLock);
        for (const Message& m : mMessages)
          if (m.type == type) return m;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
  }

 private:
  void Serve() {
    const xcb_atom_t targets = InternAtom(mConnection, "TARGETS");
    std::map<xcb_atom_t, std::string> byAtom;
    std::vector<xcb_atom_t> offered = {targets};
    for (const auto& [name, data] : mAnswers) {
      const xcb_atom_t atom = InternAtom(mConnection, name);
      byAtom[atom] = data;
      offered.push_back(atom);
    }
    struct Sending {
      xcb_window_t window;
      xcb_atom_t property, type;
      const std::string* data;
      size_t sent;
    };
    std::vector<Sending> sending;
    while (!mStop) {
      pollfd pfd{xcb_get_file_descriptor(mConnection), POLLIN, 0};
      poll(&pfd, 1, 10);
      while (xcb_generic_event_t* e = xcb_poll_for_event(mConnection)) {
        if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
          const auto& m = *reinterpret_cast<xcb_client_message_event_t*>(e);
          Message kept{AtomName(mConnection, m.type), {}};
          std::memcpy(kept.data, m.data.data32, sizeof kept.data);
          std::lock_guard<std::mutex> guard(mLock);
          mMessages.push_back(kept);
        }
        if ((e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
          // The requestor took a piece: the next one, an empty one last.
          const auto& p = *reinterpret_cast<xcb_property_notify_event_t*>(e);
          for (auto s = sending.begin(); s != sending.end(); ++s) {
            if (p.state != XCB_PROPERTY_DELETE || p.window != s->window || p.atom != s->property) continue;
            const size_t n = std::min(mPiece, s->data->size() - s->sent);
            xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, s->window, s->property, s->type, 8, uint32_t(n),
                                s->data->data() + s->sent);
            xcb_flush(mConnection);
            s->sent += n;
            ++mPieces;
            if (n == 0) sending.erase(s);
            break;
          }
        }
        if ((e->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
          const auto request = *reinterpret_cast<xcb_selection_request_event_t*>(e);
          ++mRequests;
          xcb_atom_t property = request.property;
          if (request.target == targets) {
            xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                uint32_t(offered.size()), offered.data());
          } else if (auto it = byAtom.find(request.target); it != byAtom.end() && mPiece && it->second.size() > mPiece) {
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(mConnection, request.requestor, XCB_CW_EVENT_MASK, &events);
            const uint32_t size = uint32_t(it->second.size());
            xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                InternAtom(mConnection, "INCR"), 32, 1, &size);
            sending.push_back({request.requestor, property, request.target, &it->second, 0});
          } else if (it != byAtom.end()) {
            xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                                uint32_t(it->second.size()), it->second.data());
          } else {
            property = XCB_ATOM_NONE;
          }
          xcb_selection_notify_event_t notify{};
          notify.response_type = XCB_SELECTION_NOTIFY;
          notify.requestor = request.requestor;
          notify.selection = request.selection;
          notify.target = request.target;
          notify.property = property;
          notify.time = request.time;
          xcb_send_event(mConnection, 0, request.requestor, 0, reinterpret_cast<const char*>(&notify));
          xcb_flush(mConnection);
        }
        std::free(e);
      }
    }
  }

  std::map<std::string, std::string> mAnswers;
  size_t mPiece = 0;
  std::atomic<int> mPieces{0};
  xcb_connection_t* mConnection = nullptr;
  xcb_window_t mWindow = XCB_WINDOW_NONE;
  bool mOwns = false;
  std::atomic<bool> mStop{false};
  std::atomic<int> mRequests{0};
  std::mutex mLock;
  std::vector<Message> mMessages;
  std::thread mThread;
};

}  // namespace testsupport
