// The stand-in's process-wide clipboard.
// Thread: any; guarded by the clipboard's mutex (global memory has its own).
#include "platform/win/WinClipboard.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/common/StandIn.h"
#include "platform/win/WinMemory.h"
#include "platform/win/WinOle.h"
#include "platform/win/WinShell.h"

namespace {

// Implements Win32 clipboard calls on one process-wide board, bridged to the system clipboard
// where hooks are set. A writer opens, empties, sets data and closes; CloseClipboard then passes
// changed content to the publish hook. GetClipboardData and the format queries first run
// LookAtSystem, which replaces the board's blocks when the read hook returns another program's
// content. The board owns its global memory blocks, the opener is a thread rather than a window,
// and a sequence counter tells changes made here from content taken in. Both hooks run without the
// mutex held.
struct Clipboard {
  std::mutex lock;
  bool open = false;
  std::thread::id opener;
  std::map<UINT, HANDLE> data;
  std::map<std::u16string, UINT> registered;
  DWORD sequence = 1;
  DWORD sequenceAtOpen = 0;  // the content changed while open when they differ
  bool looked = false;       // a reader looked at the system clipboard during this open
  standin::win::SystemClipboard system;
};

Clipboard& Board() {
  static Clipboard board;
  return board;
}

bool OpenedByCaller(const Clipboard& c) { return c.open && c.opener == std::this_thread::get_id(); }

std::u16string BlockText(HANDLE block) {
  std::u16string text;
  // The block may be larger than its text, so copying stops at the first zero; the unit count
  // bounds a text without one.
  const SIZE_T units = GlobalSize(block) / sizeof(char16_t);
  if (const auto* p = static_cast<const char16_t*>(GlobalLock(block))) {
    for (SIZE_T i = 0; i < units && p[i]; ++i) text += p[i];
    GlobalUnlock(block);
  }
  return text;
}

// CloseClipboard calls this with the lock held, and std::mutex is not recursive, so nothing
// reached from here may call a clipboard function.
std::vector<std::u16string> BlockPaths(HANDLE block) {
  std::vector<std::u16string> paths;
  const UINT n = DragQueryFileW(block, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < n && i < 4096; ++i) {
    const UINT length = DragQueryFileW(block, i, nullptr, 0);
    std::u16string path(length + 1, u'\0');
    DragQueryFileW(block, i, path.data(), length + 1);
    path.resize(length);
    if (!path.empty()) paths.push_back(path);
  }
  return paths;
}

// Takes another program's content (once per open, or on every look while
// the clipboard is closed). Called without the lock.
void LookAtSystem() {
  Clipboard& c = Board();
  std::function<std::optional<standin::win::ClipboardContent>()> read;
  {
    std::lock_guard<std::mutex> guard(c.lock);
    if (!c.system.read || (c.open && c.opener != std::this_thread::get_id())) return;
    if (c.open && c.looked) return;
    // Stays false while the clipboard is closed. During an open, a second look would free blocks
    // whose handles GetClipboardData has already given out.
    c.looked = c.open;
    read = c.system.read;
  }
  // Runs on a copy of the hook after unlocking, so a slow read does not hold up other threads and
  // SetSystemClipboard can replace the hook meanwhile.
  const std::optional<standin::win::ClipboardContent> content = read();
  if (!content) return;
  HANDLE text = nullptr;
  if (content->hasText) {
    text = GlobalAlloc(GMEM_MOVEABLE, (content->text.size() + 1) * sizeof(char16_t));
    if (auto* p = text ? static_cast<char16_t*>(GlobalLock(text)) : nullptr) {
      std::copy(content->text.begin(), content->text.end(), p);
      p[content->text.size()] = 0;
      GlobalUnlock(text);
    }
  }
  HANDLE files = content->paths.empty() ? nullptr : standin::win::MakeDropFiles(content->paths, POINT{0, 0});
  std::lock_guard<std::mutex> guard(c.lock);
  for (auto& [format, block] : c.data) GlobalFree(block);
  c.data.clear();
  if (text) c.data[CF_UNICODETEXT] = text;
  if (files) c.data[CF_HDROP] = files;
  ++c.sequence;
  // With the two numbers unequal, CloseClipboard would publish the same content back to the
  // system.
  c.sequenceAtOpen = c.sequence;  // taken in, not changed by this process
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  standin::CallLog::Record("win", "OpenClipboard");
  if (standin::Faults::Take("OpenClipboard").has_value()) return FALSE;
  Clipboard& c = Board();
  std::lock_guard<std::mutex> guard(c.lock);
  if (c.open && c.opener != std::this_thread::get_id()) return FALSE;
  c.open = true;
  c.opener = std::this_thread::get_id();
  c.sequenceAtOpen = c.sequence;
  c.looked = false;
  return TRUE;
}

BOOL CloseClipboard() {
  standin::CallLog::Record("win", "CloseClipboard");
  Clipboard& c = Board();
  std::function<void(const standin::win::ClipboardContent&)> publish;
  standin::win::ClipboardContent content;
  {
    std::lock_guard<std::mutex> guard(c.lock);
    if (!OpenedByCaller(c)) return FALSE;
    c.open = false;
    // Opened at 5, EmptyClipboard makes it 6 and SetClipboardData 7; 7 differs from 5, so the
    // content is published. An open that only reads leaves them equal.
    if (c.sequence != c.sequenceAtOpen && c.system.publish) {
      publish = c.system.publish;
      // The content is copied out under the lock, since another thread may free the blocks once it
      // is released.
      if (auto it = c.data.find(CF_UNICODETEXT); it != c.data.end()) {
        content.hasText = true;
        content.text = BlockText(it->second);
      }
      if (auto it = c.data.find(CF_HDROP); it != c.data.end()) content.paths = BlockPaths(it->second);
    }
  }
  if (publish) publish(content);
  return TRUE;
}

BOOL EmptyClipboard() {
  standin::CallLog::Record("win", "EmptyClipboard");
  Clipboard& c = Board();
  std::lock_guard<std::mutex> guard(c.lock);
  if (!OpenedByCaller(c)) return FALSE;
  for (auto& [format, block] : c.data) GlobalFree(block);
  c.data.clear();
  ++c.sequence;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  standin::CallLog::Record("win", "SetClipboardData " + std::to_string(format));
  if (standin::Faults::Take("SetClipboardData").has_value()) return nullptr;
  Clipboard& c = Board();
  std::lock_guard<std::mutex> guard(c.lock);
  // On refusal the caller keeps the block. On success the board owns it and frees it on
  // replacement, EmptyClipboard, ResetClipboard or new system content.
  if (!OpenedByCaller(c) || data == nullptr || !standin::win::IsGlobalBlock(data)) return nullptr;
  auto it = c.data.find(format);
  // Setting the same handle again must not free the block about to be stored.
  if (it != c.data.end() && it->second != data) GlobalFree(it->second);
  c.data[format] = data;
  ++c.sequence;
  return data;
}

HANDLE GetClipboardData(UINT format) {
  standin::CallLog::Record("win", "GetClipboardData " + std::to_string(format));
  // Comes before the lock, as LookAtSystem takes the same non-recursive mutex.
  LookAtSystem();
  Clipboard& c = Board();
  std::lock_guard<std::mutex> guard(c.lock);
  if (!OpenedByCaller(c)) return nullptr;
  auto it = c.data.find(format);
  // The handle remains the board's; callers must not free it.
  return it == c.data.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  LookAtSystem();
  Clipboard& c = Board();
  std::lock_guard<std::mutex> guard(c.lock);
  return c.data.count(format) ? TRUE : FALSE;
}

int CountClipboardFormats() {
  LookAtSystem();
  Clipboard& c = Board();
  std::lock_guard<std::mutex> guard(c.lock);
  return static_cast<int>(c.data.size());
}

UINT EnumClipboardFormats(UINT format) {
  LookAtSystem();
  Clipboard& c = Board();
  std::lock_guard<std::mutex> guard(c.lock);
  if (!OpenedByCaller(c)) return 0;
  // upper_bound gives the next higher id, so formats come in numeric order, not in the order they
  // were set. With 13 and 15 present, 0 gives 13, 13 gives 15 and 15 gives 0, the end.
  auto it = c.data.upper_bound(format);
  return it == c.data.end() ? 0 : it->first;
}

UINT RegisterClipboardFormatW(LPCWSTR name) {
  if (name == nullptr || name[0] == 0) return 0;
  Clipboard& c = Board();
  std::lock_guard<std::mutex> guard(c.lock);
  const std::u16string key(name);
  auto it = c.registered.find(key);
  if (it != c.registered.end()) return it->second;
  // Registered names are not removed, not even by ResetClipboard, so the map's size yields a free
  // id: the first name gets 0xC000, the second 0xC001.
  const UINT id = 0xC000u + static_cast<UINT>(c.registered.size());
  c.registered.emplace(key, id);
  return id;
}

DWORD GetClipboardSequenceNumber() {
  Clipboard& c = Board();
  std::lock_guard<std::mutex> guard(c.lock);
  return c.sequence;
}

namespace standin::win {

void ResetClipboard() {
  Clipboard& c = Board();
  std::lock_guard<std::mutex> guard(c.lock);
  for (auto& [format, block] : c.data) GlobalFree(block);
  c.data.clear();
  c.open = false;
  // The counter goes on rather than restarting, so a reader comparing numbers notices the reset as
  // a change.
  ++c.sequence;
}

void SetSystemClipboard(SystemClipboard system) {
  Clipboard& c = Board();
  std::lock_guard<std::mutex> guard(c.lock);
  c.system = std::move(system);
}

}  // namespace standin::win
