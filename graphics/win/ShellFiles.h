// The files the window layer exchanges with the desktop: the clipboard's
// dropped-file list (CF_HDROP) behind the file helpers' clipboard file, and
// deleting or recycling through the shell.
// Thread: ui for the clipboard (it belongs to the thread that pumps the
// window layer); any for deleting and recycling. Owns nothing.
#pragma once

#include <cstddef>

#include "foundation/Files.h"

namespace VELMOR {

// The clipboard-file calls over this layer's clipboard: a put replaces the
// clipboard with one dropped-file list, a read gives its first file.
const ClipboardFileCalls& WindowClipboardFileCalls();
// Installs them for the process: the file helpers' clipboard file becomes the
// system's. The main object does it when it is built.
void UseWindowClipboard();

// The size of the dropped-file block for a path of `units` UTF-16 units.
constexpr size_t DropFilesBlockSize(size_t units) { return 24 + 2 * units; }

// Delete for good / move to the recycle bin through the shell; false when
// nothing exists at the path or the shell reports a failure.
bool DeletePath(const Path& path);
bool RecyclePath(const Path& path);

}  // namespace VELMOR
