// Pointer events of an X11 window as Win32 mouse messages.
// Thread: ui (see X11Input.h).
#include "platform/win/X11Input.h"

#include <cstdlib>

#include "platform/win/WinUser.h"
#include "platform/win/WinWindowRecord.h"

namespace standin::win {
namespace {

// Turns one X11 pointer event at a time into the Win32 messages a window expects, appended to the
// caller's list rather than sent. Translate first brings the layer's key and pointer state up to
// date, then picks messages by event kind, handing buttons to Press and Wheel. Idle has to be
// called as time passes, because hovering produces no event of its own. Both share the hover
// point, the held buttons and the inside flag, which together decide when hover and leave messages
// are due. The table is indexed by X button number, with slot 0 unused.
constexpr uint16_t kButtonMask[4] = {0, kX11Button1, kX11Button2, kX11Button3};

WPARAM KeysOf(uint16_t state) {
  WPARAM keys = 0;
  if (state & kX11Button1) keys |= MK_LBUTTON;
  if (state & kX11Button2) keys |= MK_MBUTTON;
  if (state & kX11Button3) keys |= MK_RBUTTON;
  if (state & kX11Shift) keys |= MK_SHIFT;
  if (state & kX11Control) keys |= MK_CONTROL;
  return keys;
}

// The state right after the event: a press adds its button, a release takes it away.
uint16_t StateAfter(const X11Pointer& e) {
  // X reports the state before the event, while Win32 messages carry the one after it. A left
  // press arrives without button 1 in its state and gets it added here; wheel buttons leave the
  // state as it is.
  if (e.button < 1 || e.button > 3) return e.state;
  if (e.kind == X11Pointer::Press) return uint16_t(e.state | kButtonMask[e.button]);
  if (e.kind == X11Pointer::Release) return uint16_t(e.state & ~kButtonMask[e.button]);
  return e.state;
}

bool WantsDoubleClicks(HWND window) {
  // The record is looked at under the table's lock. A window with no record or no class gets plain
  // presses.
  std::lock_guard<std::recursive_mutex> guard(WindowTableLock());
  auto record = FindWindowRecord(window);
  return record && record->windowClass && (record->windowClass->style & CS_DBLCLKS);
}

POINT ScreenPoint(HWND window, int x, int y) {
  POINT p{x, y};
  ClientToScreen(window, &p);
  return p;
}

}  // namespace

void X11PointerInput::Add(std::vector<LayerInput>& out, UINT message, WPARAM wParam, LPARAM lParam) const {
  out.push_back(LayerInput{LayerInput::Message, mWindow, message, wParam, lParam});
}

void X11PointerInput::Translate(const X11Pointer& event, std::vector<LayerInput>& out) {
  const uint16_t state = StateAfter(event);
  // Done for every event kind, even those that add no message, so that the stored state doesn't
  // lag behind the pointer.
  SetKeyDown(VK_SHIFT, state & kX11Shift);
  SetKeyDown(VK_CONTROL, state & kX11Control);
  SetKeyDown(VK_MENU, state & kX11Alt);
  SetKeyDown(VK_LBUTTON, state & kX11Button1);
  SetKeyDown(VK_MBUTTON, state & kX11Button2);
  SetKeyDown(VK_RBUTTON, state & kX11Button3);
  SetPointerPosition(ScreenPoint(mWindow, event.x, event.y));

  const WPARAM keys = KeysOf(state);
  const LPARAM at = MAKELPARAM(event.x, event.y);
  switch (event.kind) {
    case X11Pointer::Enter:
      mInside = true;
      mLeavePending = false;
      [[fallthrough]];
    case X11Pointer::Motion:
      // Motion with a button held says nothing about being inside, since the grab delivers it from
      // outside the window too. Without a button it proves the pointer is here, even if no Enter
      // was seen.
      if (!(event.state & (kX11Button1 | kX11Button2 | kX11Button3))) mInside = true;
      // The hover rectangle is the system's 4 × 4 pixels around where the
      // pointer came to rest.
      if (std::abs(event.x - mHoverX) > 2 || std::abs(event.y - mHoverY) > 2) {
        // Small jitter doesn't restart the hover time: from a rest point at x = 100, a move to 102
        // keeps it and one to 103 starts over from there.
        mHoverX = event.x;
        mHoverY = event.y;
        mHoverSince = std::chrono::steady_clock::now();
      }
      mHoverKeys = keys;
      // The cursor message goes ahead of the move, the order in which Windows delivers them.
      Add(out, WM_SETCURSOR, reinterpret_cast<WPARAM>(mWindow), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
      Add(out, WM_MOUSEMOVE, keys, at);
      break;
    case X11Pointer::Press:
      mHoverSince = std::chrono::steady_clock::now();
      if (event.button >= 4 && event.button <= 7) {
        Wheel(event, keys, out);
      } else if (event.button >= 1 && event.button <= 3) {
        mButtons = uint16_t(mButtons | kButtonMask[event.button]);
        Press(event, keys, out);
      }
      break;
    case X11Pointer::Release:
      if (event.button < 1 || event.button > 3) break;  // wheel notches have no release
      mButtons = uint16_t(mButtons & ~kButtonMask[event.button]);
      Add(out, event.button == 1 ? WM_LBUTTONUP : event.button == 3 ? WM_RBUTTONUP : WM_MBUTTONUP, keys, at);
      // The leave held back during the grab follows the button-up message, once the last button is
      // released and the pointer hasn't come back.
      if (mButtons == 0 && mLeavePending && !mInside) Leave(out);
      break;
    case X11Pointer::Leave:
      mInside = false;
      // While a button is down the window keeps the pointer (the display's
      // implicit grab); it has left only once the buttons are up.
      if (event.state & (kX11Button1 | kX11Button2 | kX11Button3))
        mLeavePending = true;
      else
        Leave(out);
      break;
  }
}

void X11PointerInput::Idle(std::chrono::steady_clock::time_point now, std::vector<LayerInput>& out) {
  // No hover while a button is down, outside the window or without a request for it.
  if (!mInside || mButtons != 0 || !WantsMouseHover(mWindow)) return;
  if (now - mHoverSince < std::chrono::milliseconds(MouseHoverMs(mWindow))) return;
  // Taking the tracking uses up the request, so one request gives one hover message however often
  // Idle runs.
  if (TakeMouseHoverTracking(mWindow)) Add(out, WM_MOUSEHOVER, mHoverKeys, MAKELPARAM(mHoverX, mHoverY));
}

void X11PointerInput::Press(const X11Pointer& event, WPARAM keys, std::vector<LayerInput>& out) {
  const UINT down[4] = {0, WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
  const UINT twice[4] = {0, WM_LBUTTONDBLCLK, WM_MBUTTONDBLCLK, WM_RBUTTONDBLCLK};
  const int halfWidth = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
  const int halfHeight = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  // The unsigned difference stays right when the server's millisecond clock wraps: from 0xFFFFFFF0
  // to 0x10 is 32 ms. The distance is measured from the first press, half the metric to each side,
  // so a width of 4 allows 2 pixels.
  const bool doubleClick = WantsDoubleClicks(mWindow) && event.button == mLastButton &&
                           uint32_t(event.timeMs - mLastTimeMs) <= GetDoubleClickTime() &&
                           std::abs(event.x - mLastX) <= halfWidth && std::abs(event.y - mLastY) <= halfHeight;
  if (doubleClick) {
    mLastButton = 0;  // a third press starts over
    Add(out, twice[event.button], keys, MAKELPARAM(event.x, event.y));
    return;
  }
  mLastButton = event.button;
  mLastTimeMs = event.timeMs;
  mLastX = event.x;
  mLastY = event.y;
  Add(out, down[event.button], keys, MAKELPARAM(event.x, event.y));
}

void X11PointerInput::Wheel(const X11Pointer& event, WPARAM keys, std::vector<LayerInput>& out) {
  // Buttons 4 and 6 turn up and left, 5 and 7 down and right.
  const int delta = (event.button == 4 || event.button == 7) ? WHEEL_DELTA : -WHEEL_DELTA;
  // Buttons 4 and 5 are the vertical wheel, 6 and 7 the horizontal one. There a positive delta
  // means right, which is why 7 and not 6 shares its sign with 4.
  const UINT message = event.button <= 5 ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL;
  // Wheel messages carry screen coordinates, unlike the other mouse messages here, which use the
  // window's own.
  const POINT screen = ScreenPoint(mWindow, event.x, event.y);
  // Keys fill the low word and the signed delta the high word: -120 with the left button held
  // gives 0xFF880001. The cast through uint16_t keeps the sign from filling the bits above.
  const WPARAM wParam = (keys & 0xFFFF) | (WPARAM(uint16_t(int16_t(delta))) << 16);
  Add(out, message, wParam, MAKELPARAM(screen.x, screen.y));
}

void X11PointerInput::Leave(std::vector<LayerInput>& out) {
  mLeavePending = false;
  // A leave is reported only if the window asked for it, and taking the tracking ends that
  // request.
  if (TakeMouseLeaveTracking(mWindow)) Add(out, WM_MOUSELEAVE, 0, 0);
}

}  // namespace standin::win
