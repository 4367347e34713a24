// The window layer on an X11 display: the table of host windows and mirrors,
// the layer's hooks, and the event pump.
// Thread: any (see WinScreen.h). Lock order: the user-interface lock, then
// this file's lock, then the window table's and the paint table's.
#include "platform/win/WinScreen.h"
#include "platform/win/WinScreenPopups.h"

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/common/ModuleObjects.h"
#include "platform/common/StandIn.h"
#include "platform/win/WinClipboard.h"
#include "platform/win/WinEdit.h"
#include "platform/win/WinFonts.h"
#include "platform/win/WinGdi.h"
#include "platform/win/WinMessageThread.h"
#include "platform/win/WinUser.h"
#include "platform/win/WinWindowRecord.h"
#include "platform/win/X11Connection.h"
#include "platform/win/WinMemory.h"
#include "platform/win/WinOle.h"
#include "platform/win/X11Clipboard.h"
#include "platform/win/X11Drop.h"
#include "platform/win/X11Menu.h"
#include "platform/win/X11Mirror.h"
#include "platform/win/X11Popup.h"
#include "platform/win/X11Tooltip.h"

#include <xcb/shm.h>

namespace standin::win {
namespace {

// A stand-in window that stands for a host's X11 window on the display.
struct HostWindow {
  xcb_window_t xid = XCB_WINDOW_NONE;
  std::shared_ptr<X11Connection> connection;  // dropped when its last mirror goes
};

struct ScreenTable {
  ScreenTable() = default;
  ScreenTable(const ScreenTable&) = delete;
  ScreenTable& operator=(const ScreenTable&) = delete;
  ~ScreenTable() {
    for (auto& [connection, events] : stashed)
      for (xcb_generic_event_t* e : events) std::free(e);
  }
  std::mutex lock;
  std::unordered_map<HWND, HostWindow> hosts;
  std::vector<std::unique_ptr<X11Mirror>> mirrors;
  HWND keyboardWindow = nullptr;  // the edit control whose mirror holds the keyboard
  // Windows of the layer's own (menus, tooltips) and who takes their events.
  struct Popup {
    const X11Connection* connection;
    xcb_window_t id;
    ScreenPopupHandler handler;
  };
  std::vector<Popup> popups;
  // Edit boxes inside mirrored windows, each shown by a child window of the
  // mirror's.
  std::unordered_map<HWND, std::unique_ptr<X11Popup>> edits;
  std::unordered_map<HWND, int> editAnchors;  // where the left button went down in a box
  // The tip each tooltip window shows on a display now.
  std::unordered_map<HWND, std::unique_ptr<X11Tooltip>> tips;
  // The system clipboard of each connection (made when first used), and
  // events read while waiting for another program's answer, kept for the pump.
  std::vector<std::unique_ptr<X11Clipboard>> clipboards;
  std::map<const X11Connection*, std::deque<xcb_generic_event_t*>> stashed;
  // Drags of other programs over mirrored windows (XDND), by X11 window.
  std::map<xcb_window_t, X11DragState> drags;
};
// A module object: never destroyed at exit (observers may run then), freed
// when the host is done with the module.
constinit ModuleObject<ScreenTable> gScreens;
ScreenTable& S() { return gScreens.Get(); }

X11Mirror* MirrorOf(HWND window) {
  for (auto& m : S().mirrors)
    if (m->Window() == window) return m.get();
  return nullptr;
}

// The mirror showing the window or one of its ancestors.
X11Mirror* MirrorContaining(HWND window) {
  for (HWND w = window; w; w = GetParent(w))
    if (X11Mirror* m = MirrorOf(w)) return m;
  return nullptr;
}

// Host windows keep their connection only while it shows a window (or is
// about to: adoption comes right before the window is made).
void ForgetHostsOf(const X11Connection* connection) {
  for (auto it = S().hosts.begin(); it != S().hosts.end();)
    it = it->second.connection.get() == connection ? S().hosts.erase(it) : std::next(it);
  // The clipboard of the connection goes with it (other programs then no
  // longer get what this process offered; its own copy stays).
  auto& boards = S().clipboards;
  for (auto it = boards.begin(); it != boards.end();) {
    if ((*it)->Connection() != connection) {
      ++it;
      continue;
    }
    const xcb_window_t id = (*it)->Window();
    auto& popups = S().popups;
    popups.erase(std::remove_if(popups.begin(), popups.end(), [&](const auto& p) { return p.id == id; }),
                 popups.end());
    it = boards.erase(it);
  }
  for (auto it = S().tips.begin(); it != S().tips.end();)
    it = it->second->Shown() && &it->second->Popup().Connection() == connection ? S().tips.erase(it) : std::next(it);
  if (auto kept = S().stashed.find(connection); kept != S().stashed.end()) {
    for (xcb_generic_event_t* e : kept->second) std::free(e);
    S().stashed.erase(kept);
  }
}

bool ConnectionUsed(const X11Connection* connection) {
  for (auto& m : S().mirrors)
    if (&m->Connection() == connection) return true;
  return false;
}

std::set<std::shared_ptr<X11Connection>> Connections() {
  std::set<std::shared_ptr<X11Connection>> all;
  for (auto& [standIn, host] : S().hosts)
    if (host.connection) all.insert(host.connection);
  for (auto& m : S().mirrors) all.insert(m->SharedConnection());
  return all;
}

// Forgets everything that uses a connection the display closed.
void DropConnection(const X11Connection* connection) {
  standin::CallLog::Record("x11", "connection lost");
  auto& mirrors = S().mirrors;
  mirrors.erase(std::remove_if(mirrors.begin(), mirrors.end(),
                               [&](const auto& m) { return &m->Connection() == connection; }),
                mirrors.end());
  ForgetHostsOf(connection);
}

bool IsEditControl(HWND window);
void PaintEditLocked(HWND edit);

void OnWindowCreated(WindowRecord& record) {
  std::lock_guard<std::mutex> guard(S().lock);
  if (X11Mirror* parent = MirrorOf(record.parent); parent && !parent->Gone() && IsEditControl(record.handle)) {
    const RECT r = record.rect;
    auto view = std::make_unique<X11Popup>(parent->SharedConnection(), POINT{r.left, r.top}, int(r.right - r.left),
                                           int(r.bottom - r.top), false, parent->Id());
    if (view->Created()) {
      // The left button places the caret and drags a selection; keys stay
      // with the editor's window, which holds the focus.
      const uint32_t mask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_BUTTON_PRESS |
                            XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_BUTTON_1_MOTION;
      xcb_change_window_attributes(view->Connection().Raw(), view->Id(), XCB_CW_EVENT_MASK, &mask);
      view->Map();
      S().edits[record.handle] = std::move(view);
    }
    return;
  }
  auto host = S().hosts.find(record.parent);
  if (host == S().hosts.end() || !host->second.connection) return;
  auto mirror = std::make_unique<X11Mirror>(host->second.connection, host->second.xid, record.handle, record.rect);
  if (mirror->Created()) S().mirrors.push_back(std::move(mirror));
}

void OnWindowDestroyed(WindowRecord& record) {
  std::lock_guard<std::mutex> guard(S().lock);
  auto& mirrors = S().mirrors;
  auto it = std::find_if(mirrors.begin(), mirrors.end(), [&](const auto& m) { return m->Window() == record.handle; });
  if (it != mirrors.end()) {
    const X11Connection* connection = &(*it)->Connection();
    mirrors.erase(it);
    // The connection closes with the last window it shows.
    if (!ConnectionUsed(connection)) ForgetHostsOf(connection);
  }
  S().hosts.erase(record.handle);
  S().edits.erase(record.handle);
  S().editAnchors.erase(record.handle);
  S().tips.erase(record.handle);
  // A text entry that goes while it has the keyboard gives it back.
  if (record.handle == S().keyboardWindow) {
    S().keyboardWindow = nullptr;
    for (auto& m : mirrors) m->ReleaseKeyboard(X11Mirror::kForEntry);
  }
}

void InstallSystemClipboard();

void EnsureObservers() {
  static constinit ModuleOnce once;
  once.Run([] {
    AddCreateObserver(&OnWindowCreated);
    AddDestroyObserver(&OnWindowDestroyed);
    InstallSystemClipboard();
  });
}

// The system edit control (class names compare without regard to case).
bool IsEditControl(HWND window) {
  WCHAR name[16] = {};
  if (!window || GetClassNameW(window, name, 16) != 4) return false;
  for (int i = 0; i < 4; ++i)
    if ((name[i] & ~0x20) != u"EDIT"[i]) return false;
  return true;
}

// The picture of an edit box as it is now, through the installed painter
// (plain: white with a caret bar, when none is installed).
EditPicture EditPictureOf(HWND edit, const X11Popup& view) {
  const EditState state = ReadEditState(edit);
  EditPicture picture;
  picture.width = view.Width();
  picture.height = view.Height();
  picture.text = EditText(edit);
  picture.selStart = state.selStart;
  picture.selEnd = state.selEnd;
  picture.caret = state.caret;
  picture.focused = GetFocus() == edit;
  const LONG_PTR style = GetWindowLongPtrW(edit, GWL_STYLE);
  picture.align = (style & 0x2) ? 2 : (style & 0x1) ? 1 : 0;
  const UINT dpi = GetDpiForWindow(edit);
  picture.scale = dpi >= 96 ? float(dpi) / 96.f : 1.f;
  picture.fontPixels = 14.f * picture.scale;
  LOGFONTW font{};
  if (state.font && GetObjectW(state.font, sizeof font, &font) == int(sizeof font) && font.lfHeight != 0)
    picture.fontPixels = float(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight);
  return picture;
}

void PaintEditLocked(HWND edit) {
  auto it = S().edits.find(edit);
  if (it == S().edits.end()) return;
  X11Popup& view = *it->second;
  const EditPicture picture = EditPictureOf(edit, view);
  std::vector<uint32_t> pixels;
  if (const ScreenPopupPainter painter = GetScreenPopupPainter(); painter.paintEdit) pixels = painter.paintEdit(picture);
  if (pixels.size() != size_t(picture.width) * size_t(picture.height)) {
    pixels.assign(size_t(picture.width) * size_t(picture.height), 0xFFFFFFFFu);
    if (picture.focused)
      for (int y = 2; y + 2 < picture.height; ++y) pixels[size_t(y) * size_t(picture.width) + 2] = 0xFF000000u;
  }
  view.Show(std::move(pixels));
}

X11CursorShape ShapeOfCursor(HCURSOR cursor) {
  switch (reinterpret_cast<uintptr_t>(cursor)) {
    case 32513: return X11CursorShape::IBeam;
    case 32514: return X11CursorShape::Wait;
    case 32515: return X11CursorShape::Cross;
    case 32516: return X11CursorShape::UpArrow;
    case 32642: return X11CursorShape::SizeNWSE;
    case 32643: return X11CursorShape::SizeNESW;
    case 32644: return X11CursorShape::SizeWE;
    case 32645: return X11CursorShape::SizeNS;
    case 32646: return X11CursorShape::SizeAll;
    case 32648: return X11CursorShape::No;
    case 32649: return X11CursorShape::Hand;
    case 32650: return X11CursorShape::AppStarting;
    case 32651: return X11CursorShape::Help;
    default: return X11CursorShape::Arrow;
  }
}

// The window an event is about (0 for events the layer does not use).
xcb_window_t EventWindow(const xcb_generic_event_t& e) {
  switch (e.response_type & 0x7F) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: return reinterpret_cast<const xcb_button_press_event_t&>(e).event;
    case XCB_MOTION_NOTIFY: return reinterpret_cast<const xcb_motion_notify_event_t&>(e).event;
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: return reinterpret_cast<const xcb_enter_notify_event_t&>(e).event;
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: return reinterpret_cast<const xcb_focus_in_event_t&>(e).event;
    case XCB_EXPOSE: return reinterpret_cast<const xcb_expose_event_t&>(e).window;
    case XCB_DESTROY_NOTIFY: return reinterpret_cast<const xcb_destroy_notify_event_t&>(e).window;
    case XCB_SELECTION_REQUEST: return reinterpret_cast<const xcb_selection_request_event_t&>(e).owner;
    case XCB_SELECTION_CLEAR: return reinterpret_cast<const xcb_selection_clear_event_t&>(e).owner;
    case XCB_SELECTION_NOTIFY: return reinterpret_cast<const xcb_selection_notify_event_t&>(e).requestor;
    case XCB_PROPERTY_NOTIFY: return reinterpret_cast<const xcb_property_notify_event_t&>(e).window;
    case XCB_CLIENT_MESSAGE: return reinterpret_cast<const xcb_client_message_event_t&>(e).window;
    default: return XCB_WINDOW_NONE;
  }
}

xcb_generic_event_t* WaitForEventLocked(X11Connection& connection,
                                        const std::function<bool(const xcb_generic_event_t&)>& wanted, int ms);
std::u16string WideOfUtf8(const std::string& text);

// A drag of another program over a mirrored window; a drop of files
// becomes a Drop input at the layer's point.
void HandleDrag(X11Mirror& mirror, const xcb_client_message_event_t& message, std::vector<LayerInput>& out) {
  X11Connection& connection = mirror.Connection();
  const std::optional<X11Dropped> dropped = HandleXdnd(
      connection, mirror.Id(), S().drags[mirror.Id()], message,
      [&connection](const std::function<bool(const xcb_generic_event_t&)>& wanted, int ms) {
        return WaitForEventLocked(connection, wanted, ms);
      });
  if (!dropped) return;
  xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(
      connection.Raw(), xcb_translate_coordinates(connection.Raw(), mirror.Id(), connection.Screen().root, 0, 0),
      nullptr);
  POINT at{dropped->root.x - (r ? r->dst_x : 0), dropped->root.y - (r ? r->dst_y : 0)};
  std::free(r);
  ClientToScreen(mirror.Window(), &at);
  LayerInput input;
  input.kind = LayerInput::Drop;
  input.window = mirror.Window();
  input.dropPoint = at;
  for (const std::string& path : dropped->paths) input.dropped.push_back(WideOfUtf8(path));
  out.push_back(std::move(input));
}

// A press of the left button in an edit box puts the caret at the nearest
// character boundary (Shift: extends the selection); moving with the button
// down selects from where it went down.
void EditPointer(HWND edit, const X11Popup& view, const xcb_generic_event_t& e, std::vector<LayerInput>& out) {
  const uint8_t type = e.response_type & 0x7F;
  int x = 0;
  bool shift = false;
  if (type == XCB_BUTTON_PRESS) {
    const auto& b = reinterpret_cast<const xcb_button_press_event_t&>(e);
    if (b.detail != 1) return;
    x = b.event_x;
    shift = (b.state & XCB_MOD_MASK_SHIFT) != 0;
  } else if (type == XCB_MOTION_NOTIFY) {
    const auto& m = reinterpret_cast<const xcb_motion_notify_event_t&>(e);
    if (!(m.state & XCB_BUTTON_MASK_1)) return;
    x = m.event_x;
  } else {
    return;
  }
  const ScreenPopupPainter painter = GetScreenPopupPainter();
  const EditPicture picture = EditPictureOf(edit, view);
  const int length = int(picture.text.size());
  int index = length;
  if (painter.editIndexAt) {
    index = std::clamp(painter.editIndexAt(picture, x), 0, length);
  } else {
    index = std::clamp(int(std::lround(float(x) / (0.55f * picture.fontPixels))), 0, length);
  }
  // A press keeps where the selection starts (with Shift the end away from
  // the caret); moves of this press select from there. Kept here, not read
  // back from the box: the messages of a batch of events are sent after it.
  int anchor = index;
  if (type == XCB_BUTTON_PRESS) {
    if (shift) anchor = picture.caret == picture.selStart ? picture.selEnd : picture.selStart;
    S().editAnchors[edit] = anchor;
    out.push_back(LayerInput{LayerInput::Focus, edit});
  } else {
    const auto kept = S().editAnchors.find(edit);
    if (kept == S().editAnchors.end()) return;
    anchor = kept->second;
  }
  out.push_back(LayerInput{LayerInput::Message, edit, EM_SETSEL, WPARAM(anchor), LPARAM(index)});
}

// Reads the connection's pending events and hands them to their mirrors.
void DrainConnection(X11Connection& connection, std::vector<LayerInput>& out) {
  std::vector<xcb_generic_event_t*> events;
  if (auto kept = S().stashed.find(&connection); kept != S().stashed.end()) {
    events.assign(kept->second.begin(), kept->second.end());
    S().stashed.erase(kept);
  }
  while (xcb_generic_event_t* e = xcb_poll_for_event(connection.Raw())) events.push_back(e);
  for (size_t i = 0; i < events.size(); ++i) {
    const xcb_generic_event_t& e = *events[i];
    if (e.response_type == 0) {
      connection.NoteError(reinterpret_cast<const xcb_generic_error_t&>(e));
      continue;
    }
    const uint8_t kind = e.response_type & 0x7F;
    if (connection.ShmCompletionType() != 0 && kind == connection.ShmCompletionType()) {
      const auto& done = reinterpret_cast<const xcb_shm_completion_event_t&>(e);
      for (auto& m : S().mirrors)
        if (&m->Connection() == &connection && m->Id() == done.drawable) m->ShmCompleted(done.shmseg);
      continue;
    }
    const xcb_window_t window = EventWindow(e);
    // Of several moves in a row only the last counts: drags take their
    // deltas from the last position, so nothing is lost.
    const uint8_t type = e.response_type & 0x7F;
    if (type == XCB_MOTION_NOTIFY && i + 1 < events.size() &&
        (events[i + 1]->response_type & 0x7F) == XCB_MOTION_NOTIFY && EventWindow(*events[i + 1]) == window)
      continue;
    bool popup = false;
    for (auto& p : S().popups)
      if (p.connection == &connection && p.id == window) {
        // A copy: the handler may unregister popups.
        const ScreenPopupHandler handler = p.handler;
        handler(e);
        popup = true;
        break;
      }
    if (popup) continue;
    bool editEvent = false;
    for (auto& [edit, view] : S().edits)
      if (&view->Connection() == &connection && view->Id() == window) {
        editEvent = true;
        if (type == XCB_EXPOSE) {
          const auto& x = reinterpret_cast<const xcb_expose_event_t&>(e);
          view->Repaint(x.x, x.y, x.width, x.height);
        } else {
          EditPointer(edit, *view, e, out);
        }
        break;
      }
    if (editEvent) continue;
    for (auto& m : S().mirrors)
      if (&m->Connection() == &connection && m->Id() == window) {
        const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(e);
        if (type == XCB_CLIENT_MESSAGE && IsXdndMessage(connection, message))
          HandleDrag(*m, message, out);
        else
          m->Handle(e, out);
        break;
      }
  }
  for (xcb_generic_event_t* e : events) std::free(e);
  const auto now = std::chrono::steady_clock::now();
  for (auto& m : S().mirrors)
    if (&m->Connection() == &connection) m->Idle(now, out);
}

// Reads the connection until an event passes `wanted` (returned; the caller
// frees it) or `ms` ran out (null). Other events are kept for the pump.
xcb_generic_event_t* WaitForEventLocked(X11Connection& connection,
                                        const std::function<bool(const xcb_generic_event_t&)>& wanted, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    while (xcb_generic_event_t* e = xcb_poll_for_event(connection.Raw())) {
      if (e->response_type != 0 && wanted(*e)) return e;
      S().stashed[&connection].push_back(e);
    }
    if (connection.Broken()) return nullptr;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return nullptr;
    pollfd pfd{connection.Fd(), POLLIN, 0};
    poll(&pfd, 1, int(std::min<int64_t>(left.count(), 20)));
  }
}

