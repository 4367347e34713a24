// Timeout: start and expiry on the steady clock.
// Thread: ui. Owns nothing.
#include "planes/Timeout.h"

#include "planes/SteadyClock.h"

void Timeout::Start() {
  Stopped = false;
  const int64_t now = VELMOR::SteadyNowNs();
  // 0 means "never started"; a clock that reads 0 starts at its first tick.
  StartTime = now != 0 ? now : 1;
}

int64_t Timeout::ElapsedMs() const {
  if (StartTime == 0) return 0;
  return (VELMOR::SteadyNowNs() - StartTime) / 1000000;
}

bool Timeout::IsExpired() const {
  if (Stopped || StartTime == 0) return false;
  const int64_t elapsed = ElapsedMs();
  // In double precision, as the owners rely on: a duration of 0 gives an
  // infinite ratio after 1 ms and no expiry within the first millisecond.
  return static_cast<double>(elapsed) / static_cast<double>(Duration) >= 1.0;
}
