// Timeout: a polled one-shot timer (duration in whole milliseconds, start on
// the steady clock, stopped flag) that planes, tooltips, the cursor animation
// and the main object test while drawing or idling instead of using system
// timers. Expiry is not latched: it keeps answering true until the owner
// restarts or stops it.
// Thread: ui (the owner's). Owns nothing.
#pragma once

#include <cstdint>

class Timeout {
 public:
  int64_t Duration = 0;   // milliseconds
  int64_t StartTime = 0;  // steady clock, nanoseconds (VELMOR::SteadyNowNs); 0: never started
  bool Stopped = false;   // a stopped timeout never expires

  Timeout() = default;

  // Not stopped any more; starts now.
  void Start();
  void Stop() { Stopped = true; }
  // Truncated toward zero: 299.9 stores 299.
  void SetDuration(double milliseconds) { Duration = static_cast<int64_t>(milliseconds); }
  // Duration and start time back to 0 (never started); Stopped is kept.
  void Clear() {
    Duration = 0;
    StartTime = 0;
  }
  // SetDuration and Start in one step.
  void Restart(double milliseconds) {
    SetDuration(milliseconds);
    Start();
  }
  // False while stopped or never started; otherwise true once the whole
  // milliseconds elapsed since the start, divided by Duration, reach 1. A
  // timeout of 500 ms expires at 500 ms, never at 499.9; one of 0 ms from
  // the first test at least 1 ms after its start.
  bool IsExpired() const;
  // Whole milliseconds since the start (0 when never started).
  int64_t ElapsedMs() const;
};
