// The fade that ends every generator's render tail: the first half of the
// tail passes unchanged, then a gain falls along a smoothstep to exactly 0
// two samples before the tail's end. The fade value is accumulated sample by
// sample (so the sum passes 1 slightly early and is clamped there).
// Thread: any (a plain value the render worker keeps on its stack).
// Owns nothing.
#pragma once

#include <algorithm>

namespace VELMOR {

class TailFade {
 public:
  // `signalLength` samples of signal, then `tailLength` samples of tail.
  TailFade(int signalLength, int tailLength) noexcept
      : mStart(static_cast<long long>(signalLength) + tailLength / 2),
        mStep(tailLength / 2 > 0 ? 1.0 / static_cast<double>(tailLength / 2) : 1.0) {}

  // Whether sample j lies in the fade: before it Next gives exactly 1 and
  // need not be asked.
  bool Fades(long long j) const noexcept { return j >= mStart; }
  // The gain 1 - g of sample j, g = (3 - 2x) x^2 the smoothstep of the
  // clamped fade x; samples must be asked in ascending order, each once
  // (those before the fade may be left out).
  double Next(long long j) noexcept {
    if (j >= mStart) mFade += mStep;
    const double x = std::clamp(mFade, 0.0, 1.0);
    return 1.0 - (3.0 - 2.0 * x) * (x * x);
  }

 private:
  long long mStart;
  double mStep;
  double mFade = 0.0;
};

}  // namespace VELMOR
