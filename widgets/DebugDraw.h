// DebugDrawSwitch: the process-wide debug-drawing switch (the main window's
// debug entry "D"). While it is on, grid lines and scales draw their labels
// or label outlines in random opaque colours, and drawers that cache their
// drawing redraw when it changes.
// Thread: ui (written by the debug table, read while drawing). Owns nothing.
#pragma once

namespace VELMOR {

inline bool DebugDrawSwitch = false;

}  // namespace VELMOR