std::u16string WideOfUtf8(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;  // paths are checked UTF-8
    uint32_t cp = extra == 0 ? b : uint32_t(b & (0x3F >> extra));
    for (int k = 1; k <= extra && i + size_t(k) < text.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + size_t(k)]) & 0x3F);
    i += size_t(extra) + 1;
    if (cp >= 0x10000) {
      out += char16_t(0xD800 + ((cp - 0x10000) >> 10));
      out += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return out;
}

// The system clipboard of the first display connection in use; null
// without one.
X11Clipboard* ClipboardLocked() {
  std::shared_ptr<X11Connection> connection;
  for (auto& m : S().mirrors)
    if (!m->Gone() && !m->Connection().Broken()) {
      connection = m->SharedConnection();
      break;
    }
  if (!connection) return nullptr;
  for (auto& board : S().clipboards)
    if (board->Connection() == connection.get()) return board.get();
  X11Connection* raw = connection.get();
  auto board = std::make_unique<X11Clipboard>(
      connection, [raw](const std::function<bool(const xcb_generic_event_t&)>& wanted, int ms) {
        return WaitForEventLocked(*raw, wanted, ms);
      });
  X11Clipboard* made = board.get();
  S().popups.push_back({raw, made->Window(), [made](const xcb_generic_event_t& e) { made->Handle(e); }});
  S().clipboards.push_back(std::move(board));
  return made;
}

