// Geometry, hierarchy, capture, focus, cursor, keyboard, touch, metrics,
// version and DPI of the window-layer stand-in.
// Thread: any. The input state below has its own lock, which is never held
// while a window procedure runs; window records are read under the window
// table's lock.
#include "platform/win/WinUser.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/common/ModuleObjects.h"
#include "platform/common/StandIn.h"
#include "platform/win/WinGdi.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinPaint.h"
#include "platform/win/WinScreen.h"
#include "platform/win/WinWindowRecord.h"

namespace {

// Answers window geometry, input, version and DPI calls from memory, and lets the setters in
// standin::win drive what they report. Facts about a window, such as its rectangle, parent and
// title, come from its record under the window table's recursive lock; everything else sits in one
// process-wide UserState under its own mutex. Calls change the state first, release the lock, and
// only then send messages or tell the screen, because handlers may call back in. Where both locks
// are needed, the table's is taken first. ForgetWindow, hooked in by EnsureObservers, drops a
// destroyed window's entries.
struct UserState {
  // Not recursive: code that holds it must not call another function here that takes it, or the
  // thread deadlocks.
  std::mutex lock;
  HWND capture = nullptr;
  HWND focus = nullptr;
  HCURSOR cursor = nullptr;
  // Goes below zero when hides outnumber shows.
  int cursorCount = 0;
  POINT cursorPos{0, 0};
  // One byte per virtual key; bit 0x80 means the key is down.
  BYTE keys[256] = {};
  LPARAM extraInfo = 0;
  int digitizer = 0;
  DWORD major = 10, minor = 0;
  WORD servicePack = 0;
  UINT systemDpi = 96;
  UINT doubleClickMs = 500;
  // Holds explicit settings only. A window without an entry takes the value of its nearest
  // ancestor that has one, then systemDpi.
  std::unordered_map<HWND, UINT> windowDpi;
  std::unordered_map<HWND, TRACKMOUSEEVENT> tracking;
  // Being in the map is what counts; IsTouchWindow does not look at the value.
  std::unordered_map<HWND, bool> touchWindows;
  std::unordered_map<HTOUCHINPUT, std::vector<TOUCHINPUT>> touchInputs;
};
// The static is built on first use, and the language makes that construction thread-safe, so
// State() may be called before the mutex inside it is locked.
UserState& State() {
  static UserState state;
  return state;
}

void Log(const std::string& entry) { standin::CallLog::Record("win", entry); }

// The text form of %p is chosen by the C library, so handles in the log can look different between
// platforms.
std::string Hex(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

// Forgets a destroyed window everywhere in this file (and its paint state).
void ForgetWindow(standin::win::WindowRecord& record) {
  HWND window = record.handle;
  {
    std::lock_guard<std::mutex> guard(State().lock);
    // Capture and focus are dropped silently: no WM_CAPTURECHANGED or WM_KILLFOCUS goes to the
    // window being destroyed.
    if (State().capture == window) State().capture = nullptr;
    if (State().focus == window) State().focus = nullptr;
    State().windowDpi.erase(window);
    State().tracking.erase(window);
    State().touchWindows.erase(window);
  }
  // Called after the block above ends, so the input lock is not held while the paint code does its
  // own clean-up.
  standin::win::ForgetWindowPaintState(window);
}

void EnsureObservers() {
  // Several entry points come through here on every call; the once guard keeps them from adding
  // the observer again each time.
  static constinit standin::ModuleOnce once;
  once.Run([] { standin::win::AddDestroyObserver(&ForgetWindow); });
}

// Screen position of the window's top-left corner.
bool Origin(HWND window, POINT& origin) {
  std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
  origin = {0, 0};
  auto record = standin::win::FindWindowRecord(window);
  // An unknown window gives false and leaves the origin at 0,0.
  if (!record) return false;
  while (record) {
    // Each rectangle is relative to its parent, so the offsets are added up the chain: a child at
    // 10,20 inside a top-level window at 100,50 ends at 110,70.
    origin.x += record->rect.left;
    origin.y += record->rect.top;
    // A parent whose record is gone ends the walk, and the sum so far is the result.
    record = record->parent ? standin::win::FindWindowRecord(record->parent) : nullptr;
  }
  return true;
}

}  // namespace

HWND GetParent(HWND window) {
  std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
  auto record = standin::win::FindWindowRecord(window);
  return record ? record->parent : nullptr;
}

HWND GetAncestor(HWND window, UINT flags) {
  std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
  auto record = standin::win::FindWindowRecord(window);
  if (!record) return nullptr;
  // Only GA_PARENT is told apart; other flag values climb to the topmost window of the chain.
  if (flags == GA_PARENT) return record->parent;
  while (record->parent) {
    auto parent = standin::win::FindWindowRecord(record->parent);
    // If a parent's record is missing, the last window found serves as the root.
    if (!parent) break;
    record = parent;
  }
  return record->handle;
}

int GetClassNameW(HWND window, LPWSTR name, int capacity) {
  if (!name || capacity <= 0) return 0;
  std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
  auto record = standin::win::FindWindowRecord(window);
  if (!record || !record->windowClass) {
    name[0] = 0;
    return 0;
  }
  const std::u16string& text = record->windowClass->name;
  // One unit is kept for the terminator: with capacity 4 the name "button" is cut to "but" and 3
  // is returned.
  const int n = static_cast<int>(std::min<size_t>(text.size(), static_cast<size_t>(capacity - 1)));
  std::memcpy(name, text.data(), sizeof(char16_t) * n);
  name[n] = 0;
  return n;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM data) {
  if (!callback) return FALSE;
  // Handles are gathered under the lock and visited without it, so the callback may create,
  // destroy or query windows freely.
  std::vector<HWND> topLevel;
  {
    std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
    for (HWND window : standin::win::LiveWindows()) {
      auto record = standin::win::FindWindowRecord(window);
      if (record && !record->parent && !record->messageOnly) topLevel.push_back(window);
    }
  }
  // An earlier callback may have destroyed a window further down the list, so each handle is
  // checked again just before its turn. Windows created during the walk are not visited.
  for (HWND window : topLevel)
    if (IsWindow(window) && !callback(window, data)) break;
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  if (!rect) return FALSE;
  POINT origin;
  if (!Origin(window, origin)) return FALSE;
  // Origin has released the lock by now, so the window may have vanished and is looked up again.
  std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
  auto record = standin::win::FindWindowRecord(window);
  if (!record) return FALSE;
  // Only the size is taken from the record, since the position stored there is relative to the
  // parent.
  const LONG w = record->rect.right - record->rect.left;
  const LONG h = record->rect.bottom - record->rect.top;
  *rect = {origin.x, origin.y, origin.x + w, origin.y + h};
  return TRUE;
}

// These windows have no frame or caption: the client area is as large as the whole window. That is
// why ScreenToClient and ClientToScreen can use the window's own origin.
BOOL GetClientRect(HWND window, RECT* rect) {
  if (!rect) return FALSE;
  std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
  auto record = standin::win::FindWindowRecord(window);
  if (!record) return FALSE;
  *rect = {0, 0, record->rect.right - record->rect.left, record->rect.bottom - record->rect.top};
  return TRUE;
}

// On failure the caller's point is left as it was.
BOOL ScreenToClient(HWND window, POINT* point) {
  POINT origin;
  if (!point || !Origin(window, origin)) return FALSE;
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  POINT origin;
  if (!point || !Origin(window, origin)) return FALSE;
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  EnsureObservers();
  Log("SetWindowPos " + Hex(window) + " " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(cx) +
      "x" + std::to_string(cy) + " flags " + std::to_string(flags) +
      (insertAfter == HWND_TOPMOST ? " topmost" : ""));
  if (standin::Faults::Take("SetWindowPos")) return FALSE;
  // The old rectangle is copied because the lock cannot stay held while the window procedure
  // handles the message below.
  RECT old;
  {
    std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
    auto record = standin::win::FindWindowRecord(window);
    if (!record) return FALSE;
    old = record->rect;
  }
  WINDOWPOS pos{window, insertAfter, x, y, cx, cy, flags};
  // The ignored arguments are replaced by the current values, so the message handlers see a full,
  // true rectangle in pos.
  if (flags & SWP_NOMOVE) {
    pos.x = old.left;
    pos.y = old.top;
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = old.right - old.left;
    pos.cy = old.bottom - old.top;
  }
  // The handler gets pos by address and may edit it; the position and size applied below are read
  // from pos, not from the arguments.
  SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  bool sized = false;
  {
    std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
    // The handler may have destroyed the window, so the earlier lookup no longer counts.
    auto record = standin::win::FindWindowRecord(window);
    if (!record) return FALSE;
    // Negative sizes become 0: x 5 with cx -3 gives left 5 and right 5, which keeps right from
    // falling below left.
    const RECT next{pos.x, pos.y, pos.x + std::max(0, pos.cx), pos.y + std::max(0, pos.cy)};
    sized = (next.right - next.left) != (old.right - old.left) || (next.bottom - next.top) != (old.bottom - old.top);
    record->rect = next;
    if (insertAfter == HWND_TOPMOST && !(flags & SWP_NOZORDER)) record->exStyle |= WS_EX_TOPMOST;
  }
  // Must stay outside the table's lock, because the screen's lock is taken before the table's.
  standin::win::ScreenWindowMoved(window);
  // A pure move keeps the painted content valid; only a new width or height asks for repainting.
  if (sized) InvalidateRect(window, nullptr, FALSE);
  SendMessageW(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return TRUE;
}

BOOL ShowWindow(HWND window, int command) {
  std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
  auto record = standin::win::FindWindowRecord(window);
  if (!record) return FALSE;
  // The result tells whether the window was visible before, not whether the call worked: showing a
  // hidden window returns FALSE, and so does an unknown handle.
  const bool was = (record->style & WS_VISIBLE) != 0;
  // Every command except SW_HIDE just sets the visible bit.
  if (command == SW_HIDE) record->style &= ~WS_VISIBLE;
  else record->style |= WS_VISIBLE;
  return was ? TRUE : FALSE;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
  auto record = standin::win::FindWindowRecord(window);
  if (!record) return FALSE;
  // A null text clears the title.
  record->title = text ? text : u"";
  return TRUE;
}

int GetWindowTextW(HWND window, LPWSTR text, int capacity) {
  if (!text || capacity <= 0) return 0;
  std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
  auto record = standin::win::FindWindowRecord(window);
  // An unknown window is treated as one with an empty title: the buffer is terminated and 0 is
  // returned.
  const std::u16string title = record ? record->title : u"";
  const int n = static_cast<int>(std::min<size_t>(title.size(), static_cast<size_t>(capacity - 1)));
  std::memcpy(text, title.data(), sizeof(char16_t) * n);
  text[n] = 0;
  return n;
}

BOOL IsWindowVisible(HWND window) {
  std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
  auto record = standin::win::FindWindowRecord(window);
  return record && (record->style & WS_VISIBLE) ? TRUE : FALSE;
}

HWND SetCapture(HWND window) {
  EnsureObservers();
  // The window table is never asked while this file's lock is held: the
  // table's destroy observer takes that lock the other way round.
  const bool live = IsWindow(window) != FALSE;
  HWND previous;
  {
    std::lock_guard<std::mutex> guard(State().lock);
    previous = State().capture;
    // Passing null or a dead handle therefore ends the capture, and the previous holder is still
    // told.
    State().capture = live ? window : nullptr;
  }
  Log("SetCapture " + Hex(window));
  // Sent without the lock, since a handler that calls GetCapture would otherwise deadlock.
  // Capturing the same window again sends nothing.
  if (previous && previous != window) SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
  return previous;
}

BOOL ReleaseCapture() {
  HWND previous;
  {
    std::lock_guard<std::mutex> guard(State().lock);
    previous = State().capture;
    // Cleared before the message goes out, so a handler that calls ReleaseCapture again finds no
    // holder and sends no second message.
    State().capture = nullptr;
  }
  Log("ReleaseCapture");
  if (previous) SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().capture;
}

HWND SetFocus(HWND window) {
  EnsureObservers();
  const bool live = IsWindow(window) != FALSE;
  HWND previous;
  {
    std::lock_guard<std::mutex> guard(State().lock);
    previous = State().focus;
    // Setting the same focus again ends here, with no log entry and no messages.
    if (previous == window) return previous;
    State().focus = live ? window : nullptr;
  }
  Log("SetFocus " + Hex(window));
  // The losing window hears first and the gaining one second, each with the other's handle in
  // wParam. The stored focus has already changed by then, so GetFocus inside either handler gives
  // the new window.
  if (previous) SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  if (live) SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  // The focus is read afresh because one of the handlers may have moved it elsewhere.
  standin::win::ScreenFocusChanged(GetFocus());
  return previous;
}

HWND GetFocus() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().focus;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  // System cursors are shared handles standing for their IDC number.
  const uintptr_t id = reinterpret_cast<uintptr_t>(name);
  // The name must be a number from 1 to 0xFFFF carried in the pointer. A module handle, null or
  // the address of a real string gives null.
  if (instance || id == 0 || id > 0xFFFF) return nullptr;
  return reinterpret_cast<HCURSOR>(id);
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR previous;
  int count;
  {
    std::lock_guard<std::mutex> guard(State().lock);
    Log("SetCursor " + std::to_string(reinterpret_cast<uintptr_t>(cursor)));
    previous = std::exchange(State().cursor, cursor);
    // Copied under the lock so the screen can be told after it is released.
    count = State().cursorCount;
  }
  standin::win::ScreenCursorChanged(cursor, count);
  return previous;
}

int ShowCursor(BOOL show) {
  HCURSOR cursor;
  int count;
  {
    std::lock_guard<std::mutex> guard(State().lock);
    // Calls must balance: two hides from 0 give -2, and two shows are needed to come back to 0.
    // The new count is returned.
    State().cursorCount += show ? 1 : -1;
    Log(std::string("ShowCursor ") + (show ? "1" : "0"));
    cursor = State().cursor;
    count = State().cursorCount;
  }
  standin::win::ScreenCursorChanged(cursor, count);
  return count;
}

BOOL SetCursorPos(int x, int y) {
  Log("SetCursorPos " + std::to_string(x) + "," + std::to_string(y));
  // A scripted failure leaves the stored position alone, though the attempt is already in the log.
  if (standin::Faults::Take("SetCursorPos")) return FALSE;
  {
    std::lock_guard<std::mutex> guard(State().lock);
    State().cursorPos = {x, y};
  }
  standin::win::ScreenCursorMoved(POINT{x, y});
  return TRUE;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  std::lock_guard<std::mutex> guard(State().lock);
  *point = State().cursorPos;
  return TRUE;
}

SHORT GetKeyState(int virtualKey) {
  std::lock_guard<std::mutex> guard(State().lock);
  // Reports only the down bit, as 0x8000, which makes the SHORT negative. The mask keeps any key
  // code inside the 256-byte table.
  return (State().keys[virtualKey & 0xFF] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

BOOL GetKeyboardState(BYTE* state) {
  if (!state) return FALSE;
  std::lock_guard<std::mutex> guard(State().lock);
  // The caller's buffer must hold 256 bytes.
  std::memcpy(state, State().keys, 256);
  return TRUE;
}

int ToAscii(UINT virtualKey, UINT scanCode, const BYTE* keyState, WORD* chars, UINT flags) {
  // A scripted value replaces the whole translation and is returned as the result; when it is
  // positive, the first character is set to 0.
  if (auto scripted = standin::Faults::Take("ToAscii")) {
    if (chars && *scripted > 0) chars[0] = 0;
    return static_cast<int>(*scripted);
  }
  if (!chars) return 0;
  const bool shift = keyState && (keyState[VK_SHIFT] & 0x80);
  const bool control = keyState && (keyState[VK_CONTROL] & 0x80);
  int c = 0;
  const UINT vk = virtualKey & 0xFF;
  // Control wins over shift: Ctrl+C gives 'C' - 'A' + 1 = 3. Otherwise adding 32 makes the
  // lower-case letter, 65 to 97 for A. Caps lock is not consulted. Shifted digits below follow the
  // US layout, so shift with 1 gives '!'.
  if (vk >= 'A' && vk <= 'Z') c = control ? static_cast<int>(vk - 'A' + 1) : (shift ? vk : vk + 32);
  else if (vk >= '0' && vk <= '9') c = shift ? ")!@#$%^&*("[vk - '0'] : static_cast<int>(vk);
  else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) c = '0' + static_cast<int>(vk - VK_NUMPAD0);
  else if (vk == VK_DECIMAL || vk == VK_OEM_PERIOD) c = (vk == VK_OEM_PERIOD && shift) ? '>' : '.';
  else if (vk == VK_OEM_MINUS) c = shift ? '_' : '-';
  else if (vk == VK_OEM_PLUS) c = shift ? '+' : '=';
  else if (vk == 0x6B) c = '+';
  else if (vk == 0x6D) c = '-';
  else if (vk == VK_SPACE) c = ' ';
  else if (vk == VK_RETURN) c = '\r';
  else if (vk == VK_BACK) c = 8;
  else if (vk == VK_TAB) c = '\t';
  else if (vk == VK_ESCAPE) c = 27;
  // Keys without a character return 0 and leave chars untouched.
  if (!c) return 0;
  chars[0] = static_cast<WORD>(c);
  return 1;
}

LPARAM GetMessageExtraInfo() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().extraInfo;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* request) {
  if (!request || request->cbSize != sizeof(TRACKMOUSEEVENT)) return FALSE;
  Log("TrackMouseEvent " + Hex(request->hwndTrack) + " flags " + std::to_string(request->dwFlags));
  std::lock_guard<std::mutex> guard(State().lock);
  // Requests add up, as the system's do: a leave request keeps a hover
  // request that has not fired yet.
  auto [it, made] = State().tracking.try_emplace(request->hwndTrack, *request);
  if (!made) {
    it->second.dwFlags |= request->dwFlags;
    // Only a hover request may change the hover time, so a later leave request does not disturb
    // the delay of a hover still waiting.
    if (request->dwFlags & TME_HOVER) it->second.dwHoverTime = request->dwHoverTime;
  }
  return TRUE;
}

BOOL RegisterTouchWindow(HWND window, ULONG flags) {
  EnsureObservers();
  Log("RegisterTouchWindow " + Hex(window));
  // Asked before the input lock is taken, because the window table must not be entered while that
  // lock is held.
  if (!IsWindow(window)) return FALSE;
  std::lock_guard<std::mutex> guard(State().lock);
  State().touchWindows[window] = true;
  return TRUE;
}

BOOL GetTouchInputInfo(HTOUCHINPUT input, UINT count, TOUCHINPUT* out, int size) {
  if (!out || size != sizeof(TOUCHINPUT)) return FALSE;
  std::lock_guard<std::mutex> guard(State().lock);
  auto it = State().touchInputs.find(input);
  if (it == State().touchInputs.end()) return FALSE;
  // Asking for more records than are stored succeeds and leaves the rest of the buffer unwritten.
  // The handle stays open until CloseTouchInputHandle.
  const UINT n = std::min<UINT>(count, static_cast<UINT>(it->second.size()));
  std::memcpy(out, it->second.data(), sizeof(TOUCHINPUT) * n);
  return TRUE;
}

BOOL CloseTouchInputHandle(HTOUCHINPUT input) {
  std::lock_guard<std::mutex> guard(State().lock);
  // Closing an unknown or already closed handle returns FALSE.
  return State().touchInputs.erase(input) ? TRUE : FALSE;
}

int GetSystemMetrics(int index) {
  std::lock_guard<std::mutex> guard(State().lock);
  switch (index) {
    case SM_CXSCREEN: return 1920;
    case SM_CYSCREEN: return 1080;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_DIGITIZER: return State().digitizer;
    default: return 0;
  }
}

BOOL SystemParametersInfoW(UINT action, UINT, LPVOID data, UINT) {
  if (standin::Faults::Take("SystemParametersInfoW").has_value()) return FALSE;
  if (action != SPI_GETWORKAREA || data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The work area is the full screen, with nothing set aside for a taskbar. GetSystemMetrics locks
  // the input state itself, so that lock must not be held here.
  auto* area = static_cast<RECT*>(data);
  *area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return TRUE;
}

UINT GetDoubleClickTime() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().doubleClickMs;
}

BOOL SetDoubleClickTime(UINT milliseconds) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().doubleClickMs = milliseconds ? milliseconds : 500;  // 0 restores the default, as on Windows
  return TRUE;
}

