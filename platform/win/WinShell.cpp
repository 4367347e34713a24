// Folders, deletion and dropped-file lists of the window-layer stand-in.
// Thread: any.
#include "platform/win/WinShell.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/common/DesktopFolders.h"
#include "platform/common/StandIn.h"
#include "platform/win/WinMemory.h"
#include "platform/win/WinStrings.h"

namespace fs = std::filesystem;

namespace {

// Answers shell calls with the desktop's own folders and file system, turning UTF-8 paths into
// UTF-16 for callers and back. The folder and delete calls log themselves and let a scripted fault
// replace the real result before any disk or folder work. Deletion walks a double-NUL list and
// either removes each item or hands it to the trash helper. Dropped-file queries read names
// straight out of a global memory block, which the caller releases at the end with DragFinish.
std::u16string Widen(const std::string& text) {
  // The conversion rejects a zero count as an invalid parameter, so empty text has to return here.
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// Measures with capacity 0, then converts into a string of that size. The count n excludes the
// terminator, so the result carries no embedded NUL.
std::string Narrow(const char16_t* wide, size_t n) {
  if (n == 0) return {};
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), out.data(), bytes, nullptr, nullptr);
  return out;
}

// Unset and empty variables both give an empty string, so callers need one test for either.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The XDG trash: files/<name> and info/<name>.trashinfo.
bool MoveToTrash(const fs::path& item) {
  std::string data = Env("XDG_DATA_HOME");
  if (data.empty()) {
    const std::string home = Env("HOME");
    if (home.empty()) return false;
    data = home + "/.local/share";
  }
  const fs::path trash = fs::path(data) / "Trash";
  // The error_code overloads keep file system failures from throwing. A folder that could not be
  // made shows up below, when the info file fails to open.
  std::error_code ec;
  fs::create_directories(trash / "files", ec);
  fs::create_directories(trash / "info", ec);
  std::string name = item.filename().string();
  // A path with a trailing slash has an empty filename: "/a/b/" takes its name "b" from the parent
  // path.
  if (name.empty()) name = item.parent_path().filename().string();
  std::string unique = name;
  // Both folders are checked because the item and its info file must share one name. If "a.txt" is
  // taken, "a.txt.2" is tried next, then "a.txt.3".
  for (int i = 2; fs::exists(trash / "files" / unique, ec) || fs::exists(trash / "info" / (unique + ".trashinfo"), ec); ++i)
    unique = name + "." + std::to_string(i);
  {
    // The info file is written before the item moves, and the enclosing block closes it before the
    // rename.
    std::ofstream info(trash / "info" / (unique + ".trashinfo"), std::ios::binary);
    if (!info) return false;
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
    info << "[Trash Info]\nPath=" << fs::absolute(item, ec).string() << "\nDeletionDate=" << stamp << "\n";
  }
  fs::rename(item, trash / "files" / unique, ec);
  if (!ec) return true;
  // Another file system: copy, then delete the original.
  fs::copy(item, trash / "files" / unique, fs::copy_options::recursive, ec);
  // Returning here keeps the original whenever the copy did not complete.
  if (ec) return false;
  fs::remove_all(item, ec);
  return !ec;
}

}  // namespace

HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path) {
  standin::CallLog::Record("win", "SHGetFolderPathW " + std::to_string(folder));
  if (path == nullptr || folder != CSIDL_PERSONAL) return E_INVALIDARG;
  // From here on, a failure leaves the caller with an empty string; the argument errors above
  // leave the buffer untouched.
  path[0] = 0;
  if (standin::Faults::Take("SHGetFolderPathW").has_value()) return E_FAIL;
  const std::string dir = standin::DocumentsFolder();
  if (dir.empty()) return E_FAIL;
  const std::u16string wide = Widen(dir);
  // The buffer holds 260 units including the NUL, so 259 is the longest folder that fits.
  if (wide.size() >= MAX_PATH) return E_FAIL;
  std::memcpy(path, wide.data(), wide.size() * sizeof(char16_t));
  path[wide.size()] = 0;
  return S_OK;
}

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer) {
  standin::CallLog::Record("win", "GetTempPathW");
  if (standin::Faults::Take("GetTempPathW").has_value()) return 0;
  const std::string dir = standin::TempFolder();
  if (dir.empty()) return 0;
  const std::u16string wide = Widen(dir);
  // For a folder of 5 units, a buffer of 5 yields 6 (the size needed) and a buffer of 6 yields 5
  // (the length written). A result not below bufferLength therefore means nothing was written.
  if (buffer == nullptr || bufferLength < wide.size() + 1) return static_cast<DWORD>(wide.size() + 1);
  std::memcpy(buffer, wide.data(), wide.size() * sizeof(char16_t));
  buffer[wide.size()] = 0;
  return static_cast<DWORD>(wide.size());
}

