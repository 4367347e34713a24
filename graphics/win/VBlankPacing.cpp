// Vertical-blank thread, acknowledgement, pause and resume, health check and
// soft reset of one editor window. Thread: ui and the pacing threads (see the header).
#include "graphics/win/VBlankPacing.h"

#include <cstdio>
#include <string>

#include "graphics/Telemetry.h"
#include "graphics/win/PaintScheduler.h"
#include "graphics/win/VBlankDispatcher.h"
#include "platform/common/StandIn.h"

namespace ikit::igfx {
namespace {

// Each vertical blank of one window is counted here and, when nothing holds it back, handed to the
// dispatcher as one tick. BeginPacing resets the state and subscribes, VBlankThreadLoop calls
// OnVBlank per blank, and the dispatcher's worker posts the tick or calls PauseVBlank after
// repeated failures. During a pause blanks are still counted but not queued; CheckVBlankHealth
// sends probes instead until ResumeVBlank ends the pause. The dispatchInFlight flag ties these
// together by allowing one outstanding tick at a time. StopVBlankThread undoes a start and must
// finish before the window object goes away.
constexpr const char* kPacingCategory = "/IGFX/SCHED/VBlankDispatch";
// Either limit raises the alert. With checks every 15 ms the sixth falls near 90 ms, so the 180 ms
// limit matters when checks arrive late.
constexpr uint32_t kAlertAttempts = 6;
constexpr uint64_t kAlertPausedMs = 180;
constexpr uint64_t kSoftResetPausedMs = 250;

// Three decimals whatever the size: 4.25 gives "4.250" and 0 gives "0.000".
std::string FixedMs(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%0.3f", v);
  return buf;
}

TelemetryField Event(const char* name) { return TelemetryField::Text("event", name); }

using OpenAdapterFn = NTSTATUS (*)(D3DKMT_OPENADAPTERFROMHDC*);
using WaitFn = NTSTATUS (*)(const D3DKMT_WAITFORVERTICALBLANKEVENT*);
using CloseAdapterFn = NTSTATUS (*)(const D3DKMT_CLOSEADAPTER*);

// GetProcAddress answers a generic function pointer; the generic void(*)()
// in between keeps the conversion warning-free.
template <typename Fn>
Fn ProcAs(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

// Event due times and ring times use this clock, while pause times use GetTickCount64. The two
// must not be subtracted from each other.
uint64_t SteadyNowNs() { return standin::Clock::NowNs(); }

// Both references are used again by the destructor through StopVBlankThread, so the host and the
// scheduler must outlive this object.
VBlankPacing::VBlankPacing(PaintHost& host, PaintScheduler& scheduler) : mHost(host), mScheduler(scheduler) {}

VBlankPacing::~VBlankPacing() { StopVBlankThread(); }

// Returns a copy made under the mutex, which keeps the subscription alive for the caller even if
// the ui thread replaces or drops it meanwhile.
std::shared_ptr<VBlankSubscription> VBlankPacing::Subscription() {
  std::lock_guard<std::mutex> guard(mSubscriptionMutex);
  return mSubscription;
}

// The exchange lets one caller alone kill a running timer. Without a window there is nothing to
// kill, so only the flag is cleared.
void VBlankPacing::StopFallbackTimer() {
  HWND window = mHost.PaintWindow();
  if (!window) {
    fallbackTimerRunning = false;
  } else if (fallbackTimerRunning.exchange(false)) {
    KillTimer(window, kFallbackTimerId);
  }
}

void VBlankPacing::StartVBlankThread(HWND window) {
  // Has to precede the thread: it clears stop, which would otherwise end the loop immediately, and
  // joins an earlier thread, since assigning over a joinable std::thread terminates the process.
  BeginPacing(window);
  mThread = std::thread([this] { VBlankThreadLoop(); });
}

void VBlankPacing::BeginPacing(HWND window) {
  StopVBlankThread();
  mVBlankWindow = window;
  stop = false;
  vblankCount = 0;
  latestSequence = 0;
  lastHandledCount = 0;
  skipUntilCount = 0;
  dispatchInFlight = false;
  mScheduler.Reset();
  droppedTotal = 0;
  StopFallbackTimer();
  paused = false;
  pauseDrops = 0;
  healthChecks = 0;
  pauseStartTime = 0;
  softResetDone = false;
  // Counts start again from 1, so a slot left from the previous run could match a new count and
  // yield a false latency.
  for (RingSlot& slot : dispatchRing) {
    slot.count = 0;
    slot.enqueueMicros = 0;
  }
  // Subscribed only after the counters and flags are reset, so the worker cannot act on values of
  // an earlier run.
  VBlankSubscriptionPtr fresh = VBlankDispatcher::Instance().Subscribe(this, window);
  VBlankSubscriptionPtr old;
  {
    std::lock_guard<std::mutex> guard(mSubscriptionMutex);
    old = std::move(mSubscription);
    mSubscription = std::move(fresh);
  }
  // Unsubscribe may block on the worker, so it runs after mSubscriptionMutex is released.
  if (old) VBlankDispatcher::Instance().Unsubscribe(std::move(old));
}

void VBlankPacing::StopVBlankThread() {
  // Both are tested because BeginPacing alone sets a window without a thread, and that state needs
  // undoing too.
  if (!mThread.joinable() && !mVBlankWindow.load()) return;
  mScheduler.DrainPendingPaint();
  // Set before unsubscribing, so that OnVBlank and Dispatch give up early instead of starting new
  // work.
  stop = true;
  VBlankSubscriptionPtr subscription;
  {
    std::lock_guard<std::mutex> guard(mSubscriptionMutex);
    subscription = std::move(mSubscription);
  }
  // Returns only when the dispatcher no longer works for this window.
  VBlankDispatcher::Instance().Unsubscribe(std::move(subscription));
  // The pause state is cleared only after Unsubscribe has returned, because until then the worker
  // could still call PauseVBlank and set it again.
  dispatchInFlight = false;
  StopFallbackTimer();
  paused = false;
  pauseDrops = 0;
  healthChecks = 0;
  softResetDone = false;
  // The thread tests `stop` after every vertical blank or 16 ms sleep, so the
  // join ends promptly; the window object is never left to a running thread.
  if (mThread.joinable()) mThread.join();
  // Cleared after the join because the thread passes this handle to GetDC, which takes null to
  // mean the whole screen.
  mVBlankWindow = nullptr;
}

// The wait functions are looked up at run time. If one is missing, 16 ms sleeps stand in for
// vertical blanks, giving at most about 62 ticks a second.
void VBlankPacing::VBlankThreadLoop() {
  HMODULE gdi = LoadLibraryW(u"gdi32.dll");
  auto open = gdi ? ProcAs<OpenAdapterFn>(gdi, "D3DKMTOpenAdapterFromHdc") : nullptr;
  auto close = gdi ? ProcAs<CloseAdapterFn>(gdi, "D3DKMTCloseAdapter") : nullptr;
  auto wait = gdi ? ProcAs<WaitFn>(gdi, "D3DKMTWaitForVerticalBlankEvent") : nullptr;
  if (!gdi || !open || !close || !wait) {
    while (!stop) {
      Sleep(16);
      OnVBlank();
    }
    if (gdi) FreeLibrary(gdi);
    return;
  }
  bool adapterOpen = false;
  DWORD lastFailureTick = 0;
  D3DKMT_WAITFORVERTICALBLANKEVENT waitRecord{};
  while (!stop) {
    if (!adapterOpen) {
      // After a failed open the next try waits about a second, with sleeps pacing the window
      // meanwhile. A failure at tick 50000 still blocks at 50600 (50000 >= 49600) but not at 51001
      // (50000 < 50001). Zero means no failure is pending.
      if (lastFailureTick != 0 && lastFailureTick >= GetTickCount() - 1000u) {
        Sleep(16);
        OnVBlank();
        continue;
      }
      HWND window = mVBlankWindow.load();
      HDC dc = GetDC(window);
      D3DKMT_OPENADAPTERFROMHDC request{};
      request.hDc = dc;
      if (open(&request) != STATUS_SUCCESS) {
        lastFailureTick = GetTickCount();
        ReleaseDC(window, dc);
        Sleep(16);
        OnVBlank();
        continue;
      }
      waitRecord = {request.hAdapter, 0, request.VidPnSourceId};
      lastFailureTick = 0;
      adapterOpen = true;
      // The device context is needed only to find the adapter, so it is released on success as
      // well as on failure.
      ReleaseDC(window, dc);
    }
    // A failed wait drops the adapter, and the next round opens it afresh without the one-second
    // delay, as lastFailureTick is 0 here. The sleep replaces the missed blank and keeps the loop
    // from spinning.
    if (wait(&waitRecord) != STATUS_SUCCESS) {
      D3DKMT_CLOSEADAPTER closeRecord{waitRecord.hAdapter};
      close(&closeRecord);
      adapterOpen = false;
      Sleep(16);
    }
    OnVBlank();
  }
  if (adapterOpen) {
    D3DKMT_CLOSEADAPTER closeRecord{waitRecord.hAdapter};
    close(&closeRecord);
  }
  // Freed last, because the close function called above lives in this library.
  FreeLibrary(gdi);
}

void VBlankPacing::OnVBlank() {
  if (!mVBlankWindow.load() || stop) return;
  // Counting comes before the tests below, so latestSequence keeps advancing while a paint is
  // pending or pacing is paused.
  const uint32_t c = vblankCount.fetch_add(1) + 1;
  latestSequence = c;
  if (mScheduler.Budget().pendingPaints.load() > 0) return;
  if (paused) return;
  VBlankSubscriptionPtr subscription = Subscription();
  if (!subscription || !subscription->active) return;
  if (dispatchInFlight.exchange(true)) return;  // the tick on its way carries the newest count
  if (!VBlankDispatcher::Instance().Enqueue(subscription, c)) {
    // Nothing was queued, so the flag is given back; left set, it would block the ticks of later
    // blanks.
    dispatchInFlight = false;
    ReportSchedulerTelemetry(kPacingCategory, "worker", TelemetrySeverity::Warn,
                             {Event("queue_fail"), TelemetryField::FromUnsigned("count", c)});
  }
}

// Reports the time from enqueue to acknowledgement. nowMicros must come from the SteadyNowNs
// clock. Enqueued at 1000000 and acknowledged at 1004250, a tick reports "4.250" ms.
void VBlankPacing::AcknowledgeVBlank(uint32_t count, uint64_t nowMicros) {
  RingSlot& slot = dispatchRing[count % kRingSize];
  const uint64_t t = slot.enqueueMicros.load();
  // Counts 5 and 37 share slot 5 of 32, so the stored count must match. A zero time means an empty
  // or already acknowledged slot, and a time not before now would give no usable latency.
  if (slot.count.load() != count || t == 0 || t >= nowMicros) return;
  const uint64_t latency = nowMicros - t;
  const PaintBudgetSnapshot snap = mScheduler.Snapshot();
  ReportSchedulerTelemetry(kPacingCategory, "ui", TelemetrySeverity::Info,
                           {Event("ack"), TelemetryField::FromUnsigned("count", count),
                            TelemetryField("latencyMs", FixedMs(static_cast<double>(latency) / 1000.0), false),
                            TelemetryField::FromInt("pendingPaints", snap.pendingPaints),
                            TelemetryField::FromInt("queuedInvalidates", snap.queuedInvalidates)});
  slot.enqueueMicros = 0;
}

// Called by the worker when it drops an event. The exchange makes the first drop open the pause; a
// later one, such as a failed health probe, only raises pauseDrops and keeps the start time.
void VBlankPacing::PauseVBlank(uint32_t count, uint32_t error) {
  const uint64_t now = GetTickCount64();
  if (!paused.exchange(true)) {
    pauseStartTime = now;
    softResetDone = false;
    pauseDrops = 1;
    healthChecks = 0;
    ReportSchedulerTelemetry(kPacingCategory, "worker", TelemetrySeverity::Warn,
                             {Event("pause"), TelemetryField::FromUnsigned("count", count),
                              TelemetryField::FromUnsigned("error", error),
                              TelemetryField::FromUnsigned("droppedTotal", droppedTotal.load())});
    mScheduler.ReportPaintBudget("vblank.pause", "Pause", 0, now);
  } else {
    const uint32_t drops = pauseDrops.fetch_add(1) + 1;
    ReportSchedulerTelemetry(kPacingCategory, "worker", TelemetrySeverity::Info,
                             {Event("pause_extend"), TelemetryField::FromUnsigned("count", count),
                              TelemetryField::FromUnsigned("error", error), TelemetryField::FromUnsigned("drops", drops)});
  }
  HWND window = mHost.PaintWindow();
  if (window && !fallbackTimerRunning.exchange(true)) SetTimer(window, kFallbackTimerId, kFallbackTimerMs, nullptr);
}

void VBlankPacing::ResumeVBlank(uint32_t count, uint64_t nowMs) {
  if (!paused.exchange(false)) return;
  StopFallbackTimer();
  // A zero nowMs means read the clock here. Other values must be GetTickCount64 milliseconds,
  // since pauseStartTime is subtracted from them.
  const uint64_t now = nowMs ? nowMs : GetTickCount64();
  const uint64_t start = pauseStartTime.load();
  // PauseVBlank sets paused before the start time, so a zero can be seen here. It counts as no
  // elapsed time, and a start later than now does too, which keeps the unsigned subtraction from
  // wrapping.
  const uint32_t pausedMs = start != 0 && start <= now ? static_cast<uint32_t>(now - start) : 0;
  const uint32_t drops = pauseDrops.exchange(0);
  ReportSchedulerTelemetry(kPacingCategory, "ui", TelemetrySeverity::Info,
                           {Event("resume"), TelemetryField::FromUnsigned("count", count),
                            TelemetryField::FromUnsigned("pausedMs", pausedMs),
                            TelemetryField::FromUnsigned("healthChecks", healthChecks.load()),
                            TelemetryField::FromUnsigned("drops", drops),
                            TelemetryField::FromUnsigned("droppedTotal", droppedTotal.load())});
  mScheduler.ReportPaintBudget("vblank.resume", "Resume", 0, now);
  pauseStartTime = 0;
  softResetDone = false;
  mScheduler.FlushDeferredInvalidate();
}

// Each call during a pause reports, alerts if a limit is passed, probes, and may then request the
// soft reset.
void VBlankPacing::CheckVBlankHealth() {
  if (!paused) {
    StopFallbackTimer();
    return;
  }
  const uint64_t now = GetTickCount64();
  const uint64_t start = pauseStartTime.load();
  const uint64_t since = start != 0 && start <= now ? now - start : 0;
  const uint32_t attempt = healthChecks.fetch_add(1) + 1;
  const uint32_t latest = latestSequence.load();
  const uint32_t drops = pauseDrops.load();
  ReportSchedulerTelemetry(kPacingCategory, "ui", TelemetrySeverity::Info,
                           {Event("health_check"), TelemetryField::FromUnsigned("attempt", attempt),
                            TelemetryField::FromUnsigned("sincePauseMs", static_cast<uint32_t>(since)),
                            TelemetryField::FromUnsigned("latestCount", latest),
                            TelemetryField::FromUnsigned("drops", drops)});
  // Once a limit is passed, each further check of the same pause alerts again. The two flags tell
  // which limit it was: attempt 3 at 200 ms sets only durationThreshold.
  if (attempt >= kAlertAttempts || since >= kAlertPausedMs)
    ReportSchedulerTelemetry("/IGFX/SCHED/Alerts", "ui", TelemetrySeverity::Error,
                             {Event("vblank_pause_alert"), TelemetryField::FromUnsigned("attempt", attempt),
                              TelemetryField::FromUnsigned("sincePauseMs", static_cast<uint32_t>(since)),
                              TelemetryField::FromUnsigned("latestCount", latest),
                              TelemetryField::FromUnsigned("drops", drops),
                              TelemetryField::FromBool("attemptThreshold", attempt > 5),
                              TelemetryField::FromBool("durationThreshold", since > 179)});
  VBlankSubscriptionPtr subscription = Subscription();
  // OnVBlank queues nothing while paused, so this probe is what tests whether posting works again.
  // An unfinished earlier probe still holds dispatchInFlight and prevents a second one.
  if (subscription && subscription->active && !dispatchInFlight.exchange(true)) {
    if (!VBlankDispatcher::Instance().Enqueue(subscription, latest)) {
      dispatchInFlight = false;
      ReportSchedulerTelemetry(kPacingCategory, "worker", TelemetrySeverity::Warn,
                               {Event("health_queue_fail"), TelemetryField::FromUnsigned("count", latest)});
    }
  }
  if (!softResetDone && since >= kSoftResetPausedMs) {
    RequestSoftReset(static_cast<uint32_t>(since));
    // Set even when the reset was skipped or failed, so a pause gets one attempt. With checks at
    // 240 and 255 ms, the second makes it.
    softResetDone = true;
  }
}

// The result is only reported. Pacing stays paused either way, until ResumeVBlank is called.
void VBlankPacing::RequestSoftReset(uint32_t pausedMs) {
  if (!mHost.HasVulkanSwapchain()) {
    ReportSchedulerTelemetry(kPacingCategory, "ui", TelemetrySeverity::Info,
                             {Event("soft_reset_skipped"), TelemetryField::Text("reason", "no_swapchain"),
                              TelemetryField::FromUnsigned("pausedMs", pausedMs)});
    return;
  }
  ReportSchedulerTelemetry(kPacingCategory, "ui", TelemetrySeverity::Warn,
                           {Event("soft_reset_request"), TelemetryField::FromUnsigned("pausedMs", pausedMs)});
  const bool ok = mHost.RecreateVulkanContext();
  ReportSchedulerTelemetry(kPacingCategory, "ui", ok ? TelemetrySeverity::Info : TelemetrySeverity::Error,
                           {Event(ok ? "soft_reset_complete" : "soft_reset_failed"),
                            TelemetryField::FromUnsigned("pausedMs", pausedMs)});
}

}  // namespace ikit::igfx