ULONGLONG VerSetConditionMask(ULONGLONG mask, DWORD typeMask, BYTE condition) {
  // Three bits per field, in the order of the field bits.
  for (int bit = 0; bit < 8; ++bit)
    if (typeMask & (1u << bit)) {
      // The old three bits are cleared first, so a later condition for the same field replaces the
      // earlier one. Type bit 0x2 with condition 3 has bit 1, so 3 is shifted by 3 and adds 24.
      mask &= ~(0x7ull << (bit * 3));
      mask |= static_cast<ULONGLONG>(condition & 0x7) << (bit * 3);
    }
  return mask;
}

BOOL VerifyVersionInfoW(OSVERSIONINFOEXW* info, DWORD typeMask, ULONGLONG conditionMask) {
  if (!info || !typeMask) return FALSE;
  DWORD major, minor;
  WORD servicePack;
  {
    std::lock_guard<std::mutex> guard(State().lock);
    major = State().major;
    minor = State().minor;
    servicePack = State().servicePack;
  }
  // Reads back what VerSetConditionMask packed: field bit 0x2 has index 1, so its condition sits 3
  // bits up. The search ends only for a non-zero bit, which the choice of first below guarantees.
  auto condition = [&](DWORD bit) {
    int index = 0;
    while (!((bit >> index) & 1)) ++index;
    return static_cast<BYTE>((conditionMask >> (index * 3)) & 0x7);
  };
  // A field whose condition was left at 0 matches no case and fails the check.
  auto holds = [](BYTE cond, int compare) {
    switch (cond) {
      case VER_EQUAL: return compare == 0;
      case VER_GREATER: return compare > 0;
      case VER_GREATER_EQUAL: return compare >= 0;
      case VER_LESS: return compare < 0;
      case VER_LESS_EQUAL: return compare <= 0;
      default: return false;
    }
  };
  // Version fields together form one version number, compared with the
  // condition of the most significant field that is asked for.
  const DWORD versionBits = typeMask & (VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR);
  if (versionBits) {
    auto cmp = [](long long a, long long b) { return a < b ? -1 : (a > b ? 1 : 0); };
    // A lower field is looked at only while the higher ones are equal. System 10.0 against a
    // wanted 6.1 gives 1 from the major numbers alone, so the smaller minor number does not spoil
    // a greater-or-equal check.
    int compare = 0;
    if (typeMask & VER_MAJORVERSION) compare = cmp(major, info->dwMajorVersion);
    if (compare == 0 && (typeMask & VER_MINORVERSION)) compare = cmp(minor, info->dwMinorVersion);
    if (compare == 0 && (typeMask & VER_SERVICEPACKMAJOR)) compare = cmp(servicePack, info->wServicePackMajor);
    const DWORD first = (typeMask & VER_MAJORVERSION)   ? VER_MAJORVERSION
                        : (typeMask & VER_MINORVERSION) ? VER_MINORVERSION
                                                        : VER_SERVICEPACKMAJOR;
    if (!holds(condition(first), compare)) return FALSE;
  }
  return TRUE;
}