void InstallSystemClipboard() {
  SystemClipboard system;
  system.read = []() -> std::optional<ClipboardContent> {
    std::lock_guard<std::mutex> guard(S().lock);
    X11Clipboard* board = ClipboardLocked();
    return board ? board->Read() : std::nullopt;
  };
  system.publish = [](const ClipboardContent& content) {
    std::lock_guard<std::mutex> guard(S().lock);
    if (X11Clipboard* board = ClipboardLocked()) board->Publish(content);
  };
  SetSystemClipboard(std::move(system));
}

}  // namespace

std::mutex& ScreenTableLock() { return S().lock; }

std::shared_ptr<X11Connection> ScreenConnectionShowingLocked(HWND window) {
  X11Mirror* m = MirrorContaining(window);
  if (!m || m->Gone() || m->Connection().Broken()) return nullptr;
  return m->SharedConnection();
}

HWND MirroredWindowForLocked(HWND owner) {
  if (X11Mirror* m = owner ? MirrorContaining(owner) : nullptr) return m->Gone() ? nullptr : m->Window();
  for (auto& m : S().mirrors)
    if (!m->Gone() && !m->Connection().Broken()) {
      bool inside = owner == nullptr;
      for (HWND w = GetParent(m->Window()); w && !inside; w = GetParent(w)) inside = w == owner;
      if (inside) return m->Window();
    }
  return nullptr;
}

