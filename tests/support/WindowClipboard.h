// The window layer's clipboard calls installed for as long as the scope
// lives, as the main object installs them: the file helpers' clipboard file
// is then the clipboard stand-in's. The calls installed before come back
// when it ends.
// Thread: ui (test code). Owns nothing.
#pragma once

#include "foundation/Files.h"
#include "graphics/win/ShellFiles.h"

namespace testsupport {

class WindowClipboard {
 public:
  WindowClipboard() : mPrevious(VELMOR::InstallClipboardFileCalls(&VELMOR::WindowClipboardFileCalls())) {}
  ~WindowClipboard() { VELMOR::InstallClipboardFileCalls(mPrevious); }
  WindowClipboard(const WindowClipboard&) = delete;
  WindowClipboard& operator=(const WindowClipboard&) = delete;

 private:
  const VELMOR::ClipboardFileCalls* mPrevious;
};

}  // namespace testsupport