UINT GetDpiForWindow(HWND window) {
  // The table's lock comes before the input lock, and stays held so the parent chain cannot change
  // during the climb.
  std::lock_guard<std::recursive_mutex> tableGuard(standin::win::WindowTableLock());
  if (!standin::win::FindWindowRecord(window)) return 0;
  std::lock_guard<std::mutex> guard(State().lock);
  // The nearest setting wins: a child with no entry under a parent set to 144 reports 144.
  for (HWND w = window; w;) {
    auto it = State().windowDpi.find(w);
    if (it != State().windowDpi.end()) return it->second;
    auto record = standin::win::FindWindowRecord(w);
    w = record ? record->parent : nullptr;
  }
  return State().systemDpi;
}

// Declared with the GDI calls; the DPI it reports lives here.
int GetDeviceCaps(HDC, int index) {
  // Reports the system DPI for both axes; values set for single windows do not show here.
  if (index != LOGPIXELSX && index != LOGPIXELSY) return 0;
  std::lock_guard<std::mutex> guard(State().lock);
  return static_cast<int>(State().systemDpi);
}

namespace standin::win {

void SetSystemDpi(UINT dpi) {
  std::lock_guard<std::mutex> guard(State().lock);
  // Only the stored number changes; windows are not sent a message about it.
  State().systemDpi = dpi;
}

void SetWindowDpi(HWND window, UINT dpi) {
  // Ensures the entry is dropped with its window, so a reused handle does not inherit an old DPI.
  EnsureObservers();
  std::lock_guard<std::mutex> guard(State().lock);
  State().windowDpi[window] = dpi;
}

void SetWindowsVersion(DWORD major, DWORD minor, WORD servicePackMajor) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().major = major;
  State().minor = minor;
  State().servicePack = servicePackMajor;
}

