// Update regions, paint bracketing and presented window pixels.
// Thread: any; one lock guards the tables and is never held while a window
// procedure runs.
#include "platform/win/WinPaint.h"
#include "platform/win/WinPresent.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/common/ModuleObjects.h"
#include "platform/common/StandIn.h"
#include "platform/win/WinScreen.h"
#include "platform/win/WinWindowRecord.h"
#include "platform/win/Windows.h"

namespace {

// Tracks what each window still has to paint and the picture it last showed, with colour settings
// kept per DC in the same table. InvalidateRect grows a window's region and queues the window; the
// message pump finds it through NextWindowToPaint, and painting reads the region in BeginPaint and
// clears it in EndPaint. The region handle and the window's place in the queue change together
// under the lock. Presented pixels take a separate path: they are compared with or copied over the
// kept picture, then the damaged box goes to ScreenPresent once the lock is released. Region calls
// take their own lock inside this one, so region code must not call back here.
struct PaintState {
  HRGN update = nullptr;  // null while nothing is invalid
  standin::win::WindowPixels pixels;
};

// The mutex is not recursive: a function that holds it must not call another one here that locks
// it. Entries in both maps appear when first written to, while the plain readers use find and add
// nothing.
struct PaintTable {
  std::mutex lock;
  std::unordered_map<HWND, PaintState> windows;
  std::deque<HWND> order;  // invalidation order for NextWindowToPaint
  std::unordered_map<HDC, standin::win::DcColors> dcColors;
};
PaintTable& Table() {
  static PaintTable table;
  return table;
}

std::string Hex(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

void Log(const std::string& entry) { standin::CallLog::Record("win", entry); }

RECT ClientArea(HWND window) {
  RECT client{0, 0, 0, 0};
  GetClientRect(window, &client);
  return client;
}

// Rectangles that do not meet give a reversed result, which EmptyRect then catches: {120,0,150,10}
// clipped to {0,0,100,50} becomes {120,0,100,10}, with right below left.
RECT Clip(const RECT& r, const RECT& to) {
  return {std::max(r.left, to.left), std::max(r.top, to.top), std::min(r.right, to.right),
          std::min(r.bottom, to.bottom)};
}

bool EmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// A destroyed window's region and pixels go with it.
void EnsureObserver() {
  // InvalidateRect and PresentWindowPixels, which add window entries, both come through here, so
  // an entry does not outlive its window and pass to a later one with the same handle value.
  static constinit standin::ModuleOnce once;
  once.Run([] {
    standin::win::AddDestroyObserver(
        [](standin::win::WindowRecord& record) { standin::win::ForgetWindowPaintState(record.handle); });
  });
}

}  // namespace

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  if (!window || !IsWindow(window)) return FALSE;
  EnsureObserver();
  const RECT client = ClientArea(window);
  const RECT area = rect ? Clip(*rect, client) : client;
  Log("InvalidateRect " + Hex(window) + " " + std::to_string(area.left) + "," + std::to_string(area.top) + "," +
      std::to_string(area.right) + "," + std::to_string(area.bottom) + (erase ? " erase" : ""));
  // An area wholly outside the client area counts as success but creates no region and wakes
  // nobody.
  if (EmptyRect(area)) return TRUE;
  // Set only when the window goes from clean to invalid. Later calls just widen the region, since
  // the window is already queued, and the wake itself waits until the lock is released.
  bool becameInvalid = false;
  {
    std::lock_guard<std::mutex> guard(Table().lock);
    PaintState& state = Table().windows[window];
    if (!state.update) {
      state.update = CreateRectRgn(area.left, area.top, area.right, area.bottom);
      Table().order.push_back(window);
      becameInvalid = true;
    } else {
      // The union keeps separate rectangles apart, so GetUpdateRgn can report the exact shape
      // while GetUpdateRect gives only the box around it.
      standin::win::AddRectToRegion(state.update, area);
    }
  }
  // The window's queue produces WM_PAINT now: a waiting GetMessageW wakes.
  if (becameInvalid) standin::win::WakeWindowQueue(window);
  return TRUE;
}

