// Vertical-blank pacing of one editor window: a thread waits for each
// vertical blank of the window's display, counts it and, while no paint is
// outstanding and no tick is on its way, has the process-wide dispatcher post
// the paint request (WM_USER + 1) to the window. When posting keeps failing
// the pacing pauses: window timer 3 (15 ms) then runs a health check that
// reports, probes, alerts and once per pause rebuilds the Vulkan context.
// Thread: ui for everything but OnVBlank (the vertical-blank thread) and
// PauseVBlank, ring and counters (the dispatcher's worker). Shared fields are
// atomic. Owns: the vertical-blank thread (joined by StopVBlankThread) and a
// reference to the window's subscription.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "graphics/win/PaintHost.h"
#include "platform/win/Windows.h"

namespace ikit::igfx {

class PaintScheduler;
struct VBlankSubscription;

constexpr UINT kPaintRequestMessage = WM_USER + 1;  // wParam = vertical-blank count
constexpr UINT_PTR kDisplayTimerId = 2;             // ticks without pacing
constexpr UINT_PTR kFallbackTimerId = 3;            // health checks while paused
constexpr UINT kFallbackTimerMs = 15;

class VBlankPacing {
 public:
  VBlankPacing(PaintHost& host, PaintScheduler& scheduler);
  ~VBlankPacing();  // stops and joins the thread when still running
  VBlankPacing(const VBlankPacing&) = delete;
  VBlankPacing& operator=(const VBlankPacing&) = delete;

  // Pacing is used (decided by the window at construction: Windows 8 or later).
  void SetEnabled(bool enabled) { mEnabled = enabled; }
  bool Enabled() const { return mEnabled; }

  // BeginPacing (below), then the vertical-blank thread.
  void StartVBlankThread(HWND window);
  // Drains a pending paint, unsubscribes (waiting until the dispatcher no
  // longer works for this window), stops timer 3 and joins the thread.
  // Nothing happens when pacing was not begun.
  void StopVBlankThread();
  // The state reset and the dispatcher subscription of a start, without the
  // thread: tests drive OnVBlank themselves after it.
  void BeginPacing(HWND window);
  bool ThreadRunning() const { return mThread.joinable(); }

  void OnVBlank();
  void AcknowledgeVBlank(uint32_t count, uint64_t nowMicros);
  void PauseVBlank(uint32_t count, uint32_t error);
  void ResumeVBlank(uint32_t count, uint64_t nowMs);
  void CheckVBlankHealth();
  void RequestSoftReset(uint32_t pausedMs);

  HWND VBlankWindow() const { return mVBlankWindow.load(); }
  std::shared_ptr<VBlankSubscription> Subscription();

  // Shared state (see the file note for writers and readers).
  std::atomic<bool> stop{false};
  std::atomic<uint32_t> vblankCount{0};
  std::atomic<bool> dispatchInFlight{false};
  std::atomic<uint32_t> latestSequence{0};
  uint32_t lastHandledCount = 0;  // ui only
  uint32_t skipUntilCount = 0;    // ui only
  std::atomic<uint32_t> droppedTotal{0};
  std::atomic<bool> paused{false};
  std::atomic<bool> fallbackTimerRunning{false};
  std::atomic<uint32_t> pauseDrops{0};
  std::atomic<uint32_t> healthChecks{0};
  std::atomic<uint64_t> pauseStartTime{0};  // GetTickCount64 ms; 0 = not paused
  std::atomic<bool> softResetDone{false};
  struct RingSlot {
    std::atomic<uint32_t> count{0};
    std::atomic<uint64_t> enqueueMicros{0};
  };
  static constexpr uint32_t kRingSize = 32;
  RingSlot dispatchRing[kRingSize];

 private:
  void VBlankThreadLoop();
  void StopFallbackTimer();

  PaintHost& mHost;
  PaintScheduler& mScheduler;
  bool mEnabled = false;
  std::atomic<HWND> mVBlankWindow{nullptr};
  std::thread mThread;
  std::mutex mSubscriptionMutex;
  std::shared_ptr<VBlankSubscription> mSubscription;
};

// Steady-clock time of the stand-in platform (real unless a test drives it).
uint64_t SteadyNowNs();

}  // namespace ikit::igfx