int SHFileOperationW(SHFILEOPSTRUCTW* operation) {
  if (operation == nullptr || operation->pFrom == nullptr) return 0x57;
  std::vector<std::string> paths;
  // Each pass takes one name and steps over its NUL; an empty name ends the list. Without the
  // second NUL the walk would run past the caller's text.
  for (const char16_t* p = operation->pFrom; *p != 0;) {
    size_t n = 0;
    while (p[n] != 0) ++n;
    paths.push_back(Narrow(p, n));
    p += n + 1;
  }
  std::string entry = "SHFileOperationW func=" + std::to_string(operation->wFunc) +
                      " flags=0x" + [&] {
                        // The flags are 16 bits wide, so at most four hex digits and a NUL are
                        // written.
                        char b[8];
                        std::snprintf(b, sizeof b, "%x", operation->fFlags);
                        return std::string(b);
                      }();
  for (const auto& p : paths) entry += " " + p;
  standin::CallLog::Record("win", entry);
  operation->fAnyOperationsAborted = FALSE;
  if (auto scripted = standin::Faults::Take("SHFileOperationW")) return static_cast<int>(*scripted);
  if (operation->wFunc != FO_DELETE) return 0x78;
  if (paths.empty()) return 0x57;
  // Items are handled in order and the first failure ends the call, so items before it stay
  // deleted.
  for (const auto& p : paths) {
    std::error_code ec;
    const fs::path item(p);
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // present and can be deleted.
    if (!fs::exists(fs::symlink_status(item, ec))) return 2;
    if (operation->fFlags & FOF_ALLOWUNDO) {
      if (!MoveToTrash(item)) return 0x7C;
    } else {
      fs::remove_all(item, ec);
      if (ec) return 5;
    }
  }
  return 0;
}

UINT DragQueryFileW(HDROP drop, UINT file, LPWSTR buffer, UINT capacity) {
  const SIZE_T size = GlobalSize(drop);
  auto* base = static_cast<const uint8_t*>(GlobalLock(drop));
  if (base == nullptr) return 0;
  UINT result = 0;
  DROPFILES head{};
  // The header is copied out rather than read in place, and a block too small for it leaves head
  // zeroed.
  if (size >= sizeof(DROPFILES)) std::memcpy(&head, base, sizeof head);
  if (size >= sizeof(DROPFILES) && head.fWide && head.pFiles >= sizeof(DROPFILES) && head.pFiles < size) {
    // Walk the names without reading past the block, even when it is malformed.
    const size_t units = (size - head.pFiles) / 2;
    std::vector<char16_t> names(units);
    std::memcpy(names.data(), base + head.pFiles, units * 2);
    UINT index = 0;
    size_t i = 0;
    while (i < units && names[i] != 0) {
      size_t n = 0;
      while (i + n < units && names[i + n] != 0) ++n;
      if (file == index && file != 0xFFFFFFFFu) {
        // Handling capacity 0 here also keeps capacity - 1 below from wrapping around.
        if (buffer == nullptr || capacity == 0) {
          result = static_cast<UINT>(n);
        } else {
          // One unit is kept for the NUL: a name of 8 units with capacity 5 is cut to 4.
          const size_t copied = n < capacity - 1 ? n : capacity - 1;
          std::memcpy(buffer, names.data() + i, copied * 2);
          buffer[copied] = 0;
          result = static_cast<UINT>(copied);
        }
        break;
      }
      ++index;
      i += n + 1;
    }
    // The count request never matches an index, so the loop has run through the whole list by now.
    if (file == 0xFFFFFFFFu) result = index;
  }
  GlobalUnlock(drop);
  return result;
}

void DragFinish(HDROP drop) { GlobalFree(drop); }
