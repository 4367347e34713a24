// A window of the layer's own on an X11 display, outside the editor's window:
// an override-redirect top-level (popup menus, tooltips) that shows a
// picture the layer drew, placed in screen pixels and kept above the host's
// windows. Its events reach the handler it was registered with (see
// WinScreenPopups.h), from whichever thread pumps the display.
// Thread: any; callers hold the screen table's lock (WinScreen.cpp) while they
// use it. Owns the X11 window, its graphics context and its last picture.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/win/X11Connection.h"
#include "platform/win/WinTypes.h"

namespace standin::win {

class X11Popup {
 public:
  // Creates (unmapped) a window of `width` × `height` at `at` on the screen;
  // `input` asks for pointer and key events. With a `parent` it is instead
  // a plain child of that window at `at` in its pixels (a control shown
  // over a mirrored window). Check Created().
  X11Popup(std::shared_ptr<X11Connection> connection, POINT at, int width, int height, bool input,
           xcb_window_t parent = XCB_WINDOW_NONE);
  ~X11Popup();
  X11Popup(const X11Popup&) = delete;
  X11Popup& operator=(const X11Popup&) = delete;

  bool Created() const { return mId != XCB_WINDOW_NONE; }
  xcb_window_t Id() const { return mId; }
  X11Connection& Connection() const { return *mConnection; }
  RECT ScreenRect() const { return RECT{mAt.x, mAt.y, mAt.x + mWidth, mAt.y + mHeight}; }

  // Shows the picture (0xAARRGGBB words, `width` × `height` of the window).
  void Show(std::vector<uint32_t> pixels);
  void Map();
  // Repaints an exposed part from the last picture.
  void Repaint(int x, int y, int width, int height);
  // Takes the pointer and keyboard grabs for this (mapped) window, retrying
  // for about 200 ms while another grab ends; false when they stay refused.
  bool Grab();
  // Moves and resizes the window (the picture must follow).
  void Place(POINT at, int width, int height);
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

 private:
  std::shared_ptr<X11Connection> mConnection;
  xcb_window_t mId = XCB_WINDOW_NONE;
  xcb_gcontext_t mGc = 0;
  POINT mAt{};
  int mWidth = 0;
  int mHeight = 0;
  std::vector<uint32_t> mPixels;
};

// The modal loop of a popup session (a menu, a message box) on the thread that
// owns `owner`: waits on the display connection `fd`, handles the display's
// events, then dispatches the thread's own messages, until `done()`, until
// `owner` is destroyed or its display goes away. A WM_QUIT is posted again for
// the thread's own loop and `quit()` ends the session. Takes the screen
// table's lock itself (callers must not hold it).
void RunPopupModalLoop(int fd, HWND owner, const std::function<bool()>& done, const std::function<void()>& quit);

// Ends the pointer and keyboard grabs the connection holds (Grab), unless the
// connection is broken.
void ReleasePopupGrabs(X11Connection& connection);

// The work area of the connection's screen (the desktop's _NET_WORKAREA of
// the first desktop when it lies on the screen, else the whole screen).
RECT X11WorkArea(X11Connection& connection);

}  // namespace standin::win
