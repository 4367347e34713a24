// Drags out of an editor to other programs on an X11 display (XDND source,
// versions 3 to 5): DoDragDrop while an editor is on screen offers the
// data object's files (its CF_HDROP list) as text/uri-list through the
// XdndSelection. It holds the pointer and keyboard grabs, finds the window
// under the pointer that says it takes drops (XdndAware, looked for from the
// root down), tells it Enter, Position and Leave, keeps the copy action it
// accepts, and on the drop hands the list to whoever asks and waits (at most
// 2 s) for its XdndFinished. The drop source decides when the drag ends, as
// in the system's loop: QueryContinueDrag with the left button's and
// Escape's state. The layer's queue and display keep running meanwhile.
// Windows of this process are not drop targets of such a drag.
// Thread: ui (the caller of DoDragDrop); the display's events reach the drag
// from ProcessScreenEvents under the screen table's lock.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win/WinOle.h"

namespace standin::win {

// Runs the drag when an editor (the one holding the capture, else any) is
// on a display: DRAGDROP_S_DROP or DRAGDROP_S_CANCEL with *effect
// DROPEFFECT_COPY when the target took the files; nullopt when nothing is on
// screen (nothing done).
std::optional<HRESULT> RunScreenDrag(const std::vector<std::string>& paths, IDropSource* source, DWORD okEffects,
                                     DWORD* effect);

// The last screen drag, for tests: its target window (0 none) and whether
// it offered the copy action and the target finished with success.
struct ScreenDragRecord {
  uint32_t target = 0;
  bool accepted = false;
  bool finished = false;
  int drags = 0;
};
ScreenDragRecord LastScreenDrag();
bool ScreenDragRunning();

}  // namespace standin::win
