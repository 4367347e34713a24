// Display tick: vertical-blank gating, region tiers, decision, deferral or
// invalidation; paint completion and the deferred flush. Thread: ui.
#include "graphics/win/PaintScheduler.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/win/VBlankPacing.h"

namespace ikit::igfx {
namespace {

constexpr uint64_t kBurstCoolingMs = 32;
constexpr uint64_t kStaleDrainMs = 24;
// In device pixels: 4096 is a square of 64 by 64.
constexpr double kSmallRegionArea = 4096.0;
constexpr double kEscalationShare = 0.35;
constexpr size_t kManyRegions = 4;

RECT Union(const RECT& a, const RECT& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

// The names are indexed by the enumerator's value, so their order must match PaintDecision. The
// unsigned cast turns a negative value into a large one, which also ends as "Idle".
const char* PaintDecisionName(PaintDecision decision) {
  static constexpr const char* kNames[] = {"Idle",           "NeedsDrain",     "BurstCooling",  "BudgetExceeded",
                                           "StaleDrain",     "TierEscalation", "DeferredFlush", "DrainComplete"};
  auto i = static_cast<uint32_t>(decision);
  return i < 8 ? kNames[i] : "Idle";
}

// Settles one paint and the regions it drew; neither counter is left below zero. With a budget of
// 3 and 5 queued, draining 2 leaves 3, so needsDrain stays set because 3 is not below 3. Cooling
// ends early once 1 or none is queued.
void PaintBudget::OnPaintCompleted(int32_t drainedRegions, uint64_t nowMs) {
  if (pendingPaints.fetch_sub(1) <= 0) pendingPaints.store(0);
  int32_t k = std::max(drainedRegions, 1);
  if (queuedInvalidates.fetch_sub(k) <= k) queuedInvalidates.store(0);
  lastDrainTime.store(nowMs);
  int32_t b = budget.load();
  if (queuedInvalidates.load() < b && pendingPaints.load() < b) needsDrain.store(false);
  if (queuedInvalidates.load() <= std::max(b, 1) / 2) {
    burstCooling.store(false);
    burstCoolingUntil.store(0);
  }
}

void PaintBudget::Reset() {
  pendingPaints = 0;
  queuedInvalidates = 0;
  budget = 3;
  needsDrain = false;
  burstCooling = false;
  burstCoolingUntil = 0;
  lastDrainTime = 0;
}

// Clearing the pixel area makes SizeBudget compute the budget anew at the next dirty tick. A
// rectangle still deferred is dropped.
void PaintScheduler::Reset() {
  mBudget.Reset();
  mPaintPending = false;
  mWindowPixelArea = 0;
  mDeferred = {0, 0, 0, 0};
  mDeferredValid = false;
  mOverBudgetConsecutive = 0;
  SetDecision(PaintDecision::Idle, 0, 0, 0, 0);
}

// Keeps the latest decision for snapshots and reports. Decide does not read it back, so it has no
// influence on later ticks.
void PaintScheduler::SetDecision(PaintDecision kind, int32_t regions, int32_t width, int32_t height, uint64_t now) {
  mDecisionKind = static_cast<int32_t>(kind);
  mDecisionRegions = regions;
  mDecisionWidth = width;
  mDecisionHeight = height;
  mDecisionTime = now;
}

// Each value is loaded separately, so a snapshot taken off the ui thread can mix values from just
// before and just after a change.
PaintBudgetSnapshot PaintScheduler::Snapshot() const {
  return {mBudget.pendingPaints.load(),
          mBudget.queuedInvalidates.load(),
          mBudget.budget.load(),
          mBudget.needsDrain.load(),
          mBudget.burstCooling.load(),
          mBudget.lastDrainTime.load(),
          mBudget.burstCoolingUntil.load(),
          static_cast<PaintDecision>(mDecisionKind.load()),
          mDecisionRegions.load(),
          mDecisionWidth.load(),
          mDecisionHeight.load(),
          mDecisionTime.load(),
          mWindowPixelArea,
          mOverBudgetConsecutive.load()};
}

// The dirty rectangles of one tick in device pixels, tiered: small ones
// merged into one, a large one (or one spanning the window) escalated to the
// whole window, more than kManyRegions merged into their union.
struct PaintScheduler::Regions {
  std::vector<RECT> rects;
  bool escalated = false;
  bool many = false;
  RECT bounds{};  // the union of rects

  Regions(const IRECTList& dirty, float s, int32_t W, int32_t H) {
    RECT small{};
    bool haveSmall = false;
    for (int i = 0; i < dirty.Size(); ++i) {
      const IRECT& r = dirty.Get(i);
      RECT px{static_cast<LONG>(std::floor(r.L * s)), static_cast<LONG>(std::floor(r.T * s)),
              static_cast<LONG>(std::ceil(r.R * s)), static_cast<LONG>(std::ceil(r.B * s))};
      const int32_t w = std::max(px.right - px.left, 0);
      const int32_t h = std::max(px.bottom - px.top, 0);
      const double a = static_cast<double>(w) * h;
      // An empty rectangle has area 0 and counts as small too. The small ones share a single union
      // however many there are.
      if (a <= kSmallRegionArea) {
        small = haveSmall ? Union(small, px) : px;
        haveSmall = true;
      } else if (a >= kEscalationShare * W * H || w >= W - 2 || h >= H - 2) {
        // In a window of 1000 by 800 the share is 280,000 pixels, so a region of 800 by 400
        // escalates, as does one at least 998 wide. The whole window replaces what was collected,
        // and the remaining rectangles need no look.
        rects.assign(1, RECT{0, 0, W, H});
        escalated = true;
        break;
      } else {
        rects.push_back(px);
        // The fifth region of middle size sets this. The merged small one is added later and does
        // not count: four middle ones and a small one stay five rectangles.
        if (rects.size() > kManyRegions) many = true;
      }
    }
    if (!escalated) {
      if (haveSmall) rects.push_back(small);
      if (many && rects.size() > 1) rects.assign(1, UnionOf(rects));
      // A dirty editor without rectangles repaints whole, yet without the cooling that escalation
      // brings. It also keeps the list non-empty, which UnionOf relies on.
      if (rects.empty()) rects.push_back(RECT{0, 0, W, H});
    }
    bounds = UnionOf(rects);
  }
  int32_t Count() const { return static_cast<int32_t>(rects.size()); }
  int32_t Width() const { return std::max(bounds.right - bounds.left, 0); }
  int32_t Height() const { return std::max(bounds.bottom - bounds.top, 0); }

  static RECT UnionOf(const std::vector<RECT>& list) {
    RECT u = list.front();
    for (const RECT& r : list) u = Union(u, r);
    return u;
  }
};

VBlankPacing* PaintScheduler::ActivePacing() const { return mPacing && mPacing->Enabled() ? mPacing : nullptr; }

// Decides whether the tick goes on and sets n to the vertical-blank number it serves. A refused
// request still clears dispatchInFlight, without which the pacing could not post the next one.
bool PaintScheduler::PaceTick(uint32_t count, bool fromVBlank, uint32_t& n) {
  VBlankPacing* pacing = ActivePacing();
  uint32_t current = mPacing ? mPacing->vblankCount.load() : 0;
  n = count;
  if (!pacing) {
    if (mPacing && count == 0) mPacing->lastHandledCount = current;
    return true;
  }
  if (fromVBlank) {
    // Folds the requests already queued for this window into one tick: each is removed and the
    // highest number wins. It is then capped at the blanks counted so far, so n never runs ahead
    // of the counter.
    n = std::max(count, pacing->latestSequence.load());
    HWND window = mHost.PaintWindow();
    MSG msg{};
    while (window && PeekMessageW(&msg, window, kPaintRequestMessage, kPaintRequestMessage, PM_REMOVE))
      n = std::max(n, static_cast<uint32_t>(msg.wParam));
    current = pacing->vblankCount.load();
    n = std::min(n, current);
  }
  if (pacing->skipUntilCount != 0 && pacing->skipUntilCount > current) {
    if (fromVBlank) {
      pacing->lastHandledCount = std::max(pacing->lastHandledCount, n);
      pacing->dispatchInFlight = false;
    }
    return false;
  }
  pacing->skipUntilCount = 0;
  if (!fromVBlank) {
    // A timer tick takes the present count as handled. A request must be newer than the last
    // handled one: 7 after 7 gives a difference of 0 and is stale, 8 gives 1 and goes on.
    pacing->lastHandledCount = current;
  } else if (static_cast<int32_t>(n - pacing->lastHandledCount) <= 0) {
    // Stale request: only let the pacing post again.
    pacing->lastHandledCount = std::max(pacing->lastHandledCount, n);
    pacing->dispatchInFlight = false;
    return false;
  } else {
    pacing->lastHandledCount = n;
    pacing->dispatchInFlight = false;
    // The acknowledgement takes its time in microseconds, hence the division, while ResumeVBlank
    // gets milliseconds.
    pacing->AcknowledgeVBlank(n, SteadyNowNs() / 1000);
    pacing->ResumeVBlank(n, GetTickCount64());
  }
  return true;
}

// Allows 3 invalidations plus one for each started 1.5 million pixels: 1920 by 1080 is 2,073,600
// pixels, which gives 2 + 3 = 5. An unchanged area keeps the budget.
void PaintScheduler::SizeBudget(int32_t W, int32_t H) {
  const int64_t area = static_cast<int64_t>(W) * H;
  if (area == mWindowPixelArea) return;
  mWindowPixelArea = static_cast<int32_t>(area);
  mBudget.budget = static_cast<int32_t>(std::ceil(static_cast<double>(area) / 1500000.0)) + 3;
}

// Tests the reasons to hold back in order of precedence; Idle means go ahead. OnDisplayTick defers
// for the other results only if a paint was already pending, so the first request after a finished
// paint always goes through.
PaintDecision PaintScheduler::Decide(int32_t regionCount, uint64_t now) {
  const uint64_t coolingUntil = mBudget.burstCoolingUntil.load();
  if (mBudget.needsDrain) return PaintDecision::NeedsDrain;
  // A cooling flag without a deadline counts as still cooling.
  if (mBudget.burstCooling && (coolingUntil == 0 || now <= coolingUntil)) return PaintDecision::BurstCooling;
  if (mBudget.burstCooling) {
    mBudget.burstCooling = false;
    mBudget.burstCoolingUntil = 0;
  }
  const uint64_t lastDrain = mBudget.lastDrainTime.load();
  // With a budget of 4 and 3 already queued, two more regions make 5 and exceed it.
  if (mBudget.queuedInvalidates + regionCount > mBudget.budget) return PaintDecision::BudgetExceeded;
  // A paint has been outstanding for more than 24 ms since the last drain. A drain time of 0 means
  // none has happened yet and is not taken as stale.
  if (mBudget.pendingPaints > 0 && lastDrain != 0 && now - lastDrain > kStaleDrainMs) return PaintDecision::StaleDrain;
  return PaintDecision::Idle;
}

// Invalidates nothing now but grows one rectangle over all deferred regions. The controls are
// already marked clean, so mDeferred is the only record of what they need redrawn, and
// FlushDeferredInvalidate has to deliver it.
void PaintScheduler::Defer(const Regions& regions, PaintDecision decision, uint64_t now) {
  for (const RECT& r : regions.rects) {
    mDeferred = mDeferredValid ? Union(mDeferred, r) : r;
    mDeferredValid = true;
  }
  mBudget.needsDrain = true;
  mBudget.burstCooling = true;
  mBudget.burstCoolingUntil = now + kBurstCoolingMs;
  SetDecision(decision, regions.Count(), regions.Width(), regions.Height(), now);
  ReportPaintBudget("invalidate.defer", PaintDecisionName(decision), 0, now);
}

void PaintScheduler::Invalidate(HWND window, const Regions& regions, uint64_t now) {
  const int32_t N = regions.Count();
  // Windows merges invalid areas into one WM_PAINT, so only the first request since the last paint
  // raises pendingPaints. Each region counts towards queuedInvalidates.
  const bool wasPending = mPaintPending.exchange(true);
  const int32_t k = std::max(N, 1);
  if (!wasPending) {
    mBudget.pendingPaints += 1;
    mBudget.queuedInvalidates += k;
    mBudget.needsDrain = false;
  } else {
    mBudget.queuedInvalidates += k;
  }
  for (const RECT& r : regions.rects) InvalidateRect(window, &r, FALSE);
  if (regions.escalated) {
    // Set after the regions are invalidated, so this repaint goes out while later ticks that find
    // it pending are deferred.
    mBudget.needsDrain = true;
    mBudget.burstCooling = true;
    mBudget.burstCoolingUntil = now + kBurstCoolingMs;
    SetDecision(PaintDecision::TierEscalation, N, regions.Width(), regions.Height(), now);
    ReportPaintBudget("invalidate.escalate", "TierEscalation", 0, now);
  } else if (N > mBudget.budget) {
    mBudget.needsDrain = true;
    SetDecision(PaintDecision::BudgetExceeded, N, regions.Width(), regions.Height(), now);
    ReportPaintBudget("invalidate.markDrain", "BudgetExceeded", 0, now);
  } else if (regions.many) {
    // Each burst moves the deadline on, but only the one that starts the cooling is recorded and
    // reported.
    const bool wasCooling = mBudget.burstCooling.exchange(true);
    mBudget.burstCoolingUntil = now + kBurstCoolingMs;
    if (!wasCooling) {
      SetDecision(PaintDecision::BurstCooling, N, regions.Width(), regions.Height(), now);
      ReportPaintBudget("invalidate.burstcooling", "BurstCooling", 0, now);
    }
  }
}

void PaintScheduler::OnDisplayTick(uint32_t count, bool fromVBlank) {
  HWND window = mHost.PaintWindow();
  VBlankPacing* pacing = ActivePacing();
  // Read first, because Invalidate raises the flag itself; the decision and the tail both need to
  // know whether a paint was outstanding when the tick began.
  const bool pendingOnEntry = mPaintPending.load();
  uint32_t n = count;
  if (!PaceTick(count, fromVBlank, n)) return;

  if (mHost.ServeTextEntryState()) return;
  if (mHost.IsWindowMoving()) return;
  if (!GetCapture()) mHost.SyncScreenScale();

  IRECTList dirty;
  if (mHost.CheckDirty(dirty)) {
    // From here the scheduler alone carries the dirty regions: they must be invalidated or
    // deferred below, as the next frame check will not find them again.
    mHost.SetAllControlsClean();

    const float drawScale = mHost.DrawScale();
    const float screenScale = mHost.ScreenScale();
    const float s = screenScale * drawScale;
    // The drawn size is cut to whole units before the screen scale applies and is rounded up after
    // it: width 333 at 1.5 gives 499, and at a screen scale of 1.25 that becomes 623.75, so 624.
    // The minimum of 1 avoids an empty window.
    const int32_t W = std::max(1, static_cast<int32_t>(std::ceil(
                                      static_cast<float>(static_cast<int32_t>(mHost.EditorWidth() * drawScale)) * screenScale)));
    const int32_t H = std::max(1, static_cast<int32_t>(std::ceil(
                                      static_cast<float>(static_cast<int32_t>(mHost.EditorHeight() * drawScale)) * screenScale)));
    SizeBudget(W, H);
    const Regions regions(dirty, s, W, H);

    const uint64_t now = GetTickCount64();
    const PaintDecision decision = Decide(regions.Count(), now);
    if (decision != PaintDecision::Idle && pendingOnEntry)
      Defer(regions, decision, now);
    else
      Invalidate(window, regions, now);

    // Tail.
    if (mHost.ProtectTextEntry(s)) {
    } else if (mHost.IsResizing()) {
      // Sends WM_PAINT directly, so the paint and its CompletePaint run before this call returns.
      UpdateWindow(window);
    } else if (!pendingOnEntry && pacing) {
      const uint32_t again = pacing->vblankCount.load();
      // A blank passed while this tick worked. If the tick served 100 and the counter now reads
      // 101, the value becomes 102 and PaceTick refuses ticks while the counter is still at 101.
      if (n != again) pacing->skipUntilCount = again + 1;  // skip ticks until the next vertical blank
    }
  }
  RecordPaintSample();
}

// Returns false and leaves the budget alone when the scheduler had asked for no paint, as when
// Windows repaints an uncovered area.
bool PaintScheduler::CompletePaint(int32_t drainedRegions, int32_t paintedWidth, int32_t paintedHeight) {
  if (!mPaintPending.exchange(false)) return false;
  const uint64_t now = GetTickCount64();
  mBudget.OnPaintCompleted(drainedRegions, now);
  SetDecision(PaintDecision::DrainComplete, drainedRegions, paintedWidth, paintedHeight, now);
  ReportPaintBudget("paint.completed", "DrainComplete", drainedRegions, now);
  // Comes after OnPaintCompleted, which may clear needsDrain; the flush does nothing while that
  // flag is set.
  FlushDeferredInvalidate();
  return true;
}

// Settles a pending paint as one region without a report or a flush. A deferred rectangle stays
// stored.
void PaintScheduler::DrainPendingPaint() {
  if (mPaintPending.exchange(false)) mBudget.OnPaintCompleted(1, GetTickCount64());
}

void PaintScheduler::FlushDeferredInvalidate() {
  HWND window = mHost.PaintWindow();
  // If the budget has not recovered, the rectangle is kept and waits for a later completed paint.
  if (!window || mBudget.needsDrain || !mDeferredValid) return;
  const RECT r = mDeferred;
  mDeferred = {0, 0, 0, 0};
  mDeferredValid = false;
  const uint64_t now = GetTickCount64();
  if (!mPaintPending.exchange(true)) {
    mBudget.pendingPaints += 1;
    mBudget.queuedInvalidates += 1;
  } else {
    mBudget.queuedInvalidates += 1;
  }
  // Set again so that ticks arriving while the flushed rectangle waits for its paint are deferred
  // and not added on top.
  mBudget.needsDrain = true;
  SetDecision(PaintDecision::DeferredFlush, 1, std::max(r.right - r.left, 0), std::max(r.bottom - r.top, 0), now);
  ReportPaintBudget("invalidate.flush", "DeferredFlush", 0, now);
  InvalidateRect(window, &r, FALSE);
}

}  // namespace ikit::igfx
