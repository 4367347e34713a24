// Foreign parent windows and the C table of the headless display.
// Thread: any; the foreign-window table has its own lock.
#include "platform/win/WinDisplay.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/common/ModuleObjects.h"
#include "platform/win/WinMessageThread.h"
#include "platform/win/WinPaint.h"
#include "platform/win/WinScreen.h"
#include "platform/win/WinUser.h"
#include "platform/win/WinWindowRecord.h"

namespace {

// Lets a window id from another program serve as a parent by standing a local host window in for
// it, and offers a C table to find, drive and read the windows inside. AdoptForeignWindow creates
// the host on first use and reuses it while it lives; a destroy observer removes it from the maps.
// Sending, painting and pumping run under the user-interface lock, whereas the id maps have their
// own lock, held only for lookups and updates.
constexpr const WCHAR* kForeignClass = u"ThumpkinForeignWindow";

// byId and byWindow mirror each other and must change together under the lock. hostDpi is
// separate: it may be filled before a host window exists and stays after the window is destroyed.
struct ForeignTable {
  std::mutex lock;
  std::unordered_map<uint64_t, HWND> byId;
  std::unordered_map<HWND, uint64_t> byWindow;
  // DPI the host gave for a window id (its content scale); it wins over the
  // display's Xft.dpi.
  std::unordered_map<uint64_t, UINT> hostDpi;
};
ForeignTable& Table() {
  static ForeignTable table;
  return table;
}

LRESULT ForeignProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Keys the editor inside did not use go on to the host's own window.
  if (message == WM_KEYDOWN || message == WM_KEYUP) standin::win::ScreenForwardKey(window, message == WM_KEYDOWN, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

void EnsureClassAndObserver() {
  static constinit standin::ModuleOnce once;
  once.Run([] {
    standin::win::AddDestroyObserver([](standin::win::WindowRecord& record) {
      std::lock_guard<std::mutex> guard(Table().lock);
      auto it = Table().byWindow.find(record.handle);
      // Windows without an entry are not adopted hosts and are ignored.
      if (it == Table().byWindow.end()) return;
      // byId goes first because its key is read through the iterator that the next line
      // invalidates.
      Table().byId.erase(it->second);
      Table().byWindow.erase(it);
    });
  });
  WNDCLASSW info{};
  // Looked up on each call, outside the once block, so the class is registered again if it is no
  // longer there.
  if (!GetClassInfoW(nullptr, kForeignClass, &info)) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ForeignProc;
    wc.lpszClassName = kForeignClass;
    RegisterClassW(&wc);
  }
}

// Returns the first live child of the host, or null if the id is unknown or has none. The table's
// lock is released before the window table's is taken, so the two are never nested here.
void* FindEmbeddedWindow(uint64_t foreignParent) {
  HWND host;
  {
    std::lock_guard<std::mutex> guard(Table().lock);
    auto it = Table().byId.find(foreignParent);
    if (it == Table().byId.end()) return nullptr;
    host = it->second;
  }
  std::lock_guard<std::recursive_mutex> guard(standin::win::WindowTableLock());
  auto record = standin::win::FindWindowRecord(host);
  if (!record) return nullptr;
  for (HWND child : record->children)
    if (IsWindow(child)) return child;
  return nullptr;
}

intptr_t SendInput(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  standin::win::UserInterfaceLockGuard lock;
  return SendMessageW(static_cast<HWND>(window), message, wParam, lParam);
}

// Paints every window whose update region is not empty (under the
// user-interface lock, as the message thread dispatches).
void PaintInvalidWindows() {
  standin::win::UserInterfaceLockGuard lock;
  // At most 64 paints per call, so windows that keep invalidating each other cannot hold the loop
  // forever.
  for (int guard = 0; guard < 64; ++guard) {
    HWND dirty = standin::win::NextWindowToPaint();
    if (!dirty) break;
    UpdateWindow(dirty);
    if (standin::win::NeedsPaint(dirty)) break;  // a procedure that never validates
  }
}

// The loop tests the time at its end, so even 0 milliseconds gives one round of messages and
// painting.
void Pump(uint32_t milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  do {
    // A running message thread does the pumping itself; messages are pumped here only without one.
    if (!standin::win::MessageThreadRunning()) {
      standin::win::UserInterfaceLockGuard lock;
      standin::win::PumpMessages();
    }
    PaintInvalidWindows();
    // No lock is held during the sleep, which gives the message thread its turn.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < end);
}

// Returns the pixel count even when nothing is copied, so a caller can ask with a null buffer
// first. With 5000 pixels and a capacity of 4000 it answers 5000 and leaves the buffer alone.
size_t ReadPixels(void* window, int32_t* width, int32_t* height, uint32_t* pixels, size_t capacity) {
  const standin::win::WindowPixels shown = standin::win::ReadWindowPixels(static_cast<HWND>(window));
  if (width) *width = shown.width;
  if (height) *height = shown.height;
  const size_t count = shown.pixels.size();
  if (count && pixels && capacity >= count) std::memcpy(pixels, shown.pixels.data(), count * sizeof(uint32_t));
  return count;
}

// On failure it answers 0 and leaves the outputs unchanged.
int32_t WindowRect(void* window, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
  RECT r{};
  if (!GetWindowRect(static_cast<HWND>(window), &r)) return 0;
  if (left) *left = r.left;
  if (top) *top = r.top;
  if (right) *right = r.right;
  if (bottom) *bottom = r.bottom;
  return 1;
}

void SetHostDpi(uint64_t foreignParent, uint32_t dpi) {
  standin::win::UserInterfaceLockGuard lock;
  standin::win::SetHostWindowDpi(reinterpret_cast<void*>(static_cast<uintptr_t>(foreignParent)), dpi);
}

// The entries are positional and must follow the member order of ThumpkinStandInDisplay.
const ThumpkinStandInDisplay kDisplay{1, &FindEmbeddedWindow, &SendInput, &Pump, &ReadPixels, &WindowRect, &SetHostDpi};

}  // namespace

extern "C" const ThumpkinStandInDisplay* ThumpkinGetStandInDisplay() { return &kDisplay; }

namespace standin::win {

HWND AdoptForeignWindow(void* parent) {
  HWND window = static_cast<HWND>(parent);
  // Null and windows of this layer pass through unchanged; only other values are treated as
  // foreign ids.
  if (!window || IsWindow(window)) return window;
  const uint64_t id = reinterpret_cast<uintptr_t>(parent);
  EnsureClassAndObserver();
  HWND adopted = nullptr;
  UINT hostDpi = 0;
  {
    std::lock_guard<std::mutex> guard(Table().lock);
    auto it = Table().byId.find(id);
    // An entry whose window is no longer alive counts as missing, and a new host replaces it
    // below.
    if (it != Table().byId.end() && IsWindow(it->second)) adopted = it->second;
    auto dpi = Table().hostDpi.find(id);
    if (dpi != Table().hostDpi.end()) hostDpi = dpi->second;
  }
  if (!adopted) {
    adopted = CreateWindowExW(0, kForeignClass, u"host", WS_VISIBLE, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!adopted) return nullptr;
    std::lock_guard<std::mutex> guard(Table().lock);
    Table().byId[id] = adopted;
    Table().byWindow[adopted] = id;
  }
  // A real X11 window of a reachable display: the windows made inside it
  // show on screen, at the display's density unless the host set a scale.
  const ScreenAdoption screen = AdoptScreenParent(adopted, id);
  // A host scale wins; otherwise the display's dpi applies, or 96 when it reports 0.
  if (screen.onScreen && hostDpi == 0) SetWindowDpi(adopted, screen.dpi ? screen.dpi : 96);
  return adopted;
}

HWND SetHostWindowDpi(void* parent, UINT dpi) {
  const uint64_t id = reinterpret_cast<uintptr_t>(parent);
  if (!IsWindow(static_cast<HWND>(parent))) {
    std::lock_guard<std::mutex> guard(Table().lock);
    // Stored before adopting, so AdoptForeignWindow finds a host scale and does not apply the
    // display's density.
    Table().hostDpi[id] = dpi;
  }
  HWND host = AdoptForeignWindow(parent);
  if (host) SetWindowDpi(host, dpi);
  return host;
}

// 0 means the window is not an adopted host.
uint64_t ForeignIdOf(HWND window) {
  std::lock_guard<std::mutex> guard(Table().lock);
  auto it = Table().byWindow.find(window);
  return it == Table().byWindow.end() ? 0 : it->second;
}

}  // namespace standin::win
