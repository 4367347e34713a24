// Asking the user for a folder through the editor's folder dialog ("Choose a
// Directory", shown by the window layer).
// Thread: ui. Owns nothing.
#pragma once

#include "foundation/Files.h"
#include "foundation/HeapBuffer.h"

namespace VELMOR {

// The chosen folder when it exists; the empty path when the dialog was
// cancelled or the folder is gone. Graphics needs PromptForDirectory(HeapString&).
template <class Graphics>
Path PromptForFolder(Graphics& graphics) {
  HeapString chosen;
  graphics.PromptForDirectory(chosen);
  const Path folder = Utf8ToPath(chosen.Get());
  return IsFileOrFolder(folder) ? folder : Path();
}

}  // namespace VELMOR
