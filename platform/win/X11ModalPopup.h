// Modal windows of the layer's own on an X11 display (a message box, a
// dialog such as the file chooser or the colour dialog): one session opens
// the window centred over the editor and kept inside the work area, routes
// its events to the kind's hooks, holds the pointer and keyboard grabs and
// runs the layer's queue and display meanwhile, as the system's modal
// windows do, until the kind is done, its editor window goes or its display
// is lost (then the kind is cancelled).
// Thread: ui (the caller); the display's events reach the hooks under the
// screen table's lock, so the hooks must not send messages.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win/WinTypes.h"
#include "platform/win/X11Connection.h"

namespace standin::win {

// What a kind of modal window shows and how it answers input, in its
// window's pixels. Each input hook answers true when the picture changed.
class ModalPopupKind {
 public:
  virtual ~ModalPopupKind() = default;
  // Lays the window out at the editor's scale inside the work area; its
  // size in pixels.
  virtual SIZE LayOut(float scale, const RECT& work) = 0;
  // The picture: LayOut's width × height words (0xAARRGGBB).
  virtual std::vector<uint32_t> Paint() = 0;
  // Button 1 to 5 (4 and 5: wheel); `repeat` for a second press of button 1
  // at about the same place soon after the first (a double click).
  virtual bool Press(POINT at, int button, bool repeat) = 0;
  virtual bool Release(POINT at, int button) = 0;
  virtual bool Drag(POINT at) = 0;  // moves with button 1 down
  // A key press: its virtual key, the text it types, Shift and Ctrl.
  virtual bool Key(const X11Key& key, bool shift, bool ctrl) = 0;
  // Key presses feed the compose sequence (the kind takes typed text).
  virtual bool Composes() const = 0;
  virtual bool Done() const = 0;
  // Ends it as cancelled (its editor went, the display was lost, a quit).
  virtual void Cancel() = 0;
  // The X11 window it shows in from now on (0: closed), for tests.
  virtual void ShownIn(uint32_t window) = 0;
};

// Runs the kind while `owner` (or, without one, any editor) is on a display;
// `what` names it in the call log ("dialog" → "dialog shown"). False when
// nothing is on screen (nothing shown); true otherwise, with the kind done
// or cancelled.
bool RunModalPopup(HWND owner, ModalPopupKind& kind, const char* what);

}  // namespace standin::win
