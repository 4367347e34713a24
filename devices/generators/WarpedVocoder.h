// The phase vocoder under the pitch-curve transposer: frames of a signal
// placed along a warped time axis into a stretched signal S that keeps the
// signal's frequencies, and S read back with Catmull-Rom.
// Thread: any (the render worker); every call owns its buffers and shares
// nothing but the FFT plans' process-wide cache.
#pragma once

#include <span>
#include <vector>

namespace VELMOR {

// Warped time at every sample: T(0) = 0 and T(i + 1) = T(i) + factor(i),
// one factor per step of `stepSamples` samples; beyond both ends it goes on
// at the first and last factor.
class WarpedTime {
 public:
  WarpedTime(std::vector<double> stepFactors, int stepSamples, size_t n);
  double FactorAt(long long i) const noexcept;
  double At(long long i) const noexcept;

 private:
  std::vector<double> mFactors;
  int mStep = 1;
  std::vector<double> mTimes;  // samples 0 ... n
};

// A stretched signal S from position `start` on.
struct StretchedSignal {
  long long start = 0;
  std::vector<double> samples;
  double At(double position) const noexcept { return CatmullRomAt(samples, position - static_cast<double>(start)); }
  // Adds `piece` where both hold samples.
  void Add(const StretchedSignal& piece);
  // Catmull-Rom between samples (outside them: silence).
  static double CatmullRomAt(std::span<const double> samples, double position) noexcept;
};

// S of a sound whose samples `sound` begin at sample `first`: Hann frames
// of `frame` samples (a power of two), every `hop`, centred on first + k
// hop, each placed at T of its centre. Frame 0 keeps the phases it was
// analysed with; every spectral peak of the frames after it goes on from
// the frame before by the peak's frequency times the distance the frame
// moved, the frames before it likewise backwards (the bins around a peak
// turn with it). A frame holds only the sound's samples, and its weight
// fades in over its first and out over its last frame / 16 sounding
// samples, where the turned spectrum spreads most; S is the frames' sum over
// their weight, silent where they weigh next to nothing and before T(first).
StretchedSignal StretchFrames(std::span<const double> sound, long long first, const WarpedTime& warp, int frame,
                              int hop);

// The hop for frames of `frame` samples at the highest factor: frames
// overlap at least four times in S, down to a hop of frame / 64.
int HopFor(int frame, double highestFactor) noexcept;

}  // namespace VELMOR