void SetDigitizer(int value) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().digitizer = value;
}

void SetKeyDown(int virtualKey, bool down) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().keys[virtualKey & 0xFF] = down ? 0x80 : 0;
}

void SetMessageExtraInfo(LPARAM info) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().extraInfo = info;
}

LRESULT InjectInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LPARAM extraInfo) {
  // The extra info is in place only while the message is handled, which is when
  // GetMessageExtraInfo would be called. Afterwards it is 0, not the value from before.
  SetMessageExtraInfo(extraInfo);
  const LRESULT result = SendMessageW(window, message, wParam, lParam);
  SetMessageExtraInfo(0);
  return result;
}

HTOUCHINPUT MakeTouchInput(const TOUCHINPUT* records, UINT count) {
  // Counts up under the lock and is not rewound by ResetUserState, so a handle kept from before a
  // reset does not match a newer one. The first handle is 0x7001.
  static uintptr_t next = 0x7000;
  std::lock_guard<std::mutex> guard(State().lock);
  HTOUCHINPUT handle = reinterpret_cast<HTOUCHINPUT>(++next);
  // The records are copied, so the caller's array may go away at once.
  State().touchInputs[handle].assign(records, records + count);
  return handle;
}

int OpenTouchInputCount() {
  std::lock_guard<std::mutex> guard(State().lock);
  return static_cast<int>(State().touchInputs.size());
}

