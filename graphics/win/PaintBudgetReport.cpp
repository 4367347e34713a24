// Paint-budget reports of the scheduler: the over-budget streak, the per-tick
// sample and the "/IGFX/SCHED/PaintBudget" record.
// Thread: ui, and the dispatcher's worker for the pause report (atomics only).
#include <string>

#include "graphics/Telemetry.h"
#include "graphics/win/PaintScheduler.h"

namespace ikit::igfx {

// Returns the current run of over-budget observations, or 0 after resetting it. The limit is one
// and a half budgets in whole numbers: a budget of 3 gives 4, so 5 queued invalidations are the
// first over it.
int32_t PaintScheduler::AdvanceStreak() {
  const int32_t b = std::max(mBudget.budget.load(), 1);
  if (mBudget.queuedInvalidates.load() > 3 * b / 2) return mOverBudgetConsecutive.fetch_add(1) + 1;
  mOverBudgetConsecutive.store(0);
  return 0;
}

// Reports advance the streak as well, so it counts samples and reports together and not ticks.
void PaintScheduler::RecordPaintSample() { AdvanceStreak(); }

void PaintScheduler::ReportPaintBudget(const char* stage, const char* reason, int32_t drainedRegions, uint64_t nowMs) {
  // Advanced before the stage check, so a call with a null stage still counts although it sends
  // nothing.
  const int32_t streak = AdvanceStreak();
  const PaintBudgetSnapshot snap = Snapshot();
  if (nowMs == 0) nowMs = GetTickCount64();
  // Stays 0 when nothing has drained yet or the drain is later than nowMs, where the unsigned
  // subtraction would wrap to a huge number.
  const uint64_t sinceDrain =
      snap.lastDrainTime != 0 && snap.lastDrainTime <= nowMs ? nowMs - snap.lastDrainTime : 0;
  if (!stage) return;
  const int32_t b = std::max(snap.budget, 1);
  TelemetrySeverity severity = snap.needsDrain ? TelemetrySeverity::Info : TelemetrySeverity::Debug;
  // With a budget of 3, more than 4 queued warns from the third observation in a row, and more
  // than 6 warns at once.
  if ((snap.queuedInvalidates > 3 * b / 2 && streak >= 3) || snap.queuedInvalidates > 2 * b)
    severity = TelemetrySeverity::Warn;
  ReportSchedulerTelemetry(
      "/IGFX/SCHED/PaintBudget", stage, severity,
      {TelemetryField::Text("reason", reason ? reason : PaintDecisionName(snap.decisionKind)),
       TelemetryField::FromInt("pendingPaints", snap.pendingPaints),
       TelemetryField::FromInt("queuedInvalidates", snap.queuedInvalidates),
       TelemetryField::FromInt("budget", snap.budget), TelemetryField::FromBool("needsDrain", snap.needsDrain),
       TelemetryField::FromBool("burstCooling", snap.burstCooling),
       TelemetryField::FromInt("overBudgetConsecutive", streak),
       TelemetryField("lastDrainMs", std::to_string(sinceDrain), false),
       TelemetryField::FromInt("decisionRegions", snap.decisionRegions),
       TelemetryField::FromInt("decisionWidth", snap.decisionWidth),
       TelemetryField::FromInt("decisionHeight", snap.decisionHeight),
       TelemetryField::FromInt("drainedRegions", drainedRegions)});
}

}  // namespace ikit::igfx