// Takes `rect`, or everything when it is null, out of the update region. A window with nothing
// invalid is a success, not an error.
BOOL ValidateRect(HWND window, const RECT* rect) {
  if (!window) return FALSE;
  std::lock_guard<std::mutex> guard(Table().lock);
  auto it = Table().windows.find(window);
  if (it == Table().windows.end() || !it->second.update) return TRUE;
  PaintState& state = it->second;
  if (!rect) {
    standin::win::DeleteRegion(state.update);
    state.update = nullptr;
  } else {
    // Keep what lies outside `rect`: region = region AND NOT rect, built by
    // intersecting with the four bands around it.
    const RECT r = *rect;
    // Starts empty and collects the surviving pieces. With region {0,0,100,100} and rect
    // {20,20,60,60} the bands leave {0,0,100,20}, {0,60,100,100}, {0,20,20,60} and {60,20,100,60}.
    // An empty or reversed rect removes nothing, because opposite bands then meet or overlap and
    // cover everything.
    HRGN kept = CreateRectRgn(0, 0, 0, 0);
    const RECT bands[4] = {{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, r.top},
                           {INT32_MIN / 2, r.bottom, INT32_MAX / 2, INT32_MAX / 2},
                           {INT32_MIN / 2, r.top, r.left, r.bottom},
                           {r.right, r.top, INT32_MAX / 2, r.bottom}};
    for (const RECT& band : bands) {
      HRGN b = CreateRectRgnIndirect(&band);
      HRGN part = CreateRectRgn(0, 0, 0, 0);
      // The bands reach far beyond any client area, so each is cut down to the old region before
      // it is added. Both temporaries must be deleted on every pass, as the region table holds
      // them until then.
      CombineRgn(part, state.update, b, RGN_AND);
      CombineRgn(kept, kept, part, RGN_OR);
      standin::win::DeleteRegion(b);
      standin::win::DeleteRegion(part);
    }
    standin::win::DeleteRegion(state.update);
    RECT box;
    // An empty remainder is stored as null, not as an empty region, because the other functions
    // take a non-null handle to mean that painting is due.
    if (GetRgnBox(kept, &box) == NULLREGION) {
      standin::win::DeleteRegion(kept);
      state.update = nullptr;
    } else {
      state.update = kept;
    }
  }
  // Leaves the queue with the last invalid area. A stale entry would give the window its old place
  // back at the next invalidation, ahead of windows that have waited longer, and list it twice.
  if (!state.update) {
    auto& order = Table().order;
    order.erase(std::remove(order.begin(), order.end(), window), order.end());
  }
  return TRUE;
}

// Reading does not validate: the update region stays as it was. `region` must be an existing
// region, since it is overwritten and not created; with nothing invalid it is emptied and
// NULLREGION is returned.
int GetUpdateRgn(HWND window, HRGN region, BOOL erase) {
  if (standin::Faults::Take("GetUpdateRgn")) return ERROR;
  std::lock_guard<std::mutex> guard(Table().lock);
  auto it = Table().windows.find(window);
  if (it == Table().windows.end() || !it->second.update) {
    if (!SetRectRgn(region, 0, 0, 0, 0)) return ERROR;
    return NULLREGION;
  }
  return CombineRgn(region, it->second.update, nullptr, RGN_COPY);
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase) {
  std::lock_guard<std::mutex> guard(Table().lock);
  auto it = Table().windows.find(window);
  RECT box{0, 0, 0, 0};
  // The comparison rejects both ERROR (0) and NULLREGION (1), so only a region with some area
  // counts. Otherwise the caller's rectangle is set to zeros.
  const bool any = it != Table().windows.end() && it->second.update && GetRgnBox(it->second.update, &box) > NULLREGION;
  if (rect) *rect = box;
  return any ? TRUE : FALSE;
}