bool IsTouchWindow(HWND window) {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().touchWindows.count(window) != 0;
}

int CurrentCursorId() {
  std::lock_guard<std::mutex> guard(State().lock);
  // Gives back the number that LoadCursorA turned into a handle, or 0 when no cursor is set.
  return static_cast<int>(reinterpret_cast<uintptr_t>(State().cursor));
}

int CursorDisplayCount() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().cursorCount;
}

TRACKMOUSEEVENT LastMouseTracking(HWND window) {
  std::lock_guard<std::mutex> guard(State().lock);
  auto it = State().tracking.find(window);
  // With no request pending, the answer names the window and has no flags set.
  return it == State().tracking.end() ? TRACKMOUSEEVENT{sizeof(TRACKMOUSEEVENT), 0, window, 0} : it->second;
}

bool TakeMouseLeaveTracking(HWND window) {
  std::lock_guard<std::mutex> guard(State().lock);
  auto it = State().tracking.find(window);
  if (it == State().tracking.end()) return false;
  const bool leave = (it->second.dwFlags & TME_LEAVE) != 0;
  // The whole entry goes, including a hover still waiting. A hover-only entry is thus dropped too,
  // with false as the answer.
  State().tracking.erase(it);
  return leave;
}

DWORD TakeMouseHoverTracking(HWND window) {
  std::lock_guard<std::mutex> guard(State().lock);
  auto it = State().tracking.find(window);
  if (it == State().tracking.end() || !(it->second.dwFlags & TME_HOVER)) return 0;
  // Only the hover part is used up: a request for leave and hover keeps its leave flag, and the
  // entry is erased once no flag remains.
  it->second.dwFlags &= ~TME_HOVER;
  const DWORD ms = it->second.dwHoverTime;
  if (it->second.dwFlags == 0) State().tracking.erase(it);
  // A delay of 0 or HOVER_DEFAULT stands for the default, leaving the plain 0 above to mean that
  // no hover was asked for.
  return ms == HOVER_DEFAULT || ms == 0 ? kDefaultHoverMs : ms;
}

