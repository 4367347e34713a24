// Analyze: normalise and trim the input, find the dominant band per sample
// in a log-spaced band-pass bank, follow it with a tracking band-pass to get
// the fundamental, and read pitch, envelope and phase anchor from the
// fundamental's zero crossings. Thread: any.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "samples/AnalysisMath.h"
#include "samples/PitchCurve.h"
#include "samples/SampleAnalysis.h"

namespace VELMOR::SampleAnalysis {
namespace {

// The state of one analysis: the input, its rate, the span and the result.
struct Run {
  const std::vector<float>& input;
  double rate;
  const AnalysisSettings& settings;
  AnalysisResult r;
  size_t length = 0;  // L: span samples, TrimStart .. TrimEnd - 1

  double TimeOf(double index) const { return index / rate; }
  const float* Span() const { return r.Normalized.data() + r.TrimStart; }

  // Step 2: divide by the peak (unless the input is all but silent).
  void Normalize() {
    r.Normalized = input;
    float peak = 1e-12f;
    for (const float v : input) peak = std::max(peak, std::abs(v));
    r.Peak = peak;
    if (peak > 1e-9f) {
      for (float& v : r.Normalized) v /= peak;
    }
  }

  // Step 3: the samples above the threshold; false when fewer than two.
  bool Trim() {
    const float threshold = static_cast<float>(std::pow(10.0, settings.ThresholdDb / 20.0));
    int64_t first = -1, last = -1;
    for (size_t i = 0; i < r.Normalized.size(); ++i) {
      if (std::abs(r.Normalized[i]) > threshold) {
        if (first < 0) first = static_cast<int64_t>(i);
        last = static_cast<int64_t>(i);
      }
    }
    if (first < 0 || last <= first) return false;
    r.TrimStart = first;
    r.TrimEnd = last;
    length = static_cast<size_t>(last - first);
    return true;
  }

  // Steps 4 to 6: the band edges, the zero-phase band signals and their
  // envelopes of peaks between zero crossings.
  void BuildBands() {
    const int n = std::max(settings.BandCount, 0);
    const double lo = std::log10(20.0), hi = std::log10(rate / 2.0);
    std::vector<double> edges(static_cast<size_t>(n) + 1);
    for (int k = 0; k <= n; ++k) edges[static_cast<size_t>(k)] = std::pow(10.0, lo + k * (hi - lo) / n);

    std::vector<float> forward(length), band(length);
    for (int i = 0; i < n; ++i) {
      const double low = edges[static_cast<size_t>(i)], high = edges[static_cast<size_t>(i) + 1];
      const double centre = std::sqrt(low * high);
      BandPass filter;
      filter.SetCoefficients(centre, rate, centre / (high - low) * settings.BandQ);
      const float* span = Span();
      for (size_t m = 0; m < length; ++m) forward[m] = static_cast<float>(filter.Step(span[m]));
      BandPass backward = filter;
      backward.x1 = backward.x2 = backward.y1 = backward.y2 = 0.0;
      for (size_t m = length; m-- > 0;) band[m] = static_cast<float>(backward.Step(forward[m]));

      BandEnvelope envelope{low, high, {{TimeOf(static_cast<double>(r.TrimStart)), 0.0}}};
      AppendStretchPeaks(ZeroCrossings(band), band.data(), length, 1.0f, static_cast<double>(r.TrimStart), rate,
                         envelope.Points);
      envelope.Points.emplace_back(TimeOf(static_cast<double>(r.TrimStart + static_cast<int64_t>(length))), 0.0);
      std::stable_sort(envelope.Points.begin(), envelope.Points.end(),
                       [](const TimePoint& a, const TimePoint& b) { return a.first < b.first; });
      r.Bands.push_back(std::move(envelope));
    }
  }

  // Step 7: a band's weight at its centre, linear in log frequency.
  static double WeightAt(const std::vector<std::pair<double, double>>& table, double hz) {
    if (hz <= table.front().first) return table.front().second;
    if (hz >= table.back().first) return table.back().second;
    for (size_t i = 1; i < table.size(); ++i) {
      if (hz >= table[i].first) continue;
      const double l0 = std::log10(table[i - 1].first), l1 = std::log10(table[i].first);
      if (l1 - l0 < 1e-9) return table[i - 1].second;
      return table[i - 1].second + (table[i].second - table[i - 1].second) * (std::log10(hz) - l0) / (l1 - l0);
    }
    return table.back().second;
  }

