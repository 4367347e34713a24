// The pitch-curve transposer. Thread: render (see TransposeByCurve.h).
//
// A phase vocoder over the whole signal, then a read along warped time.
// The factors set a warped time axis, T(0) = 0 and T(i + 1) = T(i) +
// factor(i). Frames of the signal (Hann windows of kFrameSamples, every hop
// samples) are placed at T of their centres in a stretched signal S: each
// frame keeps its own frequencies, and the phase of each spectral peak goes
// on from the frame before by the peak's frequency times the distance the
// frame moved (the bins around a peak turn with it, which keeps their
// relation to the peak). S thus holds the signal with its timing bent by T
// and its pitch unchanged. Output sample i reads S at T(i): where the
// factor is f, S passes f times as fast, which multiplies every frequency
// by f and puts input sample i's sound at output sample i. No delay is left,
// and the silence before the first sample that sounds and after the last
// stays silent.
#include "devices/generators/TransposeByCurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "devices/effects/ComplexFFT.h"

namespace VELMOR {

double CentsToFactor(double cents) noexcept { return std::pow(2.0, (cents / 100.0) / 12.0); }

namespace {

constexpr int kFrameSamples = 4096;
constexpr double kMinFactor = 1.0 / 16.0;
constexpr double kMaxFactor = 16.0;
// Peaks this far below a frame's loudest bin (in power) are left out.
constexpr double kPeakFloor = 1e-24;
// Positions of S covered by less window weight than this stay silent.
constexpr double kLeastWeight = 1e-3;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double CentsAt(double value, double minCents, double maxCents) noexcept {
  return minCents + value * (maxCents - minCents);
}

// Four octaves either way; a factor that is not a finite positive number is 1.
double HeldTransposeFactor(double factor) noexcept {
  if (!std::isfinite(factor) || factor <= 0.0) return 1.0;
  return std::clamp(factor, kMinFactor, kMaxFactor);
}

double PrincipalArgument(double a) noexcept { return a - kTwoPi * std::floor((a + std::numbers::pi) / kTwoPi); }

// The factor of every step of kTransposeStepSamples: the mean of the table
// over the step (past its end, its last value).
std::vector<double> StepFactors(size_t n, std::span<const double> table, double minCents, double maxCents) {
  const size_t step = kTransposeStepSamples;
  const size_t last = table.size() - 1;
  std::vector<double> factors((n + step - 1) / step);
  for (size_t s = 0; s < factors.size(); ++s) {
    const size_t from = s * step, to = std::min(n, from + step);
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += table[std::min(i, last)];
    factors[s] = HeldTransposeFactor(CentsToFactor(CentsAt(sum / static_cast<double>(to - from), minCents, maxCents)));
  }
  return factors;
}

// Warped time at every sample 0 ... n, and beyond both ends at the first
// and last factor.
class WarpedTime {
 public:
  WarpedTime(const std::vector<double>& stepFactors, size_t n) : mFactors(stepFactors), mTimes(n + 1, 0.0) {
    for (size_t i = 0; i < n; ++i) mTimes[i + 1] = mTimes[i] + FactorAt(static_cast<long long>(i));
  }
  double FactorAt(long long i) const noexcept {
    const long long steps = static_cast<long long>(mFactors.size());
    return mFactors[static_cast<size_t>(std::clamp(i / kTransposeStepSamples, 0LL, steps - 1))];
  }
  double At(long long i) const noexcept {
    const long long n = static_cast<long long>(mTimes.size()) - 1;
    if (i < 0) return static_cast<double>(i) * FactorAt(0);
    if (i > n) return mTimes.back() + static_cast<double>(i - n) * FactorAt(n - 1);
    return mTimes[static_cast<size_t>(i)];
  }

 private:
  const std::vector<double>& mFactors;
  std::vector<double> mTimes;
};

// The stretched signal S from position `start` on.
struct Stretched {
  long long start = 0;
  std::vector<double> samples;
  // Catmull-Rom read at position p (outside S: silence).
  double At(double p) const noexcept {
    const double q = p - static_cast<double>(start);
    const double floor = std::floor(q);
    const long long i = static_cast<long long>(floor);
    const double t = q - floor;
    const auto s = [&](long long k) {
      return k >= 0 && k < static_cast<long long>(samples.size()) ? samples[static_cast<size_t>(k)] : 0.0;
    };
    const double y0 = s(i - 1), y1 = s(i), y2 = s(i + 1), y3 = s(i + 2);
    const double c1 = 0.5 * (y2 - y0);
    const double c2 = y0 - 2.5 * y1 + 2.0 * y2 - 0.5 * y3;
    const double c3 = 0.5 * (y3 - y0) + 1.5 * (y1 - y2);
    return ((c3 * t + c2) * t + c1) * t + y1;
  }
};

// One frame's spectrum turned for its new place: every peak's phase goes on
// from `previousOut` by the peak's frequency (measured against `previousIn`,
// `hop` samples before) times `moved`; each bin turns with the peak of its
// region (regions end at the quietest bin between two peaks).
class PeakPhases {
 public:
  explicit PeakPhases(int bins)
      : mPower(static_cast<size_t>(bins)), mPreviousIn(mPower.size()), mPreviousOut(mPower.size()), mInput(mPower.size()) {}