POINT LayerToDisplayLocked(HWND window, POINT layerPoint) {
  X11Mirror* m = MirrorContaining(window);
  if (!m || m->Gone() || m->Connection().Broken()) return layerPoint;
  POINT layerOrigin{0, 0};
  if (!ClientToScreen(m->Window(), &layerOrigin)) return layerPoint;
  xcb_connection_t* c = m->Connection().Raw();
  xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, m->Id(), m->Connection().Screen().root, 0, 0), nullptr);
  if (!r) return layerPoint;
  const POINT out{layerPoint.x - layerOrigin.x + r->dst_x, layerPoint.y - layerOrigin.y + r->dst_y};
  std::free(r);
  return out;
}

bool IsMirrorWindowLocked(const X11Connection* connection, xcb_window_t id) {
  for (auto& m : S().mirrors)
    if (&m->Connection() == connection && m->Id() == id) return true;
  return false;
}

void RegisterScreenPopupLocked(const X11Connection* connection, xcb_window_t id, ScreenPopupHandler handler) {
  S().popups.push_back({connection, id, std::move(handler)});
}

void UnregisterScreenPopupLocked(xcb_window_t id) {
  auto& popups = S().popups;
  popups.erase(std::remove_if(popups.begin(), popups.end(), [&](const auto& p) { return p.id == id; }), popups.end());
}