  void WeightBands() {
    if (!settings.Weighting || settings.BandWeights.empty()) return;
    auto table = settings.BandWeights;
    std::stable_sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (BandEnvelope& band : r.Bands) {
      const double w = WeightAt(table, std::sqrt(band.Low * band.High));
      if (std::abs(w - 1.0) <= 1e-6) continue;
      for (TimePoint& p : band.Points) p.second *= w;
    }
  }

  // Step 8: the loudest band at every sample TrimStart .. TrimEnd; on a tie
  // the lower band keeps it.
  void FindDominantBands() {
    r.DominantBand.assign(input.size(), {0.0, 0.0});
    std::vector<PointCursor> cursors;
    cursors.reserve(r.Bands.size());
    for (const BandEnvelope& band : r.Bands) cursors.emplace_back(band.Points);
    for (int64_t l = r.TrimStart; l <= r.TrimEnd; ++l) {
      const double t = TimeOf(static_cast<double>(l));
      double best = -1.0;
      const BandEnvelope* winner = nullptr;
      for (size_t b = 0; b < r.Bands.size(); ++b) {
        const double level = cursors[b].At(t);
        if (level > best) {
          best = level;
          winner = &r.Bands[b];
        }
      }
      if (winner) r.DominantBand[static_cast<size_t>(l)] = {winner->Low, winner->High};
    }
  }

  // Step 9: the dominant band's centre, reduced to steps: runs of one band
  // longer than MinStepMs become plateaus, shorter runs one point.
  void StepPitch() {
    for (int64_t l = r.TrimStart; l <= r.TrimEnd; ++l) {
      const auto& [low, high] = r.DominantBand[static_cast<size_t>(l)];
      if (low > 0.0) r.RawPitch.emplace_back(TimeOf(static_cast<double>(l)), std::sqrt(low * high));
    }
    if (r.RawPitch.size() < 2) {
      r.SteppedPitch = r.RawPitch;
      return;
    }
    const TimePoints& raw = r.RawPitch;
    TimePoints& out = r.SteppedPitch;
    for (size_t i = 0; i < raw.size();) {
      size_t j = i;
      while (j + 1 < raw.size() && raw[j + 1].second == raw[i].second) ++j;
      const double a = raw[i].first, b = raw[j].first, f = raw[i].second;
      if (b - a > settings.MinStepMs / 1000.0) {
        out.emplace_back(a, f);
        out.emplace_back(b, f);
      } else {
        out.emplace_back((a + b) / 2.0, f);
      }
      i = j + 1;
    }
    if (out.front().first - raw.front().first > 1e-9) out.insert(out.begin(), {raw.front().first, out.front().second});
    if (raw.back().first - out.back().first > 1e-9) out.emplace_back(raw.back().first, out.back().second);
  }

  // Step 10: a band-pass whose centre follows SteppedPitch, run at twice the
  // rate forward and then backward (continuing the forward pass's memory).
  void TrackFundamental() {
    const float* span = Span();
    std::vector<double> centre(length);
    PointCursor cursor(r.SteppedPitch);
    for (size_t m = 0; m < length; ++m) centre[m] = cursor.At(TimeOf(static_cast<double>(r.TrimStart + static_cast<int64_t>(m))));

    // Upsampled by two, linearly; the last span sample has no successor and
    // is held for its odd entry.
    const size_t up = 2 * length;
    std::vector<float> signal(up);
    std::vector<double> hz(up);
    for (size_t m = 0; m < length; ++m) {
      const bool last = m + 1 == length;
      signal[2 * m] = span[m];
      signal[2 * m + 1] = last ? span[m] : (span[m] + span[m + 1]) / 2.0f;
      hz[2 * m] = centre[m];
      hz[2 * m + 1] = last ? centre[m] : (centre[m] + centre[m + 1]) / 2.0;
    }

    const double upRate = 2.0 * rate;
    BandPass filter;
    std::vector<float> forward(up);
    for (size_t j = 0; j < up; ++j) {
      filter.SetCoefficients(hz[j], upRate, settings.TrackingQ);
      forward[j] = static_cast<float>(filter.Step(signal[j]));
    }
    std::vector<float> backward(up);
    for (size_t j = up; j-- > 0;) {
      filter.SetCoefficients(hz[j], upRate, settings.TrackingQ);
      backward[j] = static_cast<float>(filter.Step(forward[j]));
    }
    r.Fundamental.resize(length);
    for (size_t n = 0; n < length; ++n) r.Fundamental[n] = backward[2 * n];
  }

