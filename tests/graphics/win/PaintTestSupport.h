// A headless editor window for the paint scheduler and pacing tests: a real
// stand-in window of the editor's pixel size, a host whose frame check
// returns the rectangles a test sets, and capture of scheduler records.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "graphics/Telemetry.h"
#include "graphics/win/PaintHost.h"
#include "graphics/win/PaintScheduler.h"
#include "graphics/win/VBlankPacing.h"
#include "platform/common/StandIn.h"
#include "platform/win/Windows.h"

namespace painttest {

// Records arrive from the worker and vertical-blank threads too: guarded.
inline std::mutex& RecordLock() {
  static std::mutex lock;
  return lock;
}
inline std::vector<std::string>& RecordStore() {
  static std::vector<std::string> records;
  return records;
}
inline void Capture(const char* record) {
  std::lock_guard<std::mutex> guard(RecordLock());
  RecordStore().emplace_back(record);
}
inline std::vector<std::string> Records() {
  std::lock_guard<std::mutex> guard(RecordLock());
  return RecordStore();
}
inline void ClearRecords() {
  std::lock_guard<std::mutex> guard(RecordLock());
  RecordStore().clear();
}
inline size_t CountRecords(const std::string& fragment) {
  size_t n = 0;
  for (const auto& r : Records()) n += r.find(fragment) != std::string::npos;
  return n;
}
// Polls (real time, at most two seconds) until the condition holds.
template <typename Condition>
bool Eventually(Condition condition) {
  for (int i = 0; i < 2000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

inline LRESULT TestWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

class FakeHost : public ikit::igfx::PaintHost {
 public:
  FakeHost(int pixelWidth, int pixelHeight) : width(float(pixelWidth)), height(float(pixelHeight)) {
    static bool registered = false;
    if (!registered) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = &TestWindowProc;
      wc.lpszClassName = u"PaintTestWindow";
      RegisterClassW(&wc);
      registered = true;
    }
    window = CreateWindowExW(0, u"PaintTestWindow", u"", WS_POPUP, 0, 0, pixelWidth, pixelHeight, nullptr, nullptr,
                             nullptr, nullptr);
  }
  ~FakeHost() override {
    if (window) DestroyWindow(window);
  }
  HWND PaintWindow() const override { return window; }
  bool ServeTextEntryState() override { return textEntryBusy; }
  bool IsWindowMoving() const override { return moving; }
  void SyncScreenScale() override { ++scaleSyncs; }
  bool CheckDirty(ikit::igfx::IRECTList& rects) override {
    for (const auto& r : dirty) rects.Add(r);
    bool any = dirtyWithoutRects || !dirty.empty();
    dirty.clear();
    dirtyWithoutRects = false;
    return any;
  }
  void SetAllControlsClean() override { ++cleaned; }
  float EditorWidth() const override { return width; }
  float EditorHeight() const override { return height; }
  float DrawScale() const override { return drawScale; }
  float ScreenScale() const override { return screenScale; }
  bool IsResizing() const override { return false; }
  bool ProtectTextEntry(float) override { return false; }
  bool HasVulkanSwapchain() const override { return hasSwapchain; }
  bool RecreateVulkanContext() override {
    ++recreated;
    return recreateResult;
  }

  HWND window = nullptr;
  float width, height;
  float drawScale = 1.0f, screenScale = 1.0f;
  std::vector<ikit::igfx::IRECT> dirty;
  bool dirtyWithoutRects = false;
  bool textEntryBusy = false, moving = false;
  bool hasSwapchain = true, recreateResult = true;
  int scaleSyncs = 0, cleaned = 0, recreated = 0;
};

// Resets the stand-ins, drives the manual clock from 100 s and captures the
// scheduler records for the lifetime of the object.
struct SchedulerCapture {
  SchedulerCapture() {
    standin::ResetAll();
    standin::Clock::UseManual(true, 100000ull * 1000000ull);
    ClearRecords();
    saved = ikit::igfx::SchedulerTelemetrySink;
    ikit::igfx::SchedulerTelemetrySink = &Capture;
  }
  ~SchedulerCapture() {
    ikit::igfx::SchedulerTelemetrySink = saved;
    standin::ResetAll();
  }
  ikit::igfx::TelemetrySinkFn saved;
};

inline std::vector<std::string> Invalidations() {
  std::vector<std::string> out;
  for (const auto& line : standin::CallLog::Matching("InvalidateRect ")) out.push_back(line.substr(line.rfind(' ') + 1));
  return out;
}

}  // namespace painttest
