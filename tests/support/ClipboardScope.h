// A clipboard of the test's own for as long as the scope lives: a
// TempFolderScope, the clipboard stand-in reset and the window layer's
// clipboard calls installed, so the file helpers' clipboard file is the
// stand-in's. The calls installed before come back when the scope ends.
// Thread: ui (test code). Owns its output folder's path.
#pragma once

#include <filesystem>

#include "platform/win/Windows.h"
#include "tests/support/TempFolderScope.h"
#include "tests/support/WindowClipboard.h"

namespace testsupport {

class ClipboardScope : public TempFolderScope {
 public:
  // `area` is the folder below the test output folder, e.g. "wavetables/clipboard".
  explicit ClipboardScope(const std::filesystem::path& area) : TempFolderScope(area) { standin::win::ResetClipboard(); }
  ~ClipboardScope() { standin::win::ResetClipboard(); }

 private:
  WindowClipboard mWindowClipboard;
};

}  // namespace testsupport
