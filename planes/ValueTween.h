// ValueTween: a vector of numbers moving from start to end values over a
// duration, once, in loops or back and forth, polled by GetValues.
// TweenSequence: value steps with durations timed by one Timeout.
// Both read the steady clock; a pass ends only when GetValues sees it, so a
// tween that is not read does not advance its loops.
// Thread: ui (the owner's). Owns its value vectors.
#pragma once

#include <cstdint>
#include <vector>

#include "planes/Timeout.h"

namespace VELMOR {

class ValueTween {
 public:
  enum EMode : int32_t { Once = 0, OnceHold = 1, Loop = 2, PingPong = 3 };

  int32_t Mode = Once;
  int32_t Loops = 1;    // passes for Loop and PingPong
  int32_t Done = 0;     // passes completed
  int32_t Reverse = 0;  // 1: the current pass runs from To back to From
  std::vector<double> From;
  int64_t Duration = 10000;  // milliseconds of one pass
  std::vector<double> To;    // at least as long as From
  int64_t StartMs = 0;       // steady clock, whole milliseconds
  bool Running = false;

  // Owners fill From, To, Mode, Loops and Duration, then call Start (or set
  // Done = 0, StartMs = now and Running = true themselves).
  void Start();

  // One value per element of From. Running: interpolated linearly by the
  // elapsed part of the pass (limited to 1); the call that sees the pass
  // complete stops the tween (Once, OnceHold) or starts the next pass (Loop,
  // PingPong, which also flips direction) and stops it after Loops passes.
  // Not running: To for OnceHold in forward direction, otherwise From.
  std::vector<double> GetValues();
};

class TweenSequence {
 public:
  struct Step {
    std::vector<double> Values;
    double Duration = 0.0;  // milliseconds
  };

  Timeout Timer;
  std::vector<Step> Steps;
  double Total = 0.0;  // sum of the step durations

  // The first step of a sequence always gets duration 0.
  void AddStep(std::vector<double> values, double durationMs);
  // Empties the steps (before adding new ones).
  void Clear() {
    Steps.clear();
    Total = 0.0;
  }
  // Times the whole sequence: Timer's duration := Total (whole ms), started now.
  void Start() { Timer.Restart(Total); }
};

}  // namespace VELMOR
