// Dialog windows of the layer's own on an X11 display (the file chooser
// where the desktop has none, the colour dialog): a window centred over the
// editor and kept inside the work area, drawn by the painter hook's
// paintDialog from the dialog's picture (plain boxes without a painter). It
// holds the pointer and keyboard grabs while open and runs the layer's
// queue and display meanwhile, as the system's modal dialogs do, so the
// editor keeps repainting and reacting. It ends when the dialog says so,
// when its editor window goes or its display is lost (then cancelled).
// Thread: ui (the dialog's caller); the display's events reach the dialog
// under the screen table's lock, so its handlers must not send messages.
#pragma once

#include <cstdint>

#include "platform/win/WinTypes.h"
#include "platform/win/X11Connection.h"
#include "platform/win/X11Menu.h"

namespace standin::win {

// What a dialog shows and how it answers input, in its window's pixels.
// Each handler answers true when the picture changed.
class ScreenDialog {
 public:
  virtual ~ScreenDialog() = default;
  // Lays the dialog out at the editor's scale, inside the work area's size.
  virtual void LayOut(float scale, int workWidth, int workHeight) = 0;
  virtual DialogPicture Picture() const = 0;
  // button 1 to 5 (4 and 5: wheel); `repeat` for a second press of button 1
  // at about the same place soon after the first (a double click).
  virtual bool Press(POINT at, int button, bool repeat) = 0;
  virtual bool Release(POINT at) = 0;
  virtual bool Drag(POINT at) = 0;  // moves with button 1 down
  // A key press: its virtual key, the text it types, Shift and Ctrl.
  virtual bool Key(const X11Key& key, bool shift, bool ctrl) = 0;
  virtual bool Done() const = 0;
  // Ends it as cancelled (its editor went, the display was lost).
  virtual void Cancel() = 0;
};

// A dialog's picture to fill: its size, its scale and the text size that
// goes with it (13 px at 100 %), no parts yet.
DialogPicture NewDialogPicture(int width, int height, float scale);
// Adds a part on top of the others; answers it for the fields a kind has
// besides these (valid until the next part is added).
DialogItem& AddDialogItem(DialogPicture& picture, DialogItem::Kind kind, const RECT& rect, std::u16string text = {},
                          bool hot = false);

// Runs the dialog while `owner` (or, without one, any editor) is on a
// display; false when nothing is on screen (nothing shown).
bool RunScreenDialog(HWND owner, ScreenDialog& dialog);

// For tests: the X11 window of the dialog open now (0 none) and its picture.
uint32_t OpenScreenDialogWindow();
DialogPicture OpenScreenDialogPicture();

}  // namespace standin::win
