// The window layer on screen: when an editor window's parent is a host's
// X11 window and a display is reachable ($DISPLAY), the layer mirrors the
// window into an X11 child window of its own connection and turns that
// window's events into the layer's input messages. The in-memory window stays
// the single truth; the X11 window only shows its presented pictures and
// reports input. Without a display everything here is a no-op and the layer
// stays headless.
//
// Keyboard: the X11 window takes the keyboard focus while a system edit
// control (a text entry) inside it has the layer's focus, and after a click
// inside it until the pointer leaves it or Escape is typed; keys it does not
// use then go on to the host's window (ScreenForwardKey). Otherwise key
// events stay with the host, which forwards them through the plug-in view.
// Capture: the display's implicit grab keeps the pointer with the window
// while a button is down, which is what the layer's capture needs.
// Thread: any. One lock guards the table of displays and mirrors; it is never
// held while a window procedure runs. Events are pumped by the layer's message
// thread, by PumpMessages, or by a host's run loop (PumpLayerQueue).
// Owns the X11 connections and windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win/WinTypes.h"

namespace standin::win {

// Called when the layer adopts a foreign parent id: gives the stand-in window
// `host` a presence on the display when `xid` is one of its windows, so that
// windows created as its children are mirrored. Answers the display's
// Xft.dpi (0 when it has none or there is no display).
struct ScreenAdoption {
  bool onScreen = false;
  uint32_t dpi = 0;
};
ScreenAdoption AdoptScreenParent(HWND host, uint64_t xid);

// Hooks the layer calls where what a window shows changes (outside its locks).
// `damage` is the part of the picture that differs from the last one.
void ScreenPresent(HWND window, int width, int height, const uint32_t* pixels, size_t rowBytes, const RECT& damage);
void ScreenWindowMoved(HWND window);
void ScreenFocusChanged(HWND focus);
// A key that a window inside `host` (a stand-in of a host's X11 window) did
// not use reached it: sent on to the host's window that had the keyboard
// when a window inside holds it. `lParam` is the key message's.
void ScreenForwardKey(HWND host, bool down, LPARAM lParam);
// An edit box's text, selection, caret or focus changed: its picture on the
// display (when it is inside a window on one) is drawn again.
void ScreenEditChanged(HWND edit);
// A tooltip window's text for `tool` changed: shown near the pointer when the
// tool is inside a window on a display, hidden when empty.
void ScreenTooltipChanged(HWND tooltip, HWND tool, const std::u16string& text, int maxWidth);
// The cursor the layer shows (an IDC_* handle) and its display counter.
void ScreenCursorChanged(HCURSOR cursor, int displayCount);
void ScreenCursorMoved(POINT screen);

// Reads every pending event of every display connection and delivers it to
// the layer's windows (under the user-interface lock). Returns the number of
// messages sent.
int ProcessScreenEvents();
// Open display connections (0 while no editor is on screen).
int ScreenConnectionCount();
// The file descriptor of the display connection that shows `window` (or a
// window inside it); −1 when it is not on screen. A host's run loop watches it.
int ScreenEventFd(HWND window);

// Waits until every display has handled the requests sent so far, and has
// sent the events those caused (they are then pending for
// ProcessScreenEvents).
void SyncScreen();

// Inspection for tests.
uint32_t ScreenWindowId(HWND window);  // the X11 window, 0 when none
bool ScreenUsesSharedMemory(HWND window);
bool ScreenHoldsKeyboard(HWND window);
uint64_t ScreenErrorCount(HWND window);
int ScreenCursorShape(HWND window);  // an X11CursorShape, −1 when none was set

}  // namespace standin::win