// Leaves the update region in place, so GetUpdateRgn still answers the invalid shape while
// painting goes on; EndPaint clears it. The memset comes first because it would wipe rcPaint, and
// it leaves fErase at 0.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (!paint) return nullptr;
  std::memset(paint, 0, sizeof *paint);
  GetUpdateRect(window, &paint->rcPaint, FALSE);
  paint->hdc = GetDC(window);
  Log("BeginPaint " + Hex(window));
  return paint->hdc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  // Validates the whole window whatever was drawn, which ends the WM_PAINT cycle:
  // NextWindowToPaint would otherwise keep returning this window.
  ValidateRect(window, nullptr);
  if (paint->hdc) ReleaseDC(window, paint->hdc);
  Log("EndPaint " + Hex(window));
  return TRUE;
}

// NeedsPaint has released the lock by the time the message is sent, so the window procedure can
// call BeginPaint and EndPaint, which take it again.
BOOL UpdateWindow(HWND window) {
  if (!standin::win::NeedsPaint(window)) return TRUE;
  SendMessageW(window, WM_PAINT, 0, 0);
  return TRUE;
}

namespace {

// Sets one of a DC's colour settings; answers the one it had.
template <typename T>
T ExchangeDcSetting(HDC dc, T standin::win::DcColors::*setting, T value) {
  std::lock_guard<std::mutex> guard(Table().lock);
  // A DC seen for the first time gets a default DcColors entry, so the first SetBkMode answers
  // OPAQUE and the first SetTextColor answers 0.
  return std::exchange(Table().dcColors[dc].*setting, value);
}

}  // namespace

COLORREF SetBkColor(HDC dc, COLORREF color) { return ExchangeDcSetting(dc, &standin::win::DcColors::background, color); }

COLORREF SetTextColor(HDC dc, COLORREF color) { return ExchangeDcSetting(dc, &standin::win::DcColors::text, color); }

int SetBkMode(HDC dc, int mode) { return ExchangeDcSetting(dc, &standin::win::DcColors::backgroundMode, mode); }

COLORREF SetDCBrushColor(HDC dc, COLORREF color) {
  return ExchangeDcSetting(dc, &standin::win::DcColors::brush, color);
}

namespace standin::win {

void PresentWindowPixels(HWND window, int width, int height, const uint32_t* pixels, size_t rowBytes) {
  if (!window || width <= 0 || height <= 0 || !pixels || !IsWindow(window)) return;
  EnsureObserver();
  // The rows that differ from the last picture, each from its first to its
  // last changed column, make the damage (everything after a size change).
  RECT damage{width, height, 0, 0};
  {
    std::lock_guard<std::mutex> guard(Table().lock);
    WindowPixels& shown = Table().windows[window].pixels;
    // Must be worked out before the size fields and the vector are overwritten below. A window
    // that has shown nothing is 0 by 0, so its first picture counts as a size change.
    const bool sameSize = shown.width == width && shown.height == height &&
                          shown.pixels.size() == static_cast<size_t>(width) * height;
    shown.width = width;
    shown.height = height;
    shown.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      // Source rows are rowBytes apart and may carry padding, while the kept copy is packed. At
      // width 100 and rowBytes 512, row 2 starts at byte 1024 of the source but at word 200 of the
      // copy.
      const auto* in = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + rowBytes * y);
      uint32_t* kept = &shown.pixels[static_cast<size_t>(y) * width];
      if (sameSize && std::memcmp(kept, in, sizeof(uint32_t) * width) == 0) continue;
      // `last` is one past the final changed column: if columns 3 to 7 differ, first is 3 and last
      // is 8. The two scans need no bounds check because memcmp has already found a difference in
      // this row.
      int first = 0, last = width;
      if (sameSize) {
        while (kept[first] == in[first]) ++first;
        while (kept[last - 1] == in[last - 1]) --last;
      }
      std::memcpy(kept + first, in + first, sizeof(uint32_t) * size_t(last - first));
      damage = RECT{std::min<LONG>(damage.left, first), std::min<LONG>(damage.top, y), std::max<LONG>(damage.right, last),
                    std::max<LONG>(damage.bottom, y + 1)};
    }
    // Counts every accepted present, including one whose picture is unchanged and sends nothing to
    // the display.
    ++shown.presentCount;
  }
  // On a display the window's X11 mirror shows the same picture; an
  // unchanged picture sends nothing.
  if (damage.right > damage.left) ScreenPresent(window, width, height, pixels, rowBytes, damage);
}

