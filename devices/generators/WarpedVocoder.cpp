// The phase vocoder along warped time. Thread: any (see WarpedVocoder.h).
//
// Why frame 0 keeps its phases: S at T(first) then holds the sound as it
// starts, so a read of S at the new pitch starts the way the signal does.
// Turning every frame on from a frame far before the start (whose phases
// say nothing of it) shifts each partial's phase at the start by its
// frequency times how far the frames moved: a step and a turned-over first
// swing. Why the weight fades at the sound's ends: a frame cut off there is
// no longer one windowed stretch of a sound, and turning its bins spreads
// the cut; the frames whose cut lies further away carry those samples
// instead.
#include "devices/generators/WarpedVocoder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "devices/effects/ComplexFFT.h"

namespace VELMOR {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Peaks this far below a frame's loudest bin (in power) are left out.
constexpr double kPeakFloor = 1e-24;
// Positions of S covered by less window weight than this stay silent.
constexpr double kLeastWeight = 1e-3;

double PrincipalArgument(double a) noexcept { return a - kTwoPi * std::floor((a + std::numbers::pi) / kTwoPi); }

// One frame's spectrum turned for its new place: every peak's phase goes on
// from the frame beside it as turned by the peak's frequency (measured
// against that frame as read, `hop` samples away: negative when walking
// backwards) times `moved`; each bin turns with the peak of its region
// (regions end at the quietest bin between two peaks). The first frame
// turned, and a peak the frame beside did not sound at, keep their phases.
class PeakPhases {
 public:
  explicit PeakPhases(int bins)
      : mPower(static_cast<size_t>(bins)),
        mPreviousIn(mPower.size()),
        mPreviousOut(mPower.size()),
        mInput(mPower.size()) {}

  void Turn(Complex* bins, int hop, double moved) {
    const int count = static_cast<int>(mPower.size());
    double top = 0.0;
    for (int k = 0; k < count; ++k) top = std::max(top, mPower[static_cast<size_t>(k)] = std::norm(bins[k]));
    mPeaks.clear();
    for (int k = 0; k < count; ++k) {
      const double p = mPower[static_cast<size_t>(k)];
      if (p == 0.0 || p <= top * kPeakFloor) continue;
      if ((k == 0 || p > mPower[static_cast<size_t>(k - 1)]) &&
          (k + 1 == count || p >= mPower[static_cast<size_t>(k + 1)]))
        mPeaks.push_back(k);
    }
    std::copy(bins, bins + count, mInput.begin());
    const int frame = 2 * (count - 1);
    int done = -1;
    for (size_t q = 0; q < mPeaks.size(); ++q) {
      const int k = mPeaks[q];
      int end = count - 1;
      if (q + 1 < mPeaks.size()) {
        end = k;
        for (int b = k; b <= mPeaks[q + 1]; ++b)
          if (mPower[static_cast<size_t>(b)] < mPower[static_cast<size_t>(end)]) end = b;
      }
      const double phase = std::arg(mInput[static_cast<size_t>(k)]);
      double next = phase;
      if (mStarted && std::abs(mPreviousOut[static_cast<size_t>(k)]) > 0.0) {
        const double expected = kTwoPi * k * hop / frame;
        const double step = PrincipalArgument(phase - std::arg(mPreviousIn[static_cast<size_t>(k)]) - expected);
        const double frequency = (expected + step) / hop;
        next = std::arg(mPreviousOut[static_cast<size_t>(k)]) + frequency * moved;
      }
      const Complex turn = std::polar(1.0, next - phase);
      for (int b = done + 1; b <= end; ++b) bins[b] *= turn;
      done = end;
    }
    // Bins of no region (a silent frame) stay silent.
    for (int b = done + 1; b < count; ++b) bins[b] = 0.0;
    std::copy(bins, bins + count, mPreviousOut.begin());
    std::swap(mPreviousIn, mInput);  // this frame is the one beside the next
    mStarted = true;
  }

 private:
  std::vector<double> mPower;
  std::vector<Complex> mPreviousIn, mPreviousOut, mInput;  // the frame beside as read and as turned; this one
  std::vector<int> mPeaks;
  bool mStarted = false;
};

// 0 ... 1 over `samples` samples (a raised cosine), for the count of
// sounding samples up to and including this one.
double FadeIn(long long counted, long long samples) noexcept {
  if (counted >= samples) return 1.0;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(counted) / static_cast<double>(samples));
}

}  // namespace

WarpedTime::WarpedTime(std::vector<double> stepFactors, int stepSamples, size_t n)
    : mFactors(std::move(stepFactors)), mStep(std::max(1, stepSamples)), mTimes(n + 1, 0.0) {
  if (mFactors.empty()) mFactors.push_back(1.0);
  for (size_t i = 0; i < n; ++i) mTimes[i + 1] = mTimes[i] + FactorAt(static_cast<long long>(i));
}

double WarpedTime::FactorAt(long long i) const noexcept {
  const long long steps = static_cast<long long>(mFactors.size());
  return mFactors[static_cast<size_t>(std::clamp(i / mStep, 0LL, steps - 1))];
}

