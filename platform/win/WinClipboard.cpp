// The stand-in's process-wide clipboard.
// Thread: any; guarded by the clipboard's mutex (global memory has its own).
#include "platform/win/WinClipboard.h"

#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/common/StandIn.h"
#include "platform/win/WinMemory.h"

namespace {

struct Clipboard {
  std::mutex lock;
  bool open = false;
  std::thread::id opener;
  std::map<UINT, HANDLE> data;
  std::map<std::u16string, UINT> registered;
  DWORD sequence = 1;
};

Clipboard& Board() {
  static Clipboard board;
  return board;
}

bool OpenedByCaller(const Clipboard& c) { return c.open && c.opener == std::this_thread::get_id(); }

}  // namespace

BOOL OpenClipboard(HWND owner) {
  standin::CallLog::Record("win", "OpenClipboard");
  if (standin::Faults::Take("OpenClipboard").has_value()) return FALSE;
  Clipboard& c = Board();
  std::lock_guard<std::mutex> guard(c.lock);
  if (c.open && c.opener != std::this_thread::get_id()) return FALSE;
  c.open = true;
  c.opener = std::this_thread::get_id();
  return TRUE;
}

BOOL CloseClipboard() {
  standin::CallLog::Record("win", "CloseClipboard");
  Clipboard& c = Board();
  std::lock_guard<std::mutex> guard(c.lock);
  if (!OpenedByCaller(c)) return FALSE;
  c.open = false;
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
  if (!OpenedByCaller(c) || data == nullptr || !standin::win::IsGlobalBlock(data)) return nullptr;
  auto it = c.data.find(format);
  if (it != c.data.end() && it->second != data) GlobalFree(it->second);
  c.data[format] = data;
  ++c.sequence;
  return data;
}

HANDLE GetClipboardData(UINT format) {
  standin::CallLog::Record("win", "GetClipboardData " + std::to_string(format));
  Clipboard& c = Board();
  std::lock_guard<std::mutex> guard(c.lock);
  if (!OpenedByCaller(c)) return nullptr;
  auto it = c.data.find(format);
  return it == c.data.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  Clipboard& c = Board();
  std::lock_guard<std::mutex> guard(c.lock);
  return c.data.count(format) ? TRUE : FALSE;
}

int CountClipboardFormats() {
  Clipboard& c = Board();
  std::lock_guard<std::mutex> guard(c.lock);
  return static_cast<int>(c.data.size());
}

UINT EnumClipboardFormats(UINT format) {
  Clipboard& c = Board();
  std::lock_guard<std::mutex> guard(c.lock);
  if (!OpenedByCaller(c)) return 0;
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
  ++c.sequence;
}

}  // namespace standin::win