void PresentWindowPixels(HWND window, int width, int height, const uint32_t* pixels, size_t rowBytes,
                         const RECT* changed, int count) {
  if (!window || width <= 0 || height <= 0 || !pixels || !IsWindow(window)) return;
  bool sameSize = false;
  {
    // This scope ends before the other overload is called, since that one takes the same lock.
    std::lock_guard<std::mutex> guard(Table().lock);
    const WindowPixels& shown = Table().windows[window].pixels;
    sameSize = shown.width == width && shown.height == height &&
               shown.pixels.size() == static_cast<size_t>(width) * height;
  }
  // Nothing to build on: the whole picture is compared.
  if (!sameSize || !changed) return PresentWindowPixels(window, width, height, pixels, rowBytes);
  EnsureObserver();
  RECT damage{width, height, 0, 0};
  {
    std::lock_guard<std::mutex> guard(Table().lock);
    WindowPixels& shown = Table().windows[window].pixels;
    for (int i = 0; i < count; ++i) {
      // The right edge is clamped from `l` upward, so reversed or outside rectangles come out
      // empty and are skipped. At width 100, 90 to 120 becomes 90 to 100, and 120 to 150 becomes
      // 100 to 100.
      const LONG l = std::clamp<LONG>(changed[i].left, 0, width), r = std::clamp<LONG>(changed[i].right, l, width);
      const LONG t = std::clamp<LONG>(changed[i].top, 0, height), b = std::clamp<LONG>(changed[i].bottom, t, height);
      if (r <= l || b <= t) continue;
      for (LONG y = t; y < b; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + rowBytes * y);
        // Copied without comparing, so a listed rectangle counts as damage even if its pixels are
        // the same.
        std::memcpy(&shown.pixels[static_cast<size_t>(y) * width + l], in + l, sizeof(uint32_t) * size_t(r - l));
      }
      damage = RECT{std::min(damage.left, l), std::min(damage.top, t), std::max(damage.right, r),
                    std::max(damage.bottom, b)};
    }
    ++shown.presentCount;
  }
  // The damage began reversed, so this is false when no rectangle had any area. ScreenPresent
  // takes the screen table's lock, which comes before the paint lock in the lock order, hence the
  // call outside it.
  if (damage.right > damage.left) ScreenPresent(window, width, height, pixels, rowBytes, damage);
}

// Returns a copy made under the lock, so later presents do not change it; an unknown window gives
// a 0 by 0 picture.
WindowPixels ReadWindowPixels(HWND window) {
  std::lock_guard<std::mutex> guard(Table().lock);
  auto it = Table().windows.find(window);
  return it == Table().windows.end() ? WindowPixels{} : it->second.pixels;
}

HWND NextWindowToPaint() {
  std::lock_guard<std::mutex> guard(Table().lock);
  for (HWND window : Table().order) {
    auto it = Table().windows.find(window);
    if (it != Table().windows.end() && it->second.update) return window;
  }
  return nullptr;
}

bool NeedsPaint(HWND window) {
  std::lock_guard<std::mutex> guard(Table().lock);
  auto it = Table().windows.find(window);
  return it != Table().windows.end() && it->second.update;
}

void ForgetWindowPaintState(HWND window) {
  std::lock_guard<std::mutex> guard(Table().lock);
  auto it = Table().windows.find(window);
  if (it == Table().windows.end()) return;
  // PaintState holds a bare handle with no destructor, so the region must be deleted before the
  // entry is erased.
  if (it->second.update) standin::win::DeleteRegion(it->second.update);
  Table().windows.erase(it);
  auto& order = Table().order;
  order.erase(std::remove(order.begin(), order.end(), window), order.end());
}

DcColors ReadDcColors(HDC dc) {
  std::lock_guard<std::mutex> guard(Table().lock);
  auto it = Table().dcColors.find(dc);
  return it == Table().dcColors.end() ? DcColors{} : it->second;
}

}  // namespace standin::win
