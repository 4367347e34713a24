// The clock of the toolkit's polled timers, tweens and pointer velocity: the
// system's steady counter (QueryPerformanceCounter, ticks of 100 ns), which a
// change of the wall clock neither stops nor jumps. Tests drive it through
// the platform layer's manual clock.
// Thread: any. Owns nothing.
#pragma once

#include <cstdint>

namespace VELMOR {

// Nanoseconds since an arbitrary fixed start, at a resolution of 100 ns.
int64_t SteadyNowNs();
// Whole milliseconds of the same clock (truncated).
inline int64_t SteadyNowMs() { return SteadyNowNs() / 1000000; }

}  // namespace VELMOR
