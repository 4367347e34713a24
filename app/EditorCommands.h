// The editor's answers to keys that no plane used: which key is which
// device command.
// Thread: ui.
#pragma once

#include "graphics/IGestureInfo.h"

namespace VELMOR::EditorCommands {

enum class KeyCommand { None, Copy, Cut, Paste, Duplicate, Delete, Cycle };

// Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+D, Delete, Tab; anything else is None.
KeyCommand Classify(const ikit::igfx::IKeyPress& key);

}  // namespace VELMOR::EditorCommands
