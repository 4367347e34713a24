// The paint scheduler of an editor window: on every display tick it turns
// the frame check's dirty rectangles into a few window regions (small ones
// merged, bursts collapsed, near-full ones escalated to the whole window) and
// invalidates them, or defers them while a paint is outstanding under the
// drain rules and a budget of outstanding regions that grows with the
// window's area. Completed paints drain the counts and release what was held
// back. Every decision goes out as a paint-budget record.
// Thread: ui, except the atomics that the vertical-blank thread (pending
// paints) and the dispatcher's worker (reports of a pause) read.
// Owns: the budget, deferred rectangle and decision record.
#pragma once

#include <atomic>
#include <cstdint>

#include "graphics/win/PaintHost.h"
#include "platform/win/Windows.h"

namespace ikit::igfx {

class VBlankPacing;

enum class PaintDecision : int32_t {
  Idle = 0,
  NeedsDrain = 1,
  BurstCooling = 2,
  BudgetExceeded = 3,
  StaleDrain = 4,
  TierEscalation = 5,
  DeferredFlush = 6,
  DrainComplete = 7,
};
// Any value above 7 reads "Idle".
const char* PaintDecisionName(PaintDecision decision);

// Outstanding paint work of one window.
struct PaintBudget {
  std::atomic<int32_t> pendingPaints{0};      // invalidations issued, paint not yet completed (0 or 1)
  std::atomic<int32_t> queuedInvalidates{0};  // regions invalidated, not yet drained
  std::atomic<int32_t> budget{3};             // regions that may be outstanding
  std::atomic<bool> needsDrain{false};
  std::atomic<bool> burstCooling{false};
  std::atomic<uint64_t> burstCoolingUntil{0};  // GetTickCount64 ms; 0 = no end set
  std::atomic<uint64_t> lastDrainTime{0};      // GetTickCount64 ms; 0 = never

  // A paint completed: drains at least one region.
  void OnPaintCompleted(int32_t drainedRegions, uint64_t nowMs);
  void Reset();
};

struct PaintBudgetSnapshot {
  int32_t pendingPaints;
  int32_t queuedInvalidates;
  int32_t budget;
  bool needsDrain;
  bool burstCooling;
  uint64_t lastDrainTime;
  uint64_t burstCoolingUntil;
  PaintDecision decisionKind;
  int32_t decisionRegions;
  int32_t decisionWidth;
  int32_t decisionHeight;
  uint64_t decisionTime;
  int32_t windowPixelArea;
  int32_t overBudgetConsecutive;
};

class PaintScheduler {
 public:
  explicit PaintScheduler(PaintHost& host) : mHost(host) {}
  PaintScheduler(const PaintScheduler&) = delete;
  PaintScheduler& operator=(const PaintScheduler&) = delete;

  // The pacing whose counters the tick reads and acknowledges; null (or a
  // pacing that is off) means ticks come from window timer 2.
  void AttachPacing(VBlankPacing* pacing) { mPacing = pacing; }

  // One display tick: (0, false) for timer 2, (wParam, true) for WM_USER + 1.
  void OnDisplayTick(uint32_t count, bool fromVBlank);

  // The WM_PAINT handler's report after painting: when a paint was pending it
  // clears the flag, drains the budget, records and reports the completion
  // (painted bounding box in pixels, 0 when none) and flushes the deferred
  // rectangle. Returns whether a paint was pending.
  bool CompletePaint(int32_t drainedRegions, int32_t paintedWidth, int32_t paintedHeight);
  // Takes the pending-paint flag; when it was set, drains one region (the
  // window is closing or the pacing stops).
  void DrainPendingPaint();

  // Releases the deferred rectangle as one region once nothing needs draining.
  void FlushDeferredInvalidate();

  // Paint-budget report and per-tick sample (advance the over-budget streak).
  void ReportPaintBudget(const char* stage, const char* reason, int32_t drainedRegions, uint64_t nowMs);
  void RecordPaintSample();

  // Back to the construction state (flags false, counters 0, budget 3).
  void Reset();

  PaintBudget& Budget() { return mBudget; }
  PaintBudgetSnapshot Snapshot() const;
  bool PaintPending() const { return mPaintPending.load(); }
  bool HasDeferredRect() const { return mDeferredValid; }
  RECT DeferredRect() const { return mDeferred; }
  int32_t WindowPixelArea() const { return mWindowPixelArea; }

 private:
  struct Regions;
  // The tick's pacing; null when there is none or it is off.
  VBlankPacing* ActivePacing() const;
  // Vertical-blank gating: the count the tick handles into n; false when the
  // tick is skipped (a stale request, or one before the awaited blank).
  bool PaceTick(uint32_t count, bool fromVBlank, uint32_t& n);
  // The budget follows the window's area in device pixels.
  void SizeBudget(int32_t W, int32_t H);
  // Whether regionCount new regions are to wait (and why), or Idle.
  PaintDecision Decide(int32_t regionCount, uint64_t now);
  // Folds the regions into the deferred rectangle and starts a cooling.
  void Defer(const Regions& regions, PaintDecision decision, uint64_t now);
  // Invalidates the regions, counting them into the budget.
  void Invalidate(HWND window, const Regions& regions, uint64_t now);
  void SetDecision(PaintDecision kind, int32_t regions, int32_t width, int32_t height, uint64_t now);
  int32_t AdvanceStreak();

  PaintHost& mHost;
  VBlankPacing* mPacing = nullptr;
  PaintBudget mBudget;
  std::atomic<bool> mPaintPending{false};
  int32_t mWindowPixelArea = 0;
  RECT mDeferred{0, 0, 0, 0};
  bool mDeferredValid = false;
  std::atomic<int32_t> mOverBudgetConsecutive{0};
  std::atomic<int32_t> mDecisionKind{0};
  std::atomic<int32_t> mDecisionRegions{0};
  std::atomic<int32_t> mDecisionWidth{0};
  std::atomic<int32_t> mDecisionHeight{0};
  std::atomic<uint64_t> mDecisionTime{0};
};

}  // namespace ikit::igfx