ScreenAdoption AdoptScreenParent(HWND host, uint64_t xid) {
  if (!host || xid == 0 || xid > 0xFFFFFFFFull) return {};
  EnsureObservers();
  std::lock_guard<std::mutex> guard(S().lock);
  auto it = S().hosts.find(host);
  std::shared_ptr<X11Connection> connection;
  if (it != S().hosts.end() && it->second.connection && !it->second.connection->Broken() && it->second.xid == xid) {
    connection = it->second.connection;
  } else {
    std::unique_ptr<X11Connection> opened = X11Connection::Open();
    if (!opened || !opened->WindowExists(xcb_window_t(xid))) {
      // No display, or an id that is not one of its windows: headless.
      S().hosts.erase(host);
      return {};
    }
    connection = std::move(opened);
    S().hosts[host] = HostWindow{xcb_window_t(xid), connection};
  }
  return ScreenAdoption{true, connection->XftDpi()};
}

void ScreenPresent(HWND window, int width, int height, const uint32_t* pixels, size_t rowBytes, const RECT& damage) {
  std::lock_guard<std::mutex> guard(S().lock);
  if (X11Mirror* m = MirrorOf(window)) m->Present(pixels, width, height, rowBytes, damage);
}

void ScreenWindowMoved(HWND window) {
  std::lock_guard<std::mutex> guard(S().lock);
  if (auto edit = S().edits.find(window); edit != S().edits.end()) {
    RECT r{};
    if (!GetWindowRect(window, &r)) return;
    POINT origin{r.left, r.top};
    if (!ScreenToClient(GetParent(window), &origin)) return;
    edit->second->Place(origin, int(r.right - r.left), int(r.bottom - r.top));
    PaintEditLocked(window);
    return;
  }
  X11Mirror* m = MirrorOf(window);
  if (!m) return;
  RECT rect{};
  {
    std::lock_guard<std::recursive_mutex> tableGuard(WindowTableLock());
    auto record = FindWindowRecord(window);
    if (!record) return;
    rect = record->rect;
  }
  m->Place(rect);
}

