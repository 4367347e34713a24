// The editor's answers to keys that no plane used and to files dropped
// from the desktop: which key is which device command, and which dropped
// file the sample readers are asked to read (by its extension only; the
// readers check the content and refuse what they cannot read).
// Thread: ui.
#pragma once

#include <filesystem>

#include "graphics/IGestureInfo.h"

namespace VELMOR::EditorCommands {

enum class KeyCommand { None, Copy, Cut, Paste, Duplicate, Delete, Cycle };

// Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+D, Delete, Tab; anything else is None.
KeyCommand Classify(const ikit::igfx::IKeyPress& key);

// ".wav", ".aiff" or ".aif" in any case.
bool IsAudioFileName(const std::filesystem::path& path);

}  // namespace VELMOR::EditorCommands