bool WantsMouseHover(HWND window) {
  std::lock_guard<std::mutex> guard(State().lock);
  auto it = State().tracking.find(window);
  return it != State().tracking.end() && (it->second.dwFlags & TME_HOVER);
}

// Only looks and leaves the request pending, unlike TakeMouseHoverTracking.
DWORD MouseHoverMs(HWND window) {
  std::lock_guard<std::mutex> guard(State().lock);
  auto it = State().tracking.find(window);
  if (it == State().tracking.end()) return kDefaultHoverMs;
  const DWORD ms = it->second.dwHoverTime;
  return ms == HOVER_DEFAULT || ms == 0 ? kDefaultHoverMs : ms;
}

// Unlike SetCursorPos, this writes no log entry, cannot be scripted to fail and does not tell the
// screen.
void SetPointerPosition(POINT screen) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().cursorPos = screen;
}

// Puts every field back to its starting value from UserState without sending messages, so a field
// added there needs a line here too.
void ResetUserState() {
  std::lock_guard<std::mutex> guard(State().lock);
  State().capture = nullptr;
  State().focus = nullptr;
  State().cursor = nullptr;
  State().cursorCount = 0;
  State().cursorPos = {0, 0};
  std::memset(State().keys, 0, sizeof State().keys);
  State().extraInfo = 0;
  State().digitizer = 0;
  State().major = 10;
  State().minor = 0;
  State().servicePack = 0;
  State().systemDpi = 96;
  State().doubleClickMs = 500;
  State().windowDpi.clear();
  State().tracking.clear();
  State().touchWindows.clear();
  State().touchInputs.clear();
}

}  // namespace standin::win