double WarpedTime::At(long long i) const noexcept {
  const long long n = static_cast<long long>(mTimes.size()) - 1;
  if (i < 0) return static_cast<double>(i) * FactorAt(0);
  if (i > n) return mTimes.back() + static_cast<double>(i - n) * FactorAt(n - 1);
  return mTimes[static_cast<size_t>(i)];
}

void StretchedSignal::Add(const StretchedSignal& piece) {
  const long long end = start + static_cast<long long>(samples.size());
  const long long pieceEnd = piece.start + static_cast<long long>(piece.samples.size());
  for (long long p = std::max(start, piece.start); p < std::min(end, pieceEnd); ++p)
    samples[static_cast<size_t>(p - start)] += piece.samples[static_cast<size_t>(p - piece.start)];
}

double StretchedSignal::CatmullRomAt(std::span<const double> samples, double position) noexcept {
  const double floor = std::floor(position);
  const long long i = static_cast<long long>(floor);
  const double t = position - floor;
  const auto s = [&](long long k) {
    return k >= 0 && k < static_cast<long long>(samples.size()) ? samples[static_cast<size_t>(k)] : 0.0;
  };
  const double y0 = s(i - 1), y1 = s(i), y2 = s(i + 1), y3 = s(i + 2);
  const double c1 = 0.5 * (y2 - y0);
  const double c2 = y0 - 2.5 * y1 + 2.0 * y2 - 0.5 * y3;
  const double c3 = 0.5 * (y3 - y0) + 1.5 * (y1 - y2);
  return ((c3 * t + c2) * t + c1) * t + y1;
}

StretchedSignal StretchFrames(std::span<const double> sound, long long first, const WarpedTime& warp, int frame,
                              int hop) {
  const long long last = first + static_cast<long long>(sound.size()) - 1;
  const int half = frame / 2;
  const long long fade = std::max(1, frame / 16);
  std::vector<double> window(static_cast<size_t>(frame));
  for (int j = 0; j < frame; ++j) window[static_cast<size_t>(j)] = 0.5 - 0.5 * std::cos(kTwoPi * j / frame);

  // The frames whose windows reach into the sound, and the part of S they
  // cover.
  const long long before = half / hop - 1;
  const long long after = (last - first + half) / hop;
  const auto centre = [&](long long k) { return first + k * hop; };
  const auto placed = [&](long long k) { return std::llround(warp.At(centre(k))); };
  StretchedSignal stretched;
  stretched.start = placed(-before) - half;
  stretched.samples.assign(static_cast<size_t>(placed(after) + half - stretched.start), 0.0);
  std::vector<double> weight(stretched.samples.size(), 0.0);

  const RealFFT fft(frame);
  RealBlock block(frame);
  ComplexBlock bins(half + 1);
  double* x = block.Data();
  const auto render = [&](long long k, PeakPhases& phases, long long beside) {
    const long long c = centre(k);
    // The frame's samples j from ... to - 1 are the sound's.
    const int from = static_cast<int>(std::clamp(first - (c - half), 0LL, static_cast<long long>(frame)));
    const int to = static_cast<int>(std::clamp(last + 1 - (c - half), 0LL, static_cast<long long>(frame)));
    std::fill(x, x + frame, 0.0);
    for (int j = from; j < to; ++j)
      x[j] = sound[static_cast<size_t>(c - half + j - first)] * window[static_cast<size_t>(j)];
    fft.Forward(block, bins);
    phases.Turn(bins.Data(), static_cast<int>(c - centre(beside)), static_cast<double>(placed(k) - placed(beside)));
    fft.Inverse(bins, block);
    double* sum = stretched.samples.data() + (placed(k) - half - stretched.start);
    double* weights = weight.data() + (placed(k) - half - stretched.start);
    for (int j = from; j < to; ++j) {
      const long long i = c - half + j;
      const double w = window[static_cast<size_t>(j)] * FadeIn(i - first + 1, fade) * FadeIn(last - i + 1, fade);
      sum[j] += x[j] / frame * w;
      weights[j] += w * window[static_cast<size_t>(j)];
    }
  };
  PeakPhases forwards(half + 1);
  render(0, forwards, 0);
  PeakPhases backwards = forwards;
  for (long long k = -1; k >= -before; --k) render(k, backwards, k + 1);
  for (long long k = 1; k <= after; ++k) render(k, forwards, k - 1);

  const long long onset = static_cast<long long>(std::floor(warp.At(first)));
  for (size_t p = 0; p < weight.size(); ++p) {
    const bool sounds = weight[p] > kLeastWeight && stretched.start + static_cast<long long>(p) >= onset;
    stretched.samples[p] = sounds ? stretched.samples[p] / weight[p] : 0.0;
  }
  return stretched;
}

int HopFor(int frame, double highestFactor) noexcept {
  int hop = frame / 8;
  while (hop > frame / 64 && hop * highestFactor > frame / 4) hop /= 2;
  return std::max(1, hop);
}

}  // namespace VELMOR