void ScreenEditChanged(HWND edit) {
  std::lock_guard<std::mutex> guard(S().lock);
  PaintEditLocked(edit);
}

void ScreenTooltipChanged(HWND tooltip, HWND tool, const std::u16string& text, int maxWidth) {
  std::lock_guard<std::mutex> guard(S().lock);
  S().tips.erase(tooltip);
  if (text.empty()) return;
  X11Mirror* m = MirrorContaining(tool);
  if (!m || m->Gone() || m->Connection().Broken()) return;
  const UINT dpi = GetDpiForWindow(tool);
  const float scale = dpi >= 96 ? float(dpi) / 96.f : 1.f;
  auto tip = std::make_unique<X11Tooltip>(m->SharedConnection(), text, maxWidth, scale);
  if (tip->Shown()) S().tips[tooltip] = std::move(tip);
}

void ScreenFocusChanged(HWND focus) {
  std::lock_guard<std::mutex> guard(S().lock);
  X11Mirror* holder = IsEditControl(focus) ? MirrorContaining(focus) : nullptr;
  for (auto& m : S().mirrors)
    if (m.get() != holder) m->ReleaseKeyboard(X11Mirror::kForEntry);
  S().keyboardWindow = holder ? focus : nullptr;
  if (holder) holder->TakeKeyboard(X11Mirror::kForEntry);
}

