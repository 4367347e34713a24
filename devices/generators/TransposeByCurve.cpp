// The pitch-curve transposer. Thread: render (see TransposeByCurve.h).
//
// A phase vocoder over the whole signal, then a read along warped time
// (WarpedVocoder.h). The factors set a warped time axis T; frames of the
// signal are placed at T of their centres in a stretched signal S that
// keeps the signal's frequencies with its timing bent by T. Output sample i
// reads S at T(i): where the factor is f, S passes f times as fast, which
// multiplies every frequency by f and puts input sample i's sound at output
// sample i. No delay is left.
//
// A kick's first milliseconds, treated as an attack:
// - Frames of 4096 samples (43 ms at 96 kHz) resolve a kick's low partials,
//   but spread a click over their length. So the highs of every click (the
//   signal above 1/80 of the sampling rate, 1.2 kHz at 96 kHz, split with no
//   phase shift) take frames of 256 samples instead, from the click's first
//   sample on, and hand back to the long frames over kClickFadeSamples once
//   the click has died down. A click is a sudden rise of the highs that falls
//   back within 10 ms; highs that stay (a square wave's edges) are no click,
//   and keep the long frames' finer partials.
// - The frames of each stretch start at its first sample with the phases
//   they were analysed with, and nothing of them reaches S before T of that
//   sample: no pre-echo, and the silence before the sound stays silent.
// - Over the first kAttackSamples the output turns from a plain read of the
//   signal at the new pitch (the input sampled along T from its first sample:
//   exactly what a sound starting there would give at the new pitch, until
//   its own pitch moves) to the vocoder's: no step at the onset, and the
//   first swing goes the way the signal's does.
#include "devices/generators/TransposeByCurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "devices/generators/WarpedVocoder.h"

