// The window layer's own file and folder chooser on an X11 display, for the
// file dialogs where the desktop has no chooser of its own (neither zenity
// nor kdialog): a dialog window (X11Dialog.h) with the folder's listing
// (".." first, then folders, then the files that match the dialog's
// patterns; hidden entries left out), a path entry, OK and Cancel. A click
// selects a row, a double click (or Enter on it) opens a folder or takes a
// file; the wheel scrolls; Up/Down/Page Up/Page Down/Home/End move in the
// list, Backspace there goes to the parent folder, Tab moves between list
// and entry, typing edits the entry (arrows, Home/End, Backspace, Delete),
// Enter takes the entry, Escape cancels. A typed path is taken relative to
// the folder shown and made plain ("." and ".." resolved), then checked:
// valid UTF-8 without control characters, at most 4095 bytes; an open dialog
// takes an existing file, a save dialog a name in an existing folder (an
// existing file only after a second OK), a folder dialog an existing folder.
// Thread: ui (the dialog's caller).
#pragma once

#include <optional>
#include <string>

#include "platform/win/DesktopChooser.h"
#include "platform/win/WinTypes.h"

namespace standin::win {

// The checked, plain absolute path a typed `text` names, relative to
// `folder` (absolute) unless it starts with '/'; nullopt when it is empty
// or fails the checks above.
std::optional<std::string> ChooserPathOf(const std::string& folder, const std::string& text);

// Runs the chooser while an editor is on a display: the chosen path, ""
// when cancelled; nullopt when nothing is on screen.
std::optional<std::string> RunScreenChooser(const ChooserRequest& request, HWND owner);

}  // namespace standin::win