void ScreenForwardKey(HWND host, bool down, LPARAM lParam) {
  std::lock_guard<std::mutex> guard(S().lock);
  uint16_t state = 0;
  if (GetKeyState(VK_SHIFT) < 0) state |= kX11Shift;
  if (GetKeyState(VK_CONTROL) < 0) state |= kX11Control;
  if (GetKeyState(VK_MENU) < 0) state |= kX11Alt;
  // The display's key code is the scan code the key message carries, plus 8.
  const auto keycode = uint8_t(((lParam >> 16) & 0xFF) + 8);
  for (auto& m : S().mirrors)
    if (m->HoldsKeyboard() && GetParent(m->Window()) == host) m->ForwardKey(down, keycode, state);
}

void ScreenCursorChanged(HCURSOR cursor, int displayCount) {
  std::lock_guard<std::mutex> guard(S().lock);
  const X11CursorShape shape = displayCount < 0 ? X11CursorShape::Hidden : ShapeOfCursor(cursor);
  for (auto& m : S().mirrors)
    if (m->PointerInside()) m->SetCursor(shape);
}

void ScreenCursorMoved(POINT screen) {
  std::lock_guard<std::mutex> guard(S().lock);
  for (auto& m : S().mirrors) {
    if (!m->PointerInside()) continue;
    POINT origin{0, 0};
    if (!ClientToScreen(m->Window(), &origin)) continue;
    m->WarpPointer(screen.x - origin.x, screen.y - origin.y);
  }
}