  void Turn(Complex* bins, int hop, double moved) {
    const int count = static_cast<int>(mPower.size());
    double top = 0.0;
    for (int k = 0; k < count; ++k) top = std::max(top, mPower[static_cast<size_t>(k)] = std::norm(bins[k]));
    mPeaks.clear();
    for (int k = 0; k < count; ++k) {
      const double p = mPower[static_cast<size_t>(k)];
      if (p == 0.0 || p <= top * kPeakFloor) continue;
      if ((k == 0 || p > mPower[static_cast<size_t>(k - 1)]) && (k + 1 == count || p >= mPower[static_cast<size_t>(k + 1)]))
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
    std::swap(mPreviousIn, mInput);  // this frame is the one before the next
    mStarted = true;
  }

 private:
  std::vector<double> mPower;
  std::vector<Complex> mPreviousIn, mPreviousOut, mInput;  // the frame before as read and as turned; this one
  std::vector<int> mPeaks;
  bool mStarted = false;
};

}  // namespace

std::vector<double> TransposeByCurve(const std::vector<double>& signal, std::span<const double> pitchTable,
                                     double minCents, double maxCents) {
  if (pitchTable.empty()) return signal;
  const size_t n = signal.size();
  if (n == 0) return {};
  const auto sounding = [](double x) { return x != 0.0; };
  const auto firstIt = std::find_if(signal.begin(), signal.end(), sounding);
  if (firstIt == signal.end()) return std::vector<double>(n, 0.0);
  const size_t first = static_cast<size_t>(firstIt - signal.begin());
  const size_t last = n - 1 - static_cast<size_t>(std::find_if(signal.rbegin(), signal.rend(), sounding) - signal.rbegin());
  const std::vector<double> factors = StepFactors(n, pitchTable, minCents, maxCents);
  const WarpedTime warp(factors, n);
  const double highest = *std::max_element(factors.begin(), factors.end());

  constexpr int frame = kFrameSamples;
  constexpr int half = frame / 2;
  // Frames overlap at least four times in S at the highest factor.
  int hop = frame / 8;
  while (hop > 64 && hop * highest > frame / 4) hop /= 2;
  std::vector<double> window(frame);
  for (int j = 0; j < frame; ++j) window[static_cast<size_t>(j)] = 0.5 - 0.5 * std::cos(kTwoPi * j / frame);

  const long long length = static_cast<long long>(n);
  const long long firstCentre = -((half + hop - 1) / hop) * static_cast<long long>(hop);
  const long long lastCentre = length + half;
  Stretched stretched;
  stretched.start = static_cast<long long>(std::floor(warp.At(firstCentre))) - half - 4;
  const long long end = static_cast<long long>(std::ceil(warp.At(lastCentre + hop))) + half + 4;
  stretched.samples.assign(static_cast<size_t>(end - stretched.start), 0.0);
  std::vector<double> weight(stretched.samples.size(), 0.0);

  const RealFFT fft(frame);
  RealBlock block(frame);
  ComplexBlock bins(half + 1);
  PeakPhases phases(half + 1);
  double* x = block.Data();
  long long placedBefore = 0;
  for (long long centre = firstCentre; centre <= lastCentre; centre += hop) {
    for (int j = 0; j < frame; ++j) {
      const long long i = centre - half + j;
      x[j] = i >= 0 && i < length ? signal[static_cast<size_t>(i)] * window[static_cast<size_t>(j)] : 0.0;
    }
    fft.Forward(block, bins);
    const long long placed = std::llround(warp.At(centre));
    phases.Turn(bins.Data(), hop, static_cast<double>(placed - placedBefore));
    placedBefore = placed;
    fft.Inverse(bins, block);
    const long long at = placed - half - stretched.start;
    for (int j = 0; j < frame; ++j) {
      const size_t to = static_cast<size_t>(at + j);
      stretched.samples[to] += x[j] / frame * window[static_cast<size_t>(j)];
      weight[to] += window[static_cast<size_t>(j)] * window[static_cast<size_t>(j)];
    }
  }
  for (size_t i = 0; i < weight.size(); ++i)
    stretched.samples[i] = weight[i] > kLeastWeight ? stretched.samples[i] / weight[i] : 0.0;

  // The timing is kept, so silence before the first sound and after the
  // last stays silent (no frame spreads its sound into it).
  std::vector<double> out(n, 0.0);
  for (size_t i = first; i <= last; ++i) out[i] = stretched.At(warp.At(static_cast<long long>(i)));
  return out;
}

}  // namespace VELMOR
