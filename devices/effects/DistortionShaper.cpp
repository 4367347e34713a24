// Half-wave peaks of the distortion's shaping. Thread: any (see DistortionShaper.h).
#include "devices/effects/DistortionShaper.h"

namespace VELMOR {

// The sign of the kept peak tells which half-wave is current; a sample of opposite sign starts a
// new run, and zeros keep the peak. Samples 0.2, 0.5, -0.3, -0.8 give 0.2, 0.5, -0.8, -0.8.
double HalfWavePeak::At(size_t i) noexcept {
  const double v = x_[i];
  if (peak_ >= 0.0) {
    if (v > 0.0) {
      peak_ = std::max(peak_, v);
    } else if (v < 0.0) {
      double largest = 0.0;
      for (size_t j = i; j < x_.size() && x_[j] < 0.0; ++j) largest = std::max(largest, -x_[j]);
      peak_ = -largest;
    }
  } else {
    if (v < 0.0) {
      peak_ = std::min(peak_, v);
    } else if (v > 0.0) {
      double largest = 0.0;
      for (size_t j = i; j < x_.size() && x_[j] > 0.0; ++j) largest = std::max(largest, x_[j]);
      peak_ = largest;
    }
  }
  return peak_;
}

}  // namespace VELMOR
