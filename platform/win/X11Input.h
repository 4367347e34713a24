// Pointer input of an editor window shown on an X11 display, turned into the
// window messages Windows would send: moves (with WM_SETCURSOR first), button
// presses and releases, double clicks by the layer's own rules (X11 reports
// none), wheel notches of 120, and WM_MOUSELEAVE and WM_MOUSEHOVER for the
// layer's leave and hover tracking. Independent of xcb so that the rules can be tested without a
// display.
// Thread: ui (whoever pumps the display, under the user-interface lock). Owns the
// click history and crossing state of one window.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

namespace standin::win {

// One pointer or crossing event of the X11 window, in its pixels.
struct X11Pointer {
  enum Kind : uint8_t { Motion, Press, Release, Enter, Leave };
  Kind kind = Motion;
  int x = 0;
  int y = 0;
  int button = 0;      // 1 left, 2 middle, 3 right, 4/5 wheel up/down, 6/7 wheel left/right
  uint16_t state = 0;  // X key and button mask before the event
  uint32_t timeMs = 0;  // server time
};

// X key and button mask bits.
constexpr uint16_t kX11Shift = 1 << 0;
constexpr uint16_t kX11Control = 1 << 2;
constexpr uint16_t kX11Alt = 1 << 3;
constexpr uint16_t kX11Button1 = 1 << 8;
constexpr uint16_t kX11Button2 = 1 << 9;
constexpr uint16_t kX11Button3 = 1 << 10;

// What the layer does for a display event: send a message to a window, or
// move the keyboard focus to it.
struct LayerInput {
  enum Kind : uint8_t { Message, Focus, Drop };
  Kind kind = Message;
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  // Key messages: the keyboard state the layer takes on right before the
  // message is sent (as the system updates it when the message is taken
  // from the queue), so that GetKeyState inside the handler sees the
  // modifiers of this key, not of the last one read from the display.
  bool setsKeys = false;
  bool shift = false, control = false, alt = false;
  int virtualKey = 0;  // also set down or up (0: none)
  bool keyDown = false;
  // Drop: files dropped at `dropPoint` (the layer's screen pixels).
  std::vector<std::u16string> dropped{};
  POINT dropPoint{};
};

class X11PointerInput {
 public:
  explicit X11PointerInput(HWND window) : mWindow(window) {}

  // Appends the messages for the event. Also updates the layer's pointer
  // position and modifier keys, as the system does before it sends them.
  void Translate(const X11Pointer& event, std::vector<LayerInput>& out);

  // Sends WM_MOUSEHOVER once the pointer rested inside (no button down,
  // within the hover rectangle) for the window's hover time while it asks
  // for hover tracking. Called whenever the display is pumped.
  void Idle(std::chrono::steady_clock::time_point now, std::vector<LayerInput>& out);

  bool PointerInside() const { return mInside; }
  bool ButtonsDown() const { return mButtons != 0; }

 private:
  void Press(const X11Pointer& event, WPARAM keys, std::vector<LayerInput>& out);
  void Wheel(const X11Pointer& event, WPARAM keys, std::vector<LayerInput>& out);
  void Leave(std::vector<LayerInput>& out);
  void Add(std::vector<LayerInput>& out, UINT message, WPARAM wParam, LPARAM lParam) const;

  HWND mWindow;
  bool mInside = false;
  bool mLeavePending = false;  // left while a button was down
  uint16_t mButtons = 0;       // buttons this window saw go down
  // Where and since when the pointer rests (window pixels).
  int mHoverX = -100000;
  int mHoverY = -100000;
  std::chrono::steady_clock::time_point mHoverSince{};
  WPARAM mHoverKeys = 0;
  // The last press that may start a double click.
  int mLastButton = 0;
  uint32_t mLastTimeMs = 0;
  int mLastX = 0;
  int mLastY = 0;
};

}  // namespace standin::win
