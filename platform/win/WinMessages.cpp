// Window classes, windows, window procedures and the per-thread message queue
// of the Win32 stand-in.
// Thread: any (see WinMessages.h). Owns the class and window tables and the
// thread queues (WinWindowRecord.h).
#include "platform/win/WinMessages.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/common/ModuleObjects.h"
#include "platform/common/StandIn.h"
#include "platform/common/ThreadObjects.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinMessageThread.h"
#include "platform/win/WinPaint.h"
#include "platform/win/WinWindowRecord.h"

namespace standin::win {
// Registers the system window classes ("EDIT"); defined by the text-entry area
// of the layer. Weak so that this core links without it.
__attribute__((weak)) void EnsureSystemClasses();

namespace {

// All of this is guarded by `lock`. It is recursive because WindowTableLock hands it out, and a
// holder may call FindWindowRecord or LiveWindows, which take it again.
struct Tables {
  std::recursive_mutex lock;
  std::vector<std::shared_ptr<ClassRecord>> classes;
  std::unordered_map<uintptr_t, std::shared_ptr<WindowRecord>> windows;
  // Grows by 4 per window and is never reused: 0x10010, 0x10014, and so on. A stale handle
  // therefore finds nothing instead of a newer window.
  uintptr_t nextHandle = 0x10010;
  // Starts below 0x10000, so that IsAtom tells an atom from a pointer to a name.
  ATOM nextAtom = 0xC000;
  std::map<int, WindowObserver> createObservers;
  std::map<int, WindowObserver> destroyObservers;
  // One counter for both observer maps, so an id names one observer and RemoveObserver need not
  // know its kind.
  int nextObserverId = 1;
};
// Module objects: never destroyed at exit (windows may outlive static
// destruction order), freed when the host is done with the module.
constinit ModuleObject<Tables> gTables;
Tables& T() { return gTables.Get(); }

// Which table of queues a thread's queue is listed in: the table is made
// again after the module's objects were freed, and a thread that kept its
// queue lists it again.
std::atomic<unsigned> gQueuesMade{0};
// Each construction raises gQueuesMade, which makes the `listedIn` of every older listing out of
// date.
struct Queues {
  Queues() { gQueuesMade.fetch_add(1); }
  std::mutex lock;
  // Weak, so the listing does not keep a queue alive once its thread has let go of it.
  std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> byThread;
};
constinit ModuleObject<Queues> gQueues;
Queues& Q() { return gQueues.Get(); }
constinit ModuleObject<std::shared_ptr<ThreadQueue>> gLayerQueue;
// The calling thread's queue: a per-thread object of the module, not a
// thread_local (whose destructor would keep the library loaded for as long
// as a host's thread that once made a window lives).
struct OwnQueue {
  std::shared_ptr<ThreadQueue> queue;
  // 0 means not listed: a table that exists has raised the counter to at least 1.
  unsigned listedIn = 0;  // gQueuesMade when the queue was listed
};
constinit ThreadObject<OwnQueue> gOwnQueue;
// While null, WindowToPaint does its own search; otherwise the source decides alone.
std::atomic<PaintSource> gPaintSource{nullptr};
constexpr UINT kWmPaint = WM_PAINT;

// The filter matches that one window exactly, not its children. A window that has left the table
// is on no queue.
bool OnQueue(HWND window, const ThreadQueue& q, HWND filter) {
  if (window == nullptr || (filter != nullptr && window != filter)) return false;
  auto w = FindWindowRecord(window);
  return w && w->queue.get() == &q;
}

// A window of this queue whose update region is not empty: the one
// invalidated first when it belongs here, else the first such window here.
HWND WindowToPaint(const ThreadQueue& q, HWND filter) {
  if (PaintSource source = gPaintSource.load()) return source(q, filter);
  HWND first = NextWindowToPaint();
  // This answer spans all queues, so null ends the search at once, while a window of another
  // thread still leaves this queue's own windows to check.
  if (first == nullptr) return nullptr;
  if (OnQueue(first, q, filter)) return first;
  // LiveWindows is sorted by handle, so the fallback picks the earliest created window of this
  // queue that needs painting.
  for (HWND window : LiveWindows())
    if (OnQueue(window, q, filter) && NeedsPaint(window)) return window;
  return nullptr;
}

// Null counts as an atom too, so callers that treat a missing name differently test for null
// first.
bool IsAtom(LPCWSTR name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

// Folds ASCII letters only: "EDIT" and "Edit" both give "edit", while an accented capital stays as
// it is and must match exactly.
std::u16string Fold(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

// For log text only. Each UTF-16 unit outside ASCII becomes one '?', so a surrogate pair gives
// two.
std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// An atom is logged in decimal: 0xC000 gives "#49152".
std::string ClassText(LPCWSTR name) {
  if (name == nullptr) return "(null)";
  if (IsAtom(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  return Narrow(name);
}

std::string HandleText(const void* h) {
  char buf[32];
  snprintf(buf, sizeof buf, "%#llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(h)));
  return buf;
}

void Log(std::string_view entry) { standin::CallLog::Record("win", entry); }

// Class lookup: the class registered with this instance, else the only one of that name.
std::shared_ptr<ClassRecord> FindClassLocked(LPCWSTR name, HINSTANCE instance, bool exactInstance) {
  // The caller holds the table lock. An exact instance match returns at once; otherwise the first
  // class registered under that name is the fallback, and only when `exactInstance` is false.
  auto& t = T();
  std::shared_ptr<ClassRecord> any;
  for (auto& c : t.classes) {
    bool match = IsAtom(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name))
                              : c->foldedName == Fold(name);
    if (!match) continue;
    if (c->instance == instance) return c;
    if (!exactInstance && !any) any = c;
  }
  return exactInstance ? nullptr : any;
}

// Shared by both register calls. A scripted fault answers in place of the registration, so a
// scripted nonzero atom has no class behind it.
ATOM Register(const WNDCLASSEXW& wc) {
  Log("RegisterClassW " + ClassText(wc.lpszClassName));
  if (auto scripted = standin::Faults::Take("RegisterClassW")) {
    if (*scripted == 0) SetLastError(ERROR_GEN_FAILURE);
    return static_cast<ATOM>(*scripted);
  }
  if (wc.lpszClassName == nullptr || IsAtom(wc.lpszClassName) || wc.lpfnWndProc == nullptr ||
      wc.cbWndExtra < 0 || wc.cbClsExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& t = T();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  // Only the same name with the same instance is a duplicate; two modules may each register a
  // class of one name.
  if (FindClassLocked(wc.lpszClassName, wc.hInstance, true)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<ClassRecord>();
  c->name = wc.lpszClassName;
  c->foldedName = Fold(c->name);
  c->atom = t.nextAtom++;
  c->instance = wc.hInstance;
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->classExtraBytes = wc.cbClsExtra;
  c->windowExtraBytes = wc.cbWndExtra;
  c->icon = wc.hIcon;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  t.classes.push_back(c);
  return c->atom;
}

// Callers change the queue under its lock and let go before calling this, so a woken thread does
// not run straight into a held lock.
void NotifyQueue(const std::shared_ptr<ThreadQueue>& q) {
  if (q) q->wake.notify_all();
}

// A range of 0 to 0 lets every message through; otherwise both ends are included. A thread message
// has a null window, so it passes only when no window is asked for.
bool MatchesFilter(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
  if (hwnd != nullptr && m.hwnd != hwnd) return false;
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

// One step of Peek: posted, then quit, then timers.
bool PeekQueue(ThreadQueue& q, LPMSG out, HWND hwnd, UINT lo, UINT hi, bool remove) {
  {
    // Held for the posted messages and the quit flag only. The paint and timer steps below go to
    // the window table and to code outside this file, so they run without it.
    std::lock_guard<std::mutex> guard(q.lock);
    // Takes the oldest match; messages the filter skips keep their place and order.
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
      if (!MatchesFilter(*it, hwnd, lo, hi)) continue;
      *out = *it;
      if (remove) q.posted.erase(it);
      return true;
    }
    // Quit is a flag, not a queue entry, so it comes out after the matching posted messages, even
    // those posted later. A peek for one window never sees it.
    if (q.quitPosted && hwnd == nullptr && MatchesFilter(MSG{nullptr, WM_QUIT, 0, 0, 0, {}}, nullptr, lo, hi)) {
      *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, GetTickCount(), {}};
      if (remove) q.quitPosted = false;
      return true;
    }
  }
  auto inRange = [&](UINT m) { return (lo == 0 && hi == 0) || (m >= lo && m <= hi); };
  // Paint messages are made on demand and `remove` has no effect on them: the same window is
  // reported until its update region is emptied. They come before timers, so a window that stays
  // invalid holds timers back in an unfiltered peek.
  if (inRange(kWmPaint)) {
    if (HWND dirty = WindowToPaint(q, hwnd)) {
      *out = MSG{dirty, kWmPaint, 0, 0, GetTickCount(), {}};
      return true;
    }
  }
  if (inRange(WM_TIMER)) return TakeDueTimer(q, hwnd, remove, *out);
  return false;
}

// The parent gets WM_DESTROY first, then each child is destroyed completely, then the parent gets
// WM_NCDESTROY. The window stays in the table until the observers have run, so its handle still
// works in all of these calls. The table lock is not held by this function while procedures or
// observers run.
void DestroyRecursive(const std::shared_ptr<WindowRecord>& w) {
  if (w->destroying) return;
  // Set before the first message, so a DestroyWindow call from the window's own handler returns
  // without starting over.
  w->destroying = true;
  CallProcedure(w, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    std::lock_guard<std::recursive_mutex> guard(T().lock);
    // A copy, because each child removes itself from this list as it goes.
    children = w->children;
  }
  for (HWND child : children)
    if (auto c = FindWindowRecord(child)) DestroyRecursive(c);
  // After WM_DESTROY, so timers the handler started there are dropped too.
  KillWindowTimers(w->handle);
  CallProcedure(w, WM_NCDESTROY, 0, 0);
  std::vector<WindowObserver> observers;
  {
    // Copied under the lock and called outside it, so an observer may add or remove observers
    // without disturbing the iteration.
    std::lock_guard<std::recursive_mutex> guard(T().lock);
    for (auto& [id, fn] : T().destroyObservers) observers.push_back(fn);
  }
  for (auto& fn : observers) fn(*w);
  std::lock_guard<std::recursive_mutex> guard(T().lock);
  auto& t = T();
  // Only the table's reference goes here; the record lives on while a caller still holds its
  // shared pointer.
  t.windows.erase(reinterpret_cast<uintptr_t>(w->handle));
  // UnregisterClassW refuses a class until this count is back to 0.
  if (w->windowClass) --w->windowClass->liveWindows;
  if (w->parent != nullptr) {
    auto pit = t.windows.find(reinterpret_cast<uintptr_t>(w->parent));
    if (pit != t.windows.end()) {
      auto& siblings = pit->second->children;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), w->handle), siblings.end());
    }
  }
}

}  // namespace

std::recursive_mutex& WindowTableLock() { return T().lock; }

void SetPaintSource(PaintSource source) { gPaintSource.store(source); }

// Posts nothing: the woken loop merely looks again, which is how it notices work such as a paint
// that is not in `posted`.
void WakeWindowQueue(HWND hwnd) {
  if (auto w = FindWindowRecord(hwnd)) NotifyQueue(w->queue);
}

// The shared pointer keeps the record valid, not the window alive: another thread may destroy the
// window right after the lookup.
std::shared_ptr<WindowRecord> FindWindowRecord(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  auto& t = T();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  auto it = t.windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == t.windows.end() ? nullptr : it->second;
}

// A snapshot, sorted because the map has no order. Handles only grow, so this is the order of
// creation.
std::vector<HWND> LiveWindows() {
  auto& t = T();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  std::vector<HWND> out;
  for (auto& [h, w] : t.windows) out.push_back(w->handle);
  std::sort(out.begin(), out.end());
  return out;
}

// Makes the thread's queue on first use, then lists it whenever the current table does not have it
// yet.
std::shared_ptr<ThreadQueue> CurrentThreadQueue() {
  OwnQueue& own = gOwnQueue.Get();
  if (!own.queue) {
    own.queue = std::make_shared<ThreadQueue>();
    own.queue->threadId = GetCurrentThreadId();
    own.listedIn = 0;
  }
  // Must come before the comparison: building a new table raises gQueuesMade, and reading the
  // counter earlier would make a stale listing look current.
  Queues& queues = Q();
  if (own.listedIn != gQueuesMade.load()) {
    std::lock_guard<std::mutex> guard(queues.lock);
    queues.byThread[own.queue->threadId] = own.queue;
    own.listedIn = gQueuesMade.load();
  }
  return own.queue;
}

// Null for a thread that has no queue listed, and for one whose queue is already gone.
std::shared_ptr<ThreadQueue> FindThreadQueue(DWORD threadId) {
  std::lock_guard<std::mutex> guard(Q().lock);
  auto it = Q().byThread.find(threadId);
  return it == Q().byThread.end() ? nullptr : it->second.lock();
}

// A single queue for the module, made on first call. It belongs to whichever thread adopted it
// last, as recorded in its `threadId`.
std::shared_ptr<ThreadQueue> LayerQueue() {
  return gLayerQueue.Get([] { return new std::shared_ptr<ThreadQueue>(std::make_shared<ThreadQueue>()); });
}

// For a thread that keeps the queue: it also replaces the thread's listing, so PostThreadMessageW
// to this thread reaches the adopted queue.
void AdoptQueue(std::shared_ptr<ThreadQueue> queue) {
  {
    std::lock_guard<std::mutex> guard(queue->lock);
    queue->threadId = GetCurrentThreadId();
  }
  OwnQueue& own = gOwnQueue.Get();
  std::lock_guard<std::mutex> guard(Q().lock);
  Q().byThread[GetCurrentThreadId()] = queue;
  own.queue = std::move(queue);
  own.listedIn = gQueuesMade.load();
}

// For a borrowed queue: returns the previous one, which the caller passes back to restore it. Null
// is valid both ways; after a null the next CurrentThreadQueue makes a fresh queue. Unlike
// AdoptQueue it does not update the listing itself.
std::shared_ptr<ThreadQueue> ExchangeThreadQueue(std::shared_ptr<ThreadQueue> queue) {
  if (queue) {
    std::lock_guard<std::mutex> guard(queue->lock);
    queue->threadId = GetCurrentThreadId();
  }
  std::swap(gOwnQueue.Get().queue, queue);
  return queue;
}

int AddCreateObserver(WindowObserver observer) {
  std::lock_guard<std::recursive_mutex> guard(T().lock);
  int id = T().nextObserverId++;
  T().createObservers[id] = std::move(observer);
  return id;
}

int AddDestroyObserver(WindowObserver observer) {
  std::lock_guard<std::recursive_mutex> guard(T().lock);
  int id = T().nextObserverId++;
  T().destroyObservers[id] = std::move(observer);
  return id;
}

// An unknown id does nothing. A notification that has already copied its observers still calls the
// removed one.
void RemoveObserver(int id) {
  std::lock_guard<std::recursive_mutex> guard(T().lock);
  T().createObservers.erase(id);
  T().destroyObservers.erase(id);
}

// Runs the procedure on the calling thread, whichever queue the window belongs to. The
// user-interface lock is held throughout, so procedures on different threads take turns, while its
// re-entrancy lets a procedure send further messages.
LRESULT CallProcedure(const std::shared_ptr<WindowRecord>& window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!window) return 0;
  UserInterfaceLockGuard uiLock;
  WNDPROC proc;
  {
    // Only the pointer is read under the table lock; the call happens after it is released. A
    // procedure replaced meanwhile takes effect with the next message.
    std::lock_guard<std::recursive_mutex> guard(T().lock);
    proc = window->proc;
  }
  if (proc == nullptr) return DefWindowProcW(window->handle, msg, wParam, lParam);
  return proc(window->handle, msg, wParam, lParam);
}

}  // namespace standin::win

using namespace standin::win;

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (wc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Widens to the extended form so that both calls share Register; the added small icon is null.
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style,   wc->lpfnWndProc,   wc->cbClsExtra,   wc->cbWndExtra, wc->hInstance,
                 wc->hIcon,           wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  return Register(ex);
}

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (wc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Register(*wc);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
  Log("UnregisterClassW " + ClassText(className));
  if (className == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& t = T();
  std::lock_guard<std::recursive_mutex> guard(t.lock);
  // Exact instance only, so a module cannot remove another module's class of the same name.
  auto c = FindClassLocked(className, instance, true);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (c->liveWindows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  t.classes.erase(std::remove(t.classes.begin(), t.classes.end(), c), t.classes.end());
  return TRUE;
}

BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* out) {
  if (className == nullptr || out == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::recursive_mutex> guard(T().lock);
  // Unlike unregistering, this falls back to a class of that name from another instance. The name
  // handed back is the caller's own pointer, valid only as long as the caller keeps it.
  auto c = FindClassLocked(className, instance, false);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *out = WNDCLASSW{c->style, c->proc, c->classExtraBytes, c->windowExtraBytes, c->instance, c->icon,
                   c->cursor, c->background, nullptr, className};
  return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  Log("CreateWindowExW " + ClassText(className) + (parent == HWND_MESSAGE ? " message-only" : ""));
  // Only a scripted 0 makes the call fail; any other scripted value is used up and creation goes
  // on.
  if (auto scripted = standin::Faults::Take("CreateWindowExW")) {
    if (*scripted == 0) {
      SetLastError(ERROR_GEN_FAILURE);
      return nullptr;
    }
  }
  if (className == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The weak function's address is null when nothing defines it. It runs before the class lookup
  // so that the system classes can be found there.
  if (EnsureSystemClasses != nullptr) EnsureSystemClasses();
  auto& t = T();
  auto w = std::make_shared<WindowRecord>();
  {
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    auto c = FindClassLocked(className, instance, false);
    if (!c) {
      SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
      return nullptr;
    }
    std::shared_ptr<WindowRecord> parentRecord;
    // HWND_MESSAGE is a marker, not a window, so it is not looked up; any other parent must be in
    // the table.
    if (parent != nullptr && parent != HWND_MESSAGE) {
      auto it = t.windows.find(reinterpret_cast<uintptr_t>(parent));
      if (it == t.windows.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      parentRecord = it->second;
    }
    w->handle = reinterpret_cast<HWND>(t.nextHandle);
    t.nextHandle += 4;
    w->windowClass = c;
    // Copied per window, so replacing it through GWLP_WNDPROC leaves the class and its other
    // windows alone.
    w->proc = c->proc;
    w->messageOnly = parent == HWND_MESSAGE;
    w->parent = w->messageOnly ? nullptr : parent;
    w->style = style;
    w->exStyle = exStyle;
    // Each default value becomes 0: x 10 with width 100 gives a right edge of 110, while x 10 with
    // a default width gives 10, an empty width.
    auto coord = [](int v) { return v == CW_USEDEFAULT ? 0 : v; };
    if (!w->messageOnly) w->rect = RECT{coord(x), coord(y), coord(x) + coord(width), coord(y) + coord(height)};
    if (windowName != nullptr) w->title = windowName;
    w->menuOrId = menu;
    w->instance = instance;
    w->extraBytes.assign(static_cast<size_t>(c->windowExtraBytes), 0);
    // A window made by a thread that is not the layer's message thread while
    // that thread runs belongs to the message thread: it is the one that pumps.
    std::shared_ptr<ThreadQueue> layer = LayerQueue();
    // With no message thread, or when the caller already uses the layer's queue, the window simply
    // gets the caller's current queue.
    w->queue = (MessageThreadRunning() && CurrentThreadQueue() != layer) ? layer : CurrentThreadQueue();
    if (parentRecord) parentRecord->children.push_back(w->handle);
    ++c->liveWindows;
    // Listed before WM_NCCREATE, so the procedure can use its own handle from the first message
    // on.
    t.windows[reinterpret_cast<uintptr_t>(w->handle)] = w;
  }
  // Lives on this stack frame, so the procedure may use it only during the two creation messages.
  // It carries the sizes as passed: CW_USEDEFAULT is still visible here though the rectangle holds
  // 0.
  CREATESTRUCTW cs{param, instance, menu, w->parent, height, width, y, x, static_cast<LONG>(style), windowName,
                   className, exStyle};
  LPARAM lp = reinterpret_cast<LPARAM>(&cs);
  // A 0 from WM_NCCREATE skips WM_CREATE altogether; a -1 from WM_CREATE also cancels. The lookup
  // before the cleanup covers a procedure that has already destroyed its window.
  if (CallProcedure(w, WM_NCCREATE, 0, lp) == 0 || CallProcedure(w, WM_CREATE, 0, lp) == -1) {
    if (FindWindowRecord(w->handle)) DestroyRecursive(w);
    SetLastError(ERROR_GEN_FAILURE);
    return nullptr;
  }
  if (!FindWindowRecord(w->handle)) return nullptr;  // destroyed by its own WM_CREATE
  std::vector<WindowObserver> observers;
  {
    // Reached only by windows that survived creation, so create observers never see a cancelled
    // one.
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    for (auto& [id, fn] : t.createObservers) observers.push_back(fn);
  }
  for (auto& fn : observers) fn(*w);
  return w->handle;
}

BOOL DestroyWindow(HWND hwnd) {
  Log("DestroyWindow " + HandleText(hwnd));
  auto w = FindWindowRecord(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Returns quietly when destruction is already under way, so a nested call also answers TRUE.
  DestroyRecursive(w);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FindWindowRecord(hwnd) != nullptr ? TRUE : FALSE; }

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  auto w = FindWindowRecord(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (processId != nullptr) *processId = GetCurrentProcessId();
  // The queue's lock guards `threadId`, which changes when another thread adopts or borrows the
  // queue; the answer is the thread that took it last.
  std::lock_guard<std::mutex> guard(w->queue->lock);
  return w->queue->threadId;
}

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    // Creation stops on 0, so a procedure that passes this message on needs TRUE here.
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT:  // painted nothing, but the window is valid again
      // Without this PeekQueue would report the same window again and again.
      ValidateRect(hwnd, nullptr);
      return 0;
    default:
      return 0;
  }
}

// Used by a replacement procedure to call the one it replaced. It takes the user-interface lock
// itself, as the caller may not have come through CallProcedure.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (proc == nullptr) return 0;
  UserInterfaceLockGuard uiLock;
  return proc(hwnd, msg, wParam, lParam);
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  auto w = FindWindowRecord(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> guard(T().lock);
  switch (index) {
    case GWLP_USERDATA: return w->userData;
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent);
    case GWLP_ID: return reinterpret_cast<LONG_PTR>(w->menuOrId);
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    default: break;
  }
  // The whole value must fit: with 16 extra bytes and an 8-byte LONG_PTR, offset 8 passes and 9
  // fails (17 > 16). The sign is tested first because -1 converted to size_t plus 8 wraps round to
  // 7 and would pass.
  if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extraBytes.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  LONG_PTR v;
  // Copied bytewise because the offset need not be aligned for a LONG_PTR.
  std::memcpy(&v, w->extraBytes.data() + index, sizeof v);
  return v;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  auto w = FindWindowRecord(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> guard(T().lock);
  LONG_PTR old = 0;
  SetLastError(ERROR_SUCCESS);  // lets callers tell a previous 0 from a failure
  switch (index) {
    case GWLP_USERDATA: old = w->userData; w->userData = value; return old;
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_ID: old = reinterpret_cast<LONG_PTR>(w->menuOrId); w->menuOrId = reinterpret_cast<HMENU>(value); return old;
    case GWL_STYLE: old = static_cast<LONG_PTR>(w->style); w->style = static_cast<DWORD>(value); return old;
    case GWL_EXSTYLE: old = static_cast<LONG_PTR>(w->exStyle); w->exStyle = static_cast<DWORD>(value); return old;
    // These two can be read but not changed here.
    case GWLP_HINSTANCE:
    case GWLP_HWNDPARENT:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    default: break;
  }
  if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extraBytes.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The old value is read before the bytes are overwritten.
  std::memcpy(&old, w->extraBytes.data() + index, sizeof old);
  std::memcpy(w->extraBytes.data() + index, &value, sizeof value);
  return old;
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (auto scripted = standin::Faults::Take("PostMessageW")) {
    if (*scripted == 0) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
  }
  std::shared_ptr<ThreadQueue> q;
  // Without a window the message goes to the caller's own queue, where the loop must handle it
  // itself: DispatchMessageW ignores it.
  if (hwnd == nullptr) {
    q = CurrentThreadQueue();
  } else {
    auto w = FindWindowRecord(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    q = w->queue;
  }
  {
    std::lock_guard<std::mutex> guard(q->lock);
    q->posted.push_back(MSG{hwnd, msg, wParam, lParam, GetTickCount(), {}});
  }
  NotifyQueue(q);
  return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The target needs a listed queue, which a thread gets with its first call that uses one, such
  // as PeekMessageW.
  auto q = FindThreadQueue(threadId);
  if (!q) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> guard(q->lock);
    q->posted.push_back(MSG{nullptr, msg, wParam, lParam, GetTickCount(), {}});
  }
  NotifyQueue(q);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  auto q = CurrentThreadQueue();
  {
    std::lock_guard<std::mutex> guard(q->lock);
    // A second call before the quit is fetched only replaces the exit code; one WM_QUIT comes out.
    q->quitPosted = true;
    q->quitCode = exitCode;
  }
  NotifyQueue(q);
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (msg == nullptr) return FALSE;
  auto q = CurrentThreadQueue();
  return PeekQueue(*q, msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  // BOOL has three outcomes here: -1 for an error, 0 for WM_QUIT and 1 for a message, so a loop
  // testing only for nonzero would treat errors as messages.
  if (msg == nullptr) return -1;
  if (hwnd != nullptr && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  auto q = CurrentThreadQueue();
  for (;;) {
    if (PeekQueue(*q, msg, hwnd, filterMin, filterMax, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    // Sleep until a post wakes us or the next window timer is due. On the
    // manual clock time only moves when a test advances it: poll briefly.
    int64_t waitMs = MsUntilNextTimer(*q);
    // With no timer (negative) or one 200 ms away the wait is 50 ms; with one 12 ms away it is 12
    // ms. On the manual clock it is 5 ms regardless.
    if (waitMs < 0 || waitMs > 50 || standin::Clock::IsManual()) waitMs = standin::Clock::IsManual() ? 5 : 50;
    std::unique_lock<std::mutex> guard(q->lock);
    // Checked under the lock that posting takes, so a message posted since the peek is seen here
    // instead of being slept through.
    if (q->posted.empty() && !q->quitPosted) q->wake.wait_for(guard, std::chrono::milliseconds(waitMs));
  }
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (msg == nullptr) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    // The timer's own procedure, in place of the window procedure.
    if (msg->hwnd != nullptr && !IsWindow(msg->hwnd)) return 0;
    // This path bypasses CallProcedure, so it takes the lock itself.
    UserInterfaceLockGuard uiLock;
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  // Thread messages have no procedure to go to.
  if (msg->hwnd == nullptr) return 0;
  auto w = FindWindowRecord(msg->hwnd);
  if (!w) return 0;  // destroyed since the post
  return CallProcedure(w, msg->message, msg->wParam, msg->lParam);
}

// No character messages are made from key messages; FALSE tells the caller nothing was translated.
BOOL TranslateMessage(const MSG*) { return FALSE; }

// Calls the procedure directly, without the queue, so a sent message overtakes those already
// posted. From another thread it waits for the user-interface lock, not for the window's thread to
// pump.
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto w = FindWindowRecord(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return CallProcedure(w, msg, wParam, lParam);
}

// The result is only zero or nonzero, not a set of status flags: 1 when a message is posted, a
// quit is pending or a timer is due.
DWORD GetQueueStatus(UINT) {
  auto q = CurrentThreadQueue();
  bool timerDue = MsUntilNextTimer(*q) == 0;
  std::lock_guard<std::mutex> guard(q->lock);
  return (q->posted.empty() && !q->quitPosted && !timerDue) ? 0 : 1;
}