namespace {

// Hands dropped files to the window's registered drop target (as a
// CF_HDROP data object), else as WM_DROPFILES when it accepts dropped files.
void Deliver(const LayerInput& drop) {
  if (RegisteredDropTarget(drop.window)) {
    HGLOBAL block = MakeDropFiles(drop.dropped, POINT{0, 0});
    if (!block) return;
    std::vector<BYTE> bytes(GlobalSize(block));
    std::memcpy(bytes.data(), GlobalLock(block), bytes.size());
    GlobalUnlock(block);
    GlobalFree(block);
    IDataObject* data = MakeTestDataObject({{CLIPFORMAT(CF_HDROP), bytes}});
    DWORD effect = DROPEFFECT_COPY;
    DropOnWindow(drop.window, data, POINTL{drop.dropPoint.x, drop.dropPoint.y}, &effect);
    data->Release();
  } else if (AcceptsDroppedFiles(drop.window)) {
    POINT client = drop.dropPoint;
    ScreenToClient(drop.window, &client);
    if (HGLOBAL block = MakeDropFiles(drop.dropped, client))
      if (!PostMessageW(drop.window, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0)) GlobalFree(block);
  }
}

}  // namespace

int ProcessScreenEvents() {
  {
    std::lock_guard<std::mutex> guard(S().lock);
    if (S().hosts.empty() && S().mirrors.empty() && S().popups.empty()) return 0;
  }
  std::vector<LayerInput> inputs;
  UserInterfaceLockGuard uiLock;
  {
    std::lock_guard<std::mutex> guard(S().lock);
    for (const auto& connection : Connections()) {
      DrainConnection(*connection, inputs);
      if (connection->Broken()) DropConnection(connection.get());
    }
  }
  int sent = 0;
  for (const LayerInput& input : inputs) {
    if (!IsWindow(input.window)) continue;
    if (input.kind == LayerInput::Focus) {
      SetFocus(input.window);
    } else if (input.kind == LayerInput::Drop) {
      Deliver(input);
      ++sent;
    } else {
      if (input.setsKeys) {
        SetKeyDown(VK_SHIFT, input.shift);
        SetKeyDown(VK_CONTROL, input.control);
        SetKeyDown(VK_MENU, input.alt);
        if (input.virtualKey) SetKeyDown(input.virtualKey, input.keyDown);
      }
      SendMessageW(input.window, input.message, input.wParam, input.lParam);
      ++sent;
    }
  }
  return sent;
}

void SyncScreen() {
  std::lock_guard<std::mutex> guard(S().lock);
  for (const auto& connection : Connections()) connection->Sync();
}

int ScreenConnectionCount() {
  std::lock_guard<std::mutex> guard(S().lock);
  return int(Connections().size());
}

int ScreenEventFd(HWND window) {
  std::lock_guard<std::mutex> guard(S().lock);
  if (X11Mirror* m = MirrorContaining(window)) return m->Connection().Fd();
  auto it = S().hosts.find(window);
  return it != S().hosts.end() && it->second.connection ? it->second.connection->Fd() : -1;
}

uint32_t ScreenWindowId(HWND window) {
  std::lock_guard<std::mutex> guard(S().lock);
  X11Mirror* m = MirrorOf(window);
  return m && !m->Gone() ? m->Id() : 0;
}

bool ScreenUsesSharedMemory(HWND window) {
  std::lock_guard<std::mutex> guard(S().lock);
  X11Mirror* m = MirrorOf(window);
  return m && m->UsesSharedMemory();
}

bool ScreenHoldsKeyboard(HWND window) {
  std::lock_guard<std::mutex> guard(S().lock);
  X11Mirror* m = MirrorContaining(window);
  return m && m->HoldsKeyboard();
}

uint64_t ScreenErrorCount(HWND window) {
  std::lock_guard<std::mutex> guard(S().lock);
  X11Mirror* m = MirrorContaining(window);
  return m ? m->Connection().ErrorCount() : 0;
}

int ScreenCursorShape(HWND window) {
  std::lock_guard<std::mutex> guard(S().lock);
  X11Mirror* m = MirrorOf(window);
  return m ? m->CursorShape() : -1;
}

}  // namespace standin::win
