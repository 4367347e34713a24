// The clipboard's dropped-file list and the shell's delete and recycle (see
// the header). Thread: ui (clipboard), any (deleting).
#include "graphics/win/ShellFiles.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/win/WinClipboard.h"
#include "platform/win/WinMemory.h"
#include "platform/win/WinShell.h"
#include "platform/win/Windows.h"

namespace fs = std::filesystem;

namespace VELMOR {
namespace {

bool PutFileList(const Path& path) {
  const std::u16string wide = path.u16string();
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const size_t size = DropFilesBlockSize(wide.size());
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* bytes = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
  if (bytes == nullptr) {
    if (block) GlobalFree(block);
    CloseClipboard();
    return false;
  }
  DROPFILES head{};
  head.pFiles = sizeof(DROPFILES);
  head.pt = {0, 0};
  head.fNC = TRUE;
  head.fWide = TRUE;
  std::memcpy(bytes, &head, sizeof head);
  std::memcpy(bytes + sizeof head, wide.data(), wide.size() * sizeof(char16_t));
  // The zeroed block already holds the two NULs ending the name and the list.
  GlobalUnlock(block);
  const bool taken = SetClipboardData(CF_HDROP, block) != nullptr;
  if (!taken) GlobalFree(block);
  CloseClipboard();
  return taken;
}

// The first file of the clipboard's dropped-file list; empty if none.
Path ReadFileList() {
  Path result;
  if (!OpenClipboard(nullptr)) return result;
  HANDLE drop = GetClipboardData(CF_HDROP);
  if (drop != nullptr) {
    // The whole name is read (not cut at MAX_PATH - 1 characters, which
    // would name a different file).
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    if (length > 0) {
      std::u16string name(length + 1, u'\0');
      const UINT copied = DragQueryFileW(drop, 0, name.data(), length + 1);
      name.resize(copied);
      if (!name.empty()) result = Utf8ToPath(Path(name).string());
    }
  }
  CloseClipboard();
  return result;
}

bool ShellDelete(const Path& path, FILEOP_FLAGS flags) {
  try {
    std::error_code ec;
    const Path native = Utf8ToPath(path.string());
    if (native.empty() || !fs::exists(fs::symlink_status(native, ec))) return false;
    std::u16string from = native.u16string();
    from.push_back(u'\0');  // the list ends with a second NUL
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = flags;
    return SHFileOperationW(&op) == 0 && !op.fAnyOperationsAborted;
  } catch (...) {
    return false;
  }
}

}  // namespace

const ClipboardFileCalls& WindowClipboardFileCalls() {
  static const ClipboardFileCalls calls{&PutFileList, &ReadFileList};
  return calls;
}

void UseWindowClipboard() { InstallClipboardFileCalls(&WindowClipboardFileCalls()); }

bool DeletePath(const Path& path) { return ShellDelete(path, FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI); }

bool RecyclePath(const Path& path) { return ShellDelete(path, FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO); }

}  // namespace VELMOR
