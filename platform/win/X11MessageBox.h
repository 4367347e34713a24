// Message boxes on an X11 display: MessageBoxW for an owner that is on
// screen shows the box as a window of its own, centred over the editor and
// kept inside the work area, with the text, the caption and one button per
// answer of the type (OK; OK Cancel; Yes No; Yes No Cancel), holds the
// pointer and keyboard grabs while it is open and runs the layer's queue
// meanwhile, as the system's modal box does. A click on a button answers
// it; Left/Right or Tab move the default button, Enter or Space answer it,
// Escape answers Cancel (or No without one, OK for a lone OK).
// Thread: ui (the caller of MessageBoxW); the display's events reach the box
// from ProcessScreenEvents under the screen table's lock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

namespace standin::win {

// The answers of a message box type (IDOK, IDCANCEL, IDYES, IDNO), in the
// order the buttons show, with their labels.
struct MessageBoxButton {
  int id;
  std::u16string label;
};
std::vector<MessageBoxButton> MessageBoxButtons(UINT type);
// The answer Escape gives.
int MessageBoxEscapeAnswer(UINT type);

// Runs the box when `owner` (or, without one, any editor) is on a display:
// the answer; nullopt when nothing is on screen (nothing shown).
std::optional<int> RunScreenMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                                       UINT type);

// The X11 window of the message box open now (0 when none), for tests.
uint32_t OpenScreenMessageBoxWindow();

}  // namespace standin::win