  // Step 11.1: neighbouring crossings of the fundamental below half the rate.
  void FindHalfCycles(const std::vector<double>& z) {
    for (size_t i = 0; i + 1 < z.size(); ++i) {
      if (!(z[i + 1] > z[i])) continue;
      const double f = rate / (2.0 * (z[i + 1] - z[i]));
      if (f > 0.0 && f < rate / 2.0) {
        const double start = static_cast<double>(r.TrimStart);
        r.HalfCycles.push_back({TimeOf(start + z[i]), TimeOf(start + z[i + 1]), f});
      }
    }
  }

  // Step 12: the input's peak between crossings of the fundamental.
  void BuildEnvelope(const std::vector<double>& z) {
    r.Envelope.emplace_back(TimeOf(static_cast<double>(r.TrimStart)), 0.0);
    AppendStretchPeaks(z, input.data() + r.TrimStart, length, r.Peak, static_cast<double>(r.TrimStart), rate, r.Envelope);
    r.Envelope.emplace_back(TimeOf(static_cast<double>(r.TrimEnd)), 0.0);
    std::stable_sort(r.Envelope.begin(), r.Envelope.end(),
                     [](const TimePoint& a, const TimePoint& b) { return a.first < b.first; });
  }

  // Step 13: the last envelope point at a third of the greatest level, moved
  // to the nearest crossing; a falling fundamental there starts at pi.
  void FindPhaseAnchor(const std::vector<double>& z) {
    r.PhaseAnchor = r.Envelope.size() < 2 ? 0.0 : TimeOf(static_cast<double>(r.TrimStart));
    double peak = 0.0;
    for (const TimePoint& p : r.Envelope) peak = std::max(peak, p.second);
    if (peak >= 1e-9) {
      for (auto p = r.Envelope.rbegin(); p != r.Envelope.rend(); ++p) {
        if (p->second >= peak / 3.0) {
          r.PhaseAnchor = p->first;
          break;
        }
      }
      double nearest = -1.0, distance = 0.0;
      for (const double c : z) {
        const double t = TimeOf(static_cast<double>(r.TrimStart) + c);
        const double d = std::abs(t - r.PhaseAnchor);
        if (nearest < 0.0 || d < distance) {
          nearest = t;
          distance = d;
        }
      }
      if (nearest >= 0.0) r.PhaseAnchor = nearest;
    }
    const int64_t i = std::clamp<int64_t>(static_cast<int64_t>(std::llround(r.PhaseAnchor * rate)) - r.TrimStart, 0,
                                          static_cast<int64_t>(length) - 1);
    const bool falling = i + 1 < static_cast<int64_t>(length) && r.Fundamental[static_cast<size_t>(i + 1)] < 0.0f;
    r.PhaseOffset = falling ? std::numbers::pi : 0.0;
  }
};

}  // namespace

AnalysisResult Analyzer::Analyze(const std::vector<float>& input, double rate, const AnalysisSettings& settings) const {
  if (input.empty() || !(rate > 0.0) || !std::isfinite(rate)) return {};
  Run run{input, rate, settings, {}};
  run.Normalize();
  if (!run.Trim()) return {};
  run.BuildBands();
  run.WeightBands();
  run.FindDominantBands();
  run.StepPitch();
  if (run.r.SteppedPitch.empty()) return {};
  run.TrackFundamental();

  const std::vector<double> z = ZeroCrossings(run.r.Fundamental);
  run.FindHalfCycles(z);
  if (run.r.HalfCycles.size() < 2) return {};
  run.r.Pitch = PitchFromHalfCycles(run.r.HalfCycles);
  run.BuildEnvelope(z);
  run.FindPhaseAnchor(z);
  if (settings.HoldTail) {
    HoldTail(run.r.Pitch, run.r.HalfCycles, run.r.Envelope, settings.TailDb, run.TimeOf(static_cast<double>(run.r.TrimEnd)),
             rate);
  }
  return std::move(run.r);
}

}  // namespace VELMOR::SampleAnalysis
