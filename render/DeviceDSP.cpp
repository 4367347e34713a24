// The device processing entry and the common output stages.
// Thread: render (see DeviceDSP.h).
#include "render/DeviceDSP.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/RenderBufferPool.h"

namespace VELMOR {
namespace {

// NaN samples never raise the peak, because std::max keeps its first argument when the comparison
// is false; an empty range gives 0. The caller keeps `count` within the vector's size.
double MaxMagnitude(const std::vector<double>& samples, size_t count) {
  double peak = 0.0;
  for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::fabs(samples[i]));
  return peak;
}

// The factor of a curve height on the -30..+30 dB range; flat stretches of
// a curve reuse the last factor instead of calling exp again.
class DecibelCurve {
 public:
  double Factor(double height) {
    // The stored height starts as NaN, which equals nothing, so the first call computes a factor.
    // Height 0.5 is 0 dB and gives 1; height 1 is +30 dB and gives about 31.6.
    if (height != mHeight) {
      mHeight = height;
      mFactor = std::exp((height * 60.0 - 30.0) * DeviceDSP::kDecibelToExponent);
    }
    return mFactor;
  }

 private:
  double mHeight = std::numeric_limits<double>::quiet_NaN();
  double mFactor = 1.0;
};

void Scale(std::vector<double>& samples, double factor) {
  if (factor == 1.0) return;
  for (double& x : samples) x *= factor;
}

}  // namespace

bool DeviceDSP::ProcessDevice(std::vector<double>& left, std::vector<double>& right) {
  if (Aborted()) return false;
  // Both lengths are -1 until they are set, so the sum is held at 0 before the cast; a negative
  // sum would otherwise become a huge size.
  const size_t n = static_cast<size_t>(std::max(0, signalLength + tailLength));
  for (auto* buffer : {&wetLeft, &wetRight, &dryLeft, &dryRight}) buffer->reserve(n);
  left.resize(n, 0.0);
  right.resize(n, 0.0);
  // The dry copy is taken after the resize, so it has exactly n samples, with a short input padded
  // by silence and a long one cut. StartWet sizes and fills the wet buffers from it and so must
  // come later.
  dryLeft.assign(left.begin(), left.end());
  dryRight.assign(right.begin(), right.end());
  wetLeft.resize(n);
  wetRight.resize(n);
  StartWet();
  if (Aborted()) return false;
  render();
  // An abort during `render` also gives false, and the buffers may then be only partly rendered.
  return !Aborted();
}

bool DeviceDSP::ProcessDevice(std::vector<double>& left, std::vector<double>& right, RenderBufferPool& buffers) {
  if (Aborted()) return false;
  const size_t n = static_cast<size_t>(std::max(0, signalLength + tailLength));
  // The copies below write n samples straight into the dry buffers, so they rely on the lent
  // buffers having that size.
  for (auto* buffer : {&wetLeft, &wetRight, &dryLeft, &dryRight}) buffers.Lend(*buffer, n);
  // Set before `render`, which may borrow scratch through it. It stays set after this call, even
  // an aborted one, until ReturnBuffers or GiveBackInput clears it.
  lender = &buffers;
  left.resize(n, 0.0);
  right.resize(n, 0.0);
  std::copy(left.begin(), left.end(), dryLeft.begin());
  std::copy(right.begin(), right.end(), dryRight.begin());
  StartWet();
  if (Aborted()) return false;
  render();
  return !Aborted();
}

bool DeviceDSP::ProcessTakingInput(std::vector<double>& left, std::vector<double>& right, RenderBufferPool& buffers) {
  const size_t n = static_cast<size_t>(std::max(0, signalLength + tailLength));
  left.resize(n, 0.0);
  right.resize(n, 0.0);
  // Buffers a plain ProcessDevice left behind serve the pool.
  buffers.Return(dryLeft);
  buffers.Return(dryRight);
  // Swapping hands over the storage without copying samples. From here the caller's input exists
  // only in the dry buffers, so GiveBackInput has to follow, whatever this call returns.
  dryLeft.swap(left);
  dryRight.swap(right);
  // Taken even when the render is being aborted, so that GiveBackInput
  // always finds the input here.
  if (Aborted()) return false;
  buffers.Lend(wetLeft, n);
  buffers.Lend(wetRight, n);
  lender = &buffers;
  StartWet();
  if (Aborted()) return false;
  render();
  return !Aborted();
}