namespace VELMOR {

double CentsToFactor(double cents) noexcept { return std::pow(2.0, (cents / 100.0) / 12.0); }

namespace {

// The samples of a signal from the first that sounds to the last, or a
// stretch of them.
struct SoundingSpan {
  long long first = 0;
  long long last = -1;
};

constexpr int kLongFrameSamples = 4096;
constexpr int kShortFrameSamples = 256;
constexpr double kSplitCycles = 1.0 / 80.0;  // per sample
constexpr long long kSplitMargin = 1024;     // the split filter's settling, either side of a click
constexpr long long kClickFadeSamples = 384;
constexpr long long kAttackSamples = 192;
// Clicks: blocks of highs whose energy rises kClickRise-fold over the
// loudest block of the kClickLookBlocks before, and that fall back within
// kClickLongestBlocks.
constexpr long long kClickBlock = 32;
constexpr double kClickRise = 10.0;
constexpr size_t kClickLookBlocks = 60;
constexpr size_t kClickLongestBlocks = 30;
constexpr double kMinFactor = 1.0 / 16.0;
constexpr double kMaxFactor = 16.0;

double CentsAt(double value, double minCents, double maxCents) noexcept {
  return minCents + value * (maxCents - minCents);
}

// Four octaves either way; a factor that is not a finite positive number is 1.
double HeldTransposeFactor(double factor) noexcept {
  if (!std::isfinite(factor) || factor <= 0.0) return 1.0;
  return std::clamp(factor, kMinFactor, kMaxFactor);
}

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

// The clicks within the sounding span: from the block of highs (the
// signal's second difference, which puts nothing of a click ahead of it)
// that rises, moved to its first sample that stands out, to the block where
// they fall to a hundredth of their peak or to four times the loudest block
// before. The first sample that sounds rises over silence.
std::vector<SoundingSpan> Clicks(std::span<const double> signal, SoundingSpan sounding) {
  const auto highs = [&](long long i) {
    const auto at = [&](long long j) { return j >= 0 && j <= sounding.last ? signal[static_cast<size_t>(j)] : 0.0; };
    return at(i) - 2.0 * at(i - 1) + at(i - 2);
  };
  std::vector<double> energy;
  for (long long i = sounding.first; i <= sounding.last; i += kClickBlock) {
    double e = 0.0;
    for (long long j = i; j < std::min(i + kClickBlock, sounding.last + 1); ++j) e += highs(j) * highs(j);
    energy.push_back(e);
  }
  const double loudest = *std::max_element(energy.begin(), energy.end());
  std::vector<SoundingSpan> clicks;
  for (size_t k = 0; k < energy.size(); ++k) {
    const auto look = energy.begin() + static_cast<std::ptrdiff_t>(k > kClickLookBlocks ? k - kClickLookBlocks : 0);
    const double background = k == 0 ? 0.0 : *std::max_element(look, energy.begin() + static_cast<std::ptrdiff_t>(k));
    if (energy[k] < kClickRise * background || energy[k] <= 1e-6 * loudest) continue;
    double peak = energy[k];
    size_t end = k + 1;
    for (; end < energy.size() && end <= k + kClickLongestBlocks; ++end) {
      peak = std::max(peak, energy[end]);
      if (energy[end] <= std::max(0.01 * peak, 4.0 * background)) break;
    }
    if (end > k + kClickLongestBlocks) continue;  // highs that stay
    long long at = sounding.first + static_cast<long long>(k) * kClickBlock;
    if (k > 0) {
      const double threshold = std::sqrt(kClickRise * background / static_cast<double>(kClickBlock));
      for (long long i = at - kClickBlock; i < at + kClickBlock; ++i) {
        if (std::fabs(highs(i)) <= threshold) continue;
        at = i;
        break;
      }
    }
    clicks.push_back({at, std::min(sounding.last, sounding.first + static_cast<long long>(end + 1) * kClickBlock - 1)});
    k = end;
  }
  return clicks;
}

// The signal above the split over [from, to]: a fourth-order Butterworth
// low-pass run forwards and backwards (no phase shift) over the stretch and
// kSplitMargin either side, taken from the signal. Index 0 is `from`.
std::vector<double> HighsOver(std::span<const double> signal, long long from, long long to) {
  const long long a = std::max(0LL, from - kSplitMargin);
  const long long b = std::min(static_cast<long long>(signal.size()) - 1, to + kSplitMargin);
  std::vector<double> low(signal.begin() + a, signal.begin() + b + 1);
  const double w = 2.0 * std::numbers::pi * kSplitCycles;
  for (double q : {0.54119610014619698, 1.3065629648763766}) {
    const double alpha = std::sin(w) / (2.0 * q), c = std::cos(w), a0 = 1.0 + alpha;
    const double b0 = (1.0 - c) / 2.0 / a0, b1 = (1.0 - c) / a0, b2 = b0;
    const double a1 = -2.0 * c / a0, a2 = (1.0 - alpha) / a0;
    const auto run = [&](auto begin, auto end) {
      double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
      for (auto it = begin; it != end; ++it) {
        const double y = b0 * *it + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = *it;
        y2 = y1;
        y1 = y;
        *it = y;
      }
    };
    run(low.begin(), low.end());
    run(low.rbegin(), low.rend());
  }
  std::vector<double> highs(static_cast<size_t>(to - from + 1));
  for (long long i = from; i <= to; ++i)
    highs[static_cast<size_t>(i - from)] = signal[static_cast<size_t>(i)] - low[static_cast<size_t>(i - a)];
  return highs;
}

}  // namespace

std::vector<double> TransposeByCurve(const std::vector<double>& signal, std::span<const double> pitchTable,
                                     double minCents, double maxCents) {
  if (pitchTable.empty()) return signal;
  const size_t n = signal.size();
  if (n == 0) return {};
  const auto sounds = [](double x) { return x != 0.0; };
  const auto firstIt = std::find_if(signal.begin(), signal.end(), sounds);
  if (firstIt == signal.end()) return std::vector<double>(n, 0.0);
  const SoundingSpan sounding{
      firstIt - signal.begin(),
      static_cast<long long>(n) - 1 - (std::find_if(signal.rbegin(), signal.rend(), sounds) - signal.rbegin())};
  std::vector<double> factors = StepFactors(n, pitchTable, minCents, maxCents);
  const double highest = *std::max_element(factors.begin(), factors.end());
  const WarpedTime warp(std::move(factors), kTransposeStepSamples, n);

  // The highs of every click go apart (until the next click at the latest);
  // the rest keeps the long frames.
  std::vector<SoundingSpan> clicks = Clicks(signal, sounding);
  std::vector<double> rest = signal;
  std::vector<std::vector<double>> clickHighs;
  for (size_t c = 0; c < clicks.size(); ++c) {
    SoundingSpan& click = clicks[c];
    const long long held = click.last;
    click.last = std::min(sounding.last, held + kClickFadeSamples);
    if (c + 1 < clicks.size()) click.last = std::min(click.last, clicks[c + 1].first - 1);
    clickHighs.push_back(HighsOver(signal, click.first, click.last));
    for (long long i = click.first; i <= click.last; ++i) {
      const double after = static_cast<double>(std::max(0LL, i - held));
      double& highs = clickHighs.back()[static_cast<size_t>(i - click.first)];
      highs *= 0.5 + 0.5 * std::cos(std::numbers::pi * after / static_cast<double>(kClickFadeSamples + 1));
      rest[static_cast<size_t>(i)] -= highs;
    }
  }
  const std::span<const double> sound(rest.data() + sounding.first,
                                      static_cast<size_t>(sounding.last - sounding.first + 1));
  StretchedSignal stretched =
      StretchFrames(sound, sounding.first, warp, kLongFrameSamples, HopFor(kLongFrameSamples, highest));
  for (size_t c = 0; c < clicks.size(); ++c)
    stretched.Add(
        StretchFrames(clickHighs[c], clicks[c].first, warp, kShortFrameSamples, HopFor(kShortFrameSamples, highest)));

  std::vector<double> out(n, 0.0);
  const double start = warp.At(sounding.first);
  for (long long i = sounding.first; i <= sounding.last; ++i) {
    double y = stretched.At(warp.At(i));
    if (i - sounding.first < kAttackSamples) {
      const double vocoder = 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i - sounding.first) /
                                                  static_cast<double>(kAttackSamples));
      const double read =
          StretchedSignal::CatmullRomAt(signal, static_cast<double>(sounding.first) + warp.At(i) - start);
      y = vocoder * y + (1.0 - vocoder) * read;
    }
    out[static_cast<size_t>(i)] = y;
  }
  return out;
}

}  // namespace VELMOR
