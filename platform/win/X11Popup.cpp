// Override-redirect windows of the layer (see X11Popup.h).
// Thread: any caller holding the screen table's lock (see X11Popup.h), except
// the modal loop, which takes it itself.
#include "platform/win/X11Popup.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/win/WinMessageThread.h"
#include "platform/win/WinScreen.h"
#include "platform/win/WinScreenPopups.h"
#include "platform/win/WinUser.h"

namespace standin::win {

// Puts the layer's own pictures on an X11 display and runs such windows modally. The constructor
// leaves the window unmapped; if creation failed or the connection broke, later calls send
// nothing. Show keeps the picture and Repaint sends it in strips, at once and again when the event
// handler passes on an Expose. A modal caller maps the window before Grab, since X refuses a grab
// on a window that is not viewable, then enters RunPopupModalLoop without the lock and calls
// ReleasePopupGrabs before destroying the window.
X11Popup::X11Popup(std::shared_ptr<X11Connection> connection, POINT at, int width, int height, bool input,
                   xcb_window_t parent)
    : mConnection(std::move(connection)), mAt(at), mWidth(std::max(1, width)), mHeight(std::max(1, height)) {
  // Returning here leaves mId at XCB_WINDOW_NONE, which is what Created() tests; a constructor has
  // no other way to report the failure.
  if (mConnection->Broken()) return;
  uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  if (input)
    events |= XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
              XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_KEY_PRESS |
              XCB_EVENT_MASK_KEY_RELEASE;
  const bool child = parent != XCB_WINDOW_NONE;
  // Override-redirect keeps the window manager from moving or framing a top-level. A child gets 0,
  // as window managers only manage children of the root.
  const X11WindowWithGc made =
      CreateX11WindowWithGc(*mConnection, child ? parent : mConnection->Screen().root, at.x, at.y, mWidth, mHeight,
                            XCB_CW_OVERRIDE_REDIRECT, child ? 0u : 1u, events);
  if (made.id == XCB_WINDOW_NONE) return;
  mId = made.id;
  mGc = made.gc;
  // Window managers that look at override-redirect windows see what it is.
  if (const xcb_atom_t type = child ? xcb_atom_t(XCB_ATOM_NONE) : mConnection->Atom("_NET_WM_WINDOW_TYPE")) {
    const xcb_atom_t kind = mConnection->Atom(input ? "_NET_WM_WINDOW_TYPE_POPUP_MENU" : "_NET_WM_WINDOW_TYPE_TOOLTIP");
    if (kind) xcb_change_property(mConnection->Raw(), XCB_PROP_MODE_REPLACE, mId, type, XCB_ATOM_ATOM, 32, 1, &kind);
  }
}

// On a broken connection there is nothing to send: the server frees a client's windows and
// contexts when the connection ends.
X11Popup::~X11Popup() {
  if (!Created() || mConnection->Broken()) return;
  xcb_connection_t* c = mConnection->Raw();
  xcb_free_gc(c, mGc);
  xcb_destroy_window(c, mId);
  xcb_flush(c);
}

// Raised before it is mapped, so it does not first appear beneath another window.
void X11Popup::Map() {
  if (!Created() || mConnection->Broken()) return;
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(mConnection->Raw(), mId, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  xcb_map_window(mConnection->Raw(), mId);
  xcb_flush(mConnection->Raw());
}

// An ungrab names no window: it ends whatever grab this connection holds, including one taken for
// another popup.
void ReleasePopupGrabs(X11Connection& connection) {
  if (connection.Broken()) return;
  xcb_ungrab_pointer(connection.Raw(), XCB_CURRENT_TIME);
  xcb_ungrab_keyboard(connection.Raw(), XCB_CURRENT_TIME);
  xcb_flush(connection.Raw());
}

// Asks only for the grab still missing on each turn: 20 attempts with 19 sleeps of 10 ms, about
// 190 ms. A false result can leave one of the two grabs held, so the caller must still call
// ReleasePopupGrabs.
bool X11Popup::Grab() {
  if (!Created() || mConnection->Broken()) return false;
  xcb_connection_t* c = mConnection->Raw();
  const uint16_t mask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
  bool pointer = false, keyboard = false;
  for (int attempt = 0; attempt < 20 && !(pointer && keyboard); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!pointer) {
      // Owner events are off (0), so presses anywhere on the screen are reported to this window,
      // even those outside it.
      xcb_grab_pointer_reply_t* r = xcb_grab_pointer_reply(
          c,
          xcb_grab_pointer(c, 0, mId, mask, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE,
                           XCB_CURSOR_NONE, XCB_CURRENT_TIME),
          nullptr);
      pointer = r && r->status == XCB_GRAB_STATUS_SUCCESS;
      std::free(r);
    }
    if (!keyboard) {
      xcb_grab_keyboard_reply_t* r = xcb_grab_keyboard_reply(
          c, xcb_grab_keyboard(c, 0, mId, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
      keyboard = r && r->status == XCB_GRAB_STATUS_SUCCESS;
      std::free(r);
    }
  }
  xcb_flush(c);
  return pointer && keyboard;
}

void X11Popup::Place(POINT at, int width, int height) {
  mAt = at;
  mWidth = std::max(1, width);
  mHeight = std::max(1, height);
  // The old picture has the old dimensions; dropping it makes Repaint do nothing until Show brings
  // one of the new size.
  mPixels.clear();
  if (!Created() || mConnection->Broken()) return;
  const uint32_t values[] = {uint32_t(int32_t(at.x)), uint32_t(int32_t(at.y)), uint32_t(mWidth), uint32_t(mHeight)};
  xcb_configure_window(mConnection->Raw(), mId,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       values);
}

void X11Popup::Show(std::vector<uint32_t> pixels) {
  // A picture of the wrong size is ignored and the previous one stays, because Repaint indexes
  // mPixels by mWidth and mHeight.
  if (pixels.size() != size_t(mWidth) * size_t(mHeight)) return;
  mPixels = std::move(pixels);
  Repaint(0, 0, mWidth, mHeight);
}

void X11Popup::Repaint(int x, int y, int width, int height) {
  if (!Created() || mConnection->Broken() || mPixels.empty()) return;
  x = std::clamp(x, 0, mWidth);
  y = std::clamp(y, 0, mHeight);
  // Cuts the part at the window's edge: x 90 and width 20 in a window 100 wide leave 10 columns.
  width = std::min(width, mWidth - x);
  height = std::min(height, mHeight - y);
  if (width <= 0 || height <= 0) return;
  const X11PixelFormat& format = mConnection->Format();
  const size_t rowBytes = size_t(width) * sizeof(uint32_t);
  // An image must fit the server's request limit, with 32 bytes kept for the header. With a limit
  // of 262140 bytes and 400 columns (1600 bytes a row), 163 rows go per request, so 300 rows take
  // two: 163 and 137.
  const size_t room = mConnection->MaxRequestBytes() > 64 ? mConnection->MaxRequestBytes() - 32 : rowBytes;
  const int rowsPerRequest = int(std::max<size_t>(1, room / rowBytes));
  std::vector<uint32_t> strip(size_t(width) * size_t(std::min(rowsPerRequest, height)));
  for (int row = 0; row < height; row += rowsPerRequest) {
    const int n = std::min(rowsPerRequest, height - row);
    for (int r = 0; r < n; ++r) {
      // Source rows are a whole window width apart, while the strip packs only the exposed
      // columns.
      const uint32_t* in = mPixels.data() + size_t(y + row + r) * size_t(mWidth) + size_t(x);
      uint32_t* out = strip.data() + size_t(r) * size_t(width);
      for (int i = 0; i < width; ++i) out[i] = format.Native() ? in[i] : format.Convert(in[i]);
    }
    xcb_put_image(mConnection->Raw(), XCB_IMAGE_FORMAT_Z_PIXMAP, mId, mGc, uint16_t(width), uint16_t(n),
                  int16_t(x), int16_t(y + row), 0, format.depth, uint32_t(size_t(n) * rowBytes),
                  reinterpret_cast<const uint8_t*>(strip.data()));
  }
  xcb_flush(mConnection->Raw());
}

RECT X11WorkArea(X11Connection& connection) {
  const xcb_screen_t& screen = connection.Screen();
  const RECT whole{0, 0, screen.width_in_pixels, screen.height_in_pixels};
  const xcb_atom_t atom = connection.Broken() ? xcb_atom_t(XCB_ATOM_NONE) : connection.Atom("_NET_WORKAREA");
  if (atom == XCB_ATOM_NONE) return whole;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection.Raw(), xcb_get_property(connection.Raw(), 0, screen.root, atom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
  RECT area = whole;
  // Four 32-bit values, 16 bytes, are needed: x, y, width and height. On a 1920 × 1080 screen, 0,
  // 30, 1920, 1050 gives a bottom edge of 1080 and is accepted.
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 16) {
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    const RECT desk{LONG(v[0]), LONG(v[1]), LONG(v[0] + v[2]), LONG(v[1] + v[3])};
    // Only an area that lies on the screen and is not empty is believed.
    if (desk.left >= 0 && desk.top >= 0 && desk.right <= whole.right && desk.bottom <= whole.bottom &&
        desk.right > desk.left && desk.bottom > desk.top)
      area = desk;
  }
  std::free(reply);
  return area;
}

void RunPopupModalLoop(int fd, HWND owner, const std::function<bool()>& done, const std::function<void()>& quit) {
  while (!done()) {
    // Leaving here or on a lost display does not call quit(); the caller has to cancel a session
    // that is not done.
    if (!IsWindow(owner)) return;
    pollfd pfd{fd, POLLIN, 0};
    // The thread's own messages do not make fd readable, so the wait is kept short and the queue
    // is looked at after every timeout.
    poll(&pfd, 1, int(kPumpPeriodMs / 2));
    ProcessScreenEvents();
    MSG msg;
    // done() is asked again before each message, so those left when the session ends stay queued
    // for the thread's own loop.
    while (!done() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Posted again for the outer loop. The break must follow, or the next PeekMessageW could
        // fetch this same WM_QUIT.
        PostQuitMessage(int(msg.wParam));
        quit();
        break;
      }
      DispatchMessageW(&msg);
    }
    // Taken last in the body so that it is released before done() runs again: RunModalPopup's
    // done() locks this same non-recursive mutex.
    std::lock_guard<std::mutex> guard(ScreenTableLock());
    if (!ScreenConnectionShowingLocked(owner)) return;  // the display went away
  }
}

}  // namespace standin::win