void DeviceDSP::GiveBackInput(std::vector<double>& left, std::vector<double>& right, RenderBufferPool& buffers) {
  // `left`/`right` are empty unless a core swapped its own vector in.
  buffers.Return(left);
  buffers.Return(right);
  // The dry buffers now hold the walk's mixed signal; the swap makes it the caller's signal again.
  left.swap(dryLeft);
  right.swap(dryRight);
  buffers.Return(wetLeft);
  buffers.Return(wetRight);
  lender = nullptr;
}

void DeviceDSP::ReturnBuffers(RenderBufferPool& buffers) {
  for (auto* buffer : {&wetLeft, &wetRight, &dryLeft, &dryRight}) buffers.Return(*buffer);
  lender = nullptr;
}

void DeviceDSP::StartWet() {
  wetLeft.resize(dryLeft.size());
  wetRight.resize(dryRight.size());
  // The buffers keep whatever samples they held before, so a render with this flag must write each
  // one before anything reads it.
  if (rendersWholeWet) return;
  if (isEffect) {
    std::copy(dryLeft.begin(), dryLeft.end(), wetLeft.begin());
    std::copy(dryRight.begin(), dryRight.end(), wetRight.begin());
  } else {
    std::fill(wetLeft.begin(), wetLeft.end(), 0.0);
    std::fill(wetRight.begin(), wetRight.end(), 0.0);
  }
}

void DeviceDSP::ApplyPanWidth(std::vector<double>& left, std::vector<double>& right) const {
  if (right.size() != left.size()) right.resize(left.size(), 0.0);
  // This guards the fixed indices below: an effect has mix 0, gain 1, pan 2 and width 3, a source
  // volume 0, pan 1 and width 2.
  if (laneStates.size() < static_cast<size_t>(CommonLaneCount())) return;
  const LaneState* gain = isEffect ? laneStates[1].get() : nullptr;
  const LaneState* pan = laneStates[static_cast<size_t>(PanLaneIndex())].get();
  const LaneState* width = laneStates[static_cast<size_t>(PanLaneIndex() + 1)].get();
  if (pan == nullptr || width == nullptr || (isEffect && gain == nullptr)) return;
  const size_t n = left.size();

  // The three steps are per sample and independent between samples, so they
  // run as three passes; constant parameters are evaluated once, and a
  // constant that leaves the signal as it is skips its pass.
  if (gain != nullptr) {
    // A constant gain is already in decibels, so 6 gives a factor of about 2; a curve holds
    // heights that DecibelCurve maps to decibels first.
    if (gain->ReadsConstant()) {
      const double factor = std::exp(gain->value * kDecibelToExponent);
      Scale(left, factor);
      Scale(right, factor);
    } else {
      DecibelCurve curve;
      for (size_t i = 0; i < n; ++i) {
        const double factor = curve.Factor(gain->Height(i));
        left[i] *= factor;
        right[i] *= factor;
      }
    }
  }

  // Pan only turns down the opposite side. Position -0.5 gives h = 0.25, so right is halved and
  // left stays; position 0.5 halves left instead. The centre changes neither.
  const auto panSample = [&](size_t i, double position) {
    const double h = (position + 1.0) * 0.5;
    if (h < 0.5)
      right[i] *= 2.0 * h;
    else
      left[i] *= 2.0 - 2.0 * h;
  };
  if (pan->ReadsConstant()) {
    if ((pan->value + 1.0) * 0.5 != 0.5)
      for (size_t i = 0; i < n; ++i) panSample(i, pan->value);
  } else {
    for (size_t i = 0; i < n; ++i) panSample(i, pan->Height(i) * 2.0 - 1.0);
  }

  // Scales the difference between the channels and keeps their mean. With left 1 and right 0, w =
  // 0.5 gives 0.75 and 0.25, w = 0 gives 0.5 on both, and w = 1 restores the input.
  const auto widenSample = [&](size_t i, double w) {
    const bool leftSilent = std::fabs(left[i]) < kSilentMagnitude;
    const bool rightSilent = std::fabs(right[i]) < kSilentMagnitude;
    if (leftSilent && rightSilent) return;
    const double l = leftSilent ? 0.0 : left[i];
    const double r = rightSilent ? 0.0 : right[i];
    const double mid = (l + r) * 0.5;
    const double side = (l - r) * 0.5 * w;
    left[i] = mid + side;
    right[i] = mid - side;
  };
  if (width->ReadsConstant()) {
    // The constant is a percentage, while a curve's height is used as w directly: a constant 100
    // matches a height of 1.
    const double w = width->value / 100.0;
    if (w != 1.0)
      for (size_t i = 0; i < n; ++i) widenSample(i, w);
  } else {
    for (size_t i = 0; i < n; ++i) widenSample(i, width->Height(i));
  }
}

