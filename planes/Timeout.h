// Timeout: a polled one-shot timer (duration in whole milliseconds, start on
// the steady clock, stopped flag) that planes and the main object test while
// drawing or idling instead of using system timers.
// Thread: ui (the owner's). Owns nothing.
#pragma once

#include <chrono>
#include <cstdint>

class Timeout {
 public:
  Timeout() = default;
  explicit Timeout(int64_t durationMs) : mDurationMs(durationMs) {}

  static int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  // Starts (again) now with the given duration; not stopped any more.
  void Restart(int64_t durationMs, int64_t nowNs = NowNs()) {
    mDurationMs = durationMs;
    mStartNs = nowNs != 0 ? nowNs : 1;  // 0 means "not started"
    mStopped = false;
  }
  void Stop() { mStopped = true; }

  // Not stopped, started, and the whole milliseconds elapsed divided by the
  // duration reach 1 (a duration of 0 or less expires at once).
  bool IsExpired(int64_t nowNs = NowNs()) const {
    if (mStopped || mStartNs == 0) return false;
    const int64_t elapsedMs = (nowNs - mStartNs) / 1000000;
    if (mDurationMs <= 0) return true;
    return elapsedMs / mDurationMs >= 1;
  }
  bool IsStopped() const { return mStopped; }
  bool IsStarted() const { return mStartNs != 0; }
  int64_t DurationMs() const { return mDurationMs; }

 private:
  int64_t mDurationMs = 0;
  int64_t mStartNs = 0;
  bool mStopped = true;
};
