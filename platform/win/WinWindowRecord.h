// Internal records of the window layer: window classes, windows and the
// per-thread message queues. Only platform/win sources include this header.
// Thread: any; the class and window tables are guarded by WindowTableLock()
// (re-entrant), each queue by its own mutex. Window procedures are never
// called while WindowTableLock() is held by the caller of this layer.
// Ownership: the table owns the records (shared pointers); a destroyed window
// leaves the table at once, so a stale HWND finds nothing.
//
// Extending a window: other areas of the layer (paint regions, styles,
// pixels, input state) hang their own state on a record as a named
// WindowExtension instead of widening this struct, and may register
// observers that run when a window is created or destroyed.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/WinMessages.h"

namespace standin::win {

struct ClassRecord {
  std::u16string name;        // as registered
  std::u16string foldedName;  // ASCII lower case, the lookup key with the instance
  ATOM atom = 0;
  HINSTANCE instance = nullptr;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int classExtraBytes = 0;
  int windowExtraBytes = 0;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  int liveWindows = 0;
};

struct WindowTimer {
  HWND hwnd = nullptr;  // null: a thread timer
  UINT_PTR id = 0;
  UINT elapseMs = 0;
  TIMERPROC proc = nullptr;
  uint64_t dueMs = 0;  // stand-in clock
};

// One message queue; a window belongs to exactly one. The layer's message
// thread keeps one queue for its whole life across restarts of the thread.
struct ThreadQueue {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<MSG> posted;
  std::vector<WindowTimer> timers;
  bool quitPosted = false;
  int quitCode = 0;
  DWORD threadId = 0;  // the thread that pumps it now
  UINT_PTR nextThreadTimerId = 1;
};

// State of another area of the layer hung on a window; destroyed with it.
struct WindowExtension {
  virtual ~WindowExtension() = default;
};

struct WindowRecord {
  HWND handle = nullptr;
  std::shared_ptr<ClassRecord> windowClass;
  WNDPROC proc = nullptr;
  std::shared_ptr<ThreadQueue> queue;
  HWND parent = nullptr;  // null for top-level and message-only windows
  bool messageOnly = false;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{};  // position and size as created, in the parent's coordinates
  std::u16string title;
  HMENU menuOrId = nullptr;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  std::vector<BYTE> extraBytes;  // cbWndExtra, read with GetWindowLongPtrW(index >= 0)
  std::vector<HWND> children;
  bool destroying = false;
  std::map<std::string, std::unique_ptr<WindowExtension>, std::less<>> extensions;

  // The extension of type T under the key, created on first use.
  template <class T>
  T& Extension(std::string_view key) {
    auto it = extensions.find(key);
    if (it == extensions.end()) it = extensions.emplace(std::string(key), std::make_unique<T>()).first;
    return static_cast<T&>(*it->second);
  }
  template <class T>
  T* FindExtension(std::string_view key) {
    auto it = extensions.find(key);
    return it == extensions.end() ? nullptr : static_cast<T*>(it->second.get());
  }
};

std::recursive_mutex& WindowTableLock();
// The live window, or null (destroyed, never created, or HWND_MESSAGE).
std::shared_ptr<WindowRecord> FindWindowRecord(HWND hwnd);
std::vector<HWND> LiveWindows();

// The calling thread's queue (created on first use). On the layer's message
// thread this is the layer's queue.
std::shared_ptr<ThreadQueue> CurrentThreadQueue();
std::shared_ptr<ThreadQueue> FindThreadQueue(DWORD threadId);
// The persistent queue of the layer's message thread.
std::shared_ptr<ThreadQueue> LayerQueue();
// Makes the calling thread pump `queue` (the message thread calls it at start).
void AdoptQueue(std::shared_ptr<ThreadQueue> queue);
// Makes the calling thread pump `queue` for a while (a host's run loop pumping
// the layer's queue) and answers the queue it pumped before (null when none);
// hand that back to end the while. The queue's thread id follows.
std::shared_ptr<ThreadQueue> ExchangeThreadQueue(std::shared_ptr<ThreadQueue> queue);

// Observers run on the thread that creates or destroys the window, after
// WM_CREATE succeeded / before the record leaves the table. Returns an id.
using WindowObserver = std::function<void(WindowRecord&)>;
int AddCreateObserver(WindowObserver observer);
int AddDestroyObserver(WindowObserver observer);
void RemoveObserver(int id);

// WM_PAINT: PeekMessageW/GetMessageW look for a window of the queue (matching
// the hwnd filter, null = any) whose update region is not empty
// (NextWindowToPaint/NeedsPaint of WinPaint.h) after the posted messages and
// WM_QUIT, before due timers, and return {hwnd, WM_PAINT} without removing
// anything (painting validates the window). A test may install another
// source; null restores the update regions.
using PaintSource = HWND (*)(const ThreadQueue& queue, HWND filter);
void SetPaintSource(PaintSource source);
// Wakes the thread waiting in GetMessageW on the queue of `hwnd` (call after
// invalidating it).
void WakeWindowQueue(HWND hwnd);

// Runs the window procedure of `hwnd` under the user-interface lock.
LRESULT CallProcedure(const std::shared_ptr<WindowRecord>& window, UINT msg, WPARAM wParam, LPARAM lParam);

// Window timers (WinTimers.cpp) used by the queue: the first due timer of the
// queue matching the filter, rescheduled when `remove` is set.
bool TakeDueTimer(ThreadQueue& queue, HWND filter, bool remove, MSG& out);
// Milliseconds of the stand-in clock until the queue's next window timer (or −1).
int64_t MsUntilNextTimer(ThreadQueue& queue);
void KillWindowTimers(HWND hwnd);

}  // namespace standin::win

// Earlier name of the layer's namespace, kept for code written against it.
namespace winstandin = standin::win;