void DeviceDSP::ApplyVolume(std::vector<double>& left, std::vector<double>& right) const {
  if (right.size() != left.size()) right.resize(left.size(), 0.0);
  if (laneStates.empty() || laneStates[0] == nullptr) return;
  const LaneState& level = *laneStates[0];
  if (level.ReadsConstant()) {
    // Lane 0 means different things: for an effect it is the linear mix share, for a source a
    // level in decibels, where 0 dB gives factor 1.
    const double factor = isEffect ? level.value : std::exp(level.value * kDecibelToExponent);
    Scale(left, factor);
    Scale(right, factor);
    return;
  }
  DecibelCurve curve;
  for (size_t i = 0; i < left.size(); ++i) {
    const double height = level.Height(i);
    const double factor = isEffect ? height : curve.Factor(height);
    left[i] *= factor;
    right[i] *= factor;
  }
}

void DeviceDSP::MixDryWet(std::vector<double>& outLeft, std::vector<double>& dryLeft, std::vector<double>& wetLeft,
                          std::vector<double>& outRight, std::vector<double>& dryRight,
                          std::vector<double>& wetRight) const {
  const size_t count = wetLeft.size();
  // `wetLeft` sets the length for all, so the dry and right wet buffers may be resized too. Where
  // out and dry are one buffer, the loops below still work, as each sample is read before it is
  // overwritten.
  for (auto* buffer : {&outLeft, &dryLeft, &outRight, &dryRight, &wetRight})
    if (buffer->size() != count) buffer->resize(count, 0.0);
  if (laneStates.empty() || laneStates[0] == nullptr) {
    // No mix to read: the dry signal passes.
    if (&outLeft != &dryLeft) std::copy(dryLeft.begin(), dryLeft.end(), outLeft.begin());
    // Skipped for a shared buffer, as std::copy must not be given a destination that starts inside
    // its source range.
    if (&outRight != &dryRight) std::copy(dryRight.begin(), dryRight.end(), outRight.begin());
    return;
  }
  const LaneState& mix = *laneStates[0];
  if (!isEffect) {
    for (size_t i = 0; i < count; ++i) {
      outLeft[i] = dryLeft[i] + wetLeft[i];
      outRight[i] = dryRight[i] + wetRight[i];
    }
    return;
  }
  // The wet signal was already scaled by the mix in ApplyVolume. A constant
  // mix of 1 keeps the wet signal alone and one of 0 the dry signal alone.
  const bool constant = mix.ReadsConstant();
  const double constantDry = 1.0 - mix.value;
  if (constant && constantDry == 0.0) {
    std::copy(wetLeft.begin(), wetLeft.end(), outLeft.begin());
    std::copy(wetRight.begin(), wetRight.end(), outRight.begin());
    return;
  }
  // The wet signal is still added here; with a mix of 0, ApplyVolume has multiplied it by 0.
  if (constant && constantDry == 1.0) {
    for (size_t i = 0; i < count; ++i) {
      outLeft[i] = dryLeft[i] + wetLeft[i];
      outRight[i] = dryRight[i] + wetRight[i];
    }
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    // With a mix of 0.3 the dry signal is scaled by 0.7 and added to a wet signal that already
    // carries its 0.3.
    const double dry = constant ? constantDry : 1.0 - mix.Height(i);
    outLeft[i] = dry * dryLeft[i] + wetLeft[i];
    outRight[i] = dry * dryRight[i] + wetRight[i];
  }
}

void DeviceDSP::SumNormalized(std::vector<double>& destination, const std::vector<double>& a,
                              const std::vector<double>& b, int count) {
  if (count < 0 || static_cast<size_t>(count) > a.size() || static_cast<size_t>(count) > b.size()) return;
  // Both peaks are measured before the sum is written, so `destination` may be one of the inputs.
  // They cover the whole inputs, including samples past `count`.
  const double peakA = MaxMagnitude(a, a.size());
  const double peakB = MaxMagnitude(b, b.size());
  const size_t n = static_cast<size_t>(count);
  destination.resize(n);
  for (size_t i = 0; i < n; ++i) destination[i] = a[i] + b[i];
  // Input peaks of 0.8 and 0.5 with a sum peaking at 1.0 give 0.8. A silent sum divides by zero,
  // giving infinity or, with silent inputs, NaN; the test below turns both into 1.
  double factor = std::max(peakA, peakB) / MaxMagnitude(destination, n);
  if (!std::isfinite(factor)) factor = 1.0;
  Scale(destination, factor);
}

}  // namespace VELMOR
