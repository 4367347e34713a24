// The wave selector's signal core. Thread: render (see WaveSelectorRender.h).
#include "devices/generators/WaveSelectorRender.h"

#include <algorithm>
#include <cmath>

#include "foundation/NumericHelpers.h"

namespace VELMOR {
namespace {

// Where between u and v the signal crosses zero (0..1 past u); false when
// it does not.
bool CrossingBetween(double u, double v, double& where) noexcept {
  // The share of the straight line from u to v that lies before zero: u = 1 and v = -3 give 1 / 4
  // = 0.25.
  if (u * v < 0.0) {
    where = std::fabs(u) / (std::fabs(u) + std::fabs(v));
    return true;
  }
  // A zero sample between two non-zero ones is reported by both of its pairs, here as 0 past
  // itself and below as 1 past its neighbour. Two zeros in a row report nothing.
  if (u == 0.0 && v != 0.0) {
    where = 0.0;
    return true;
  }
  if (u != 0.0 && v == 0.0) {
    where = 1.0;
    return true;
  }
  return false;
}

// Resampled to 2049 values, the last dropped.
std::vector<double> ToCycleLength(const std::vector<double>& s) {
  std::vector<double> out = ResampleMonotone(s, kSelectedCycleLength + 1);
  out.pop_back();
  return out;
}

}  // namespace

std::vector<double> ZeroCrossings(std::span<const double> x, const RenderStop& stop) {
  std::vector<double> crossings;
  for (size_t i = 1; i < x.size(); ++i) {
    double where = 0.0;
    // Positions ascend but may repeat: 1, 0, -1 gives 1.0 twice. NearestCrossing needs only the
    // ascending order.
    if (CrossingBetween(x[i - 1], x[i], where)) crossings.push_back(static_cast<double>(i - 1) + where);
    if (RenderStopped(stop)) return {};
  }
  return crossings;
}

double NearestCrossing(const std::vector<double>& crossings, double at) noexcept {
  // The first crossing at or after `at`; the only other candidate is the one just before it. With
  // crossings at 10 and 20, 15 is equally far from both and gives 10.
  const auto upper = std::lower_bound(crossings.begin(), crossings.end(), at);
  if (upper == crossings.begin()) return *upper;
  if (upper == crossings.end()) return crossings.back();
  const double below = *(upper - 1);
  return at - below <= *upper - at ? below : *upper;
}

std::vector<double> TurnToZeroCrossing(const std::vector<double>& c) {
  const long long m = static_cast<long long>(c.size());
  if (m < 2) return c;
  double offset = 0.0;
  bool found = false;
  // Each round tests one pair going forwards from index 0 and one going backwards across the
  // cycle's seam. By m / 2 the two walks have met, so every pair has been seen.
  for (long long r = 0; r <= m / 2 && !found; ++r) {
    double wf = 0.0, wg = 0.0;
    const bool forward = CrossingBetween(c[static_cast<size_t>(r)], c[static_cast<size_t>((r + 1) % m)], wf);
    const long long b = ((m - 1 - r) % m + m) % m;
    const bool backward = CrossingBetween(c[static_cast<size_t>(b)], c[static_cast<size_t>((m - r) % m)], wg);
    const double f = static_cast<double>(r) + wf;
    // The backward position is counted from index 0, so it is zero or negative: for m = 8 and r =
    // 0 the pair is (7, 0), and wg = 0.25 gives 7.25 - 8 = -0.75.
    const double g = static_cast<double>(m - 1 - r) + wg - static_cast<double>(m);
    if (forward) {
      offset = backward && std::fabs(g) < std::fabs(f) ? g : f;
      found = true;
    } else if (backward) {
      offset = g;
      found = true;
    }
  }
  if (!found) return c;
  std::vector<double> out(c.size());
  for (long long j = 0; j < m; ++j) {
    // fmod keeps the sign of its first argument, so a negative offset needs m added to come back
    // into the cycle.
    double d = std::fmod(static_cast<double>(j) + offset, static_cast<double>(m));
    if (d < 0.0) d += static_cast<double>(m);
    long long k = static_cast<long long>(std::floor(d));
    const double t = d - static_cast<double>(k);
    // A tiny negative d plus m can round to exactly m, which would index one past the end.
    k = std::clamp(k, 0LL, m - 1);
    out[static_cast<size_t>(j)] = (1.0 - t) * c[static_cast<size_t>(k)] + t * c[static_cast<size_t>((k + 1) % m)];
  }
  return out;
}

SelectedCycle SelectCycle(std::span<const double> x, double waveStart, double waveEnd, bool atZeroCrossing,
                          bool distortionOwner, const RenderStop& stop) {
  SelectedCycle result;
  const size_t n = x.size();
  if (n == 0) return result;
  const std::vector<double> crossings = ZeroCrossings(x, stop);
  double a = waveStart * static_cast<double>(n);
  double b = waveEnd * static_cast<double>(n);
  if (atZeroCrossing && !crossings.empty()) {
    // Both ends may land on the same crossing. The cut is then empty: cutStart equals cutEnd,
    // `cut` is true and the cycle stays empty.
    a = NearestCrossing(crossings, a);
    b = NearestCrossing(crossings, b);
  }
  result.cutStart = a / static_cast<double>(n);
  result.cutEnd = b / static_cast<double>(n);
  result.cut = true;

  // Positions outside the signal never reach it: the caller clamps the
  // range, and the reads are limited once more here.
  std::vector<double> s;
  const double last = static_cast<double>(n) - 1.0;
  // Steps one sample at a time from a fractional start, the end left out: a = 2.5 and b = 5.5 read
  // 2.5, 3.5 and 4.5.
  for (double t = a; t < b; t += 1.0) {
    const double p = std::clamp(t, 0.0, last);
    const size_t k = static_cast<size_t>(p);
    const double f = p - static_cast<double>(k);
    // p never passes the last sample, so where x[0] stands in, f is 0 and it carries no weight.
    const double next = k + 1 < n ? x[k + 1] : x[0];
    s.push_back(f * next + (1.0 - f) * x[k]);
  }
  if (s.size() < 2) return result;

  // A cut whose ends lie more than 0.1 apart loses its first sample and is not turned below; one
  // whose ends nearly meet keeps all samples and is turned.
  const bool distant = std::fabs(s.front() - s.back()) > 0.1;
  if (distant) s.erase(s.begin());
  s.push_back(0.0);  // the start of the next cycle
  s = ToCycleLength(s);
  if (!distant) s = TurnToZeroCrossing(s);
  if (distortionOwner && s.size() > 20) {
    s = std::vector<double>(s.begin() + 10, s.end() - 10);
    s = ToCycleLength(s);
  }
  result.cycle = std::move(s);
  return result;
}

std::vector<double> PeriodicOutput(const std::vector<double>& table, int n) {
  std::vector<double> output(static_cast<size_t>(std::max(n, 0)), 0.0);
  const long long size = static_cast<long long>(table.size());
  // The table's start sits at a: for n = 10, a is 2, so output[2] is table[0], while output[1] and
  // output[0] take the table's last and second-to-last values.
  const long long a = static_cast<long long>(std::max(n, 0)) / 4;
  if (size <= 2 || a <= 0) return output;
  for (long long k = 0; k < n - a; ++k) output[static_cast<size_t>(a + k)] = table[static_cast<size_t>(k % size)];
  for (long long k = 0; k < a; ++k)
    output[static_cast<size_t>(a - 1 - k)] = table[static_cast<size_t>(((size - 1 - k) % size + size) % size)];
  return output;
}

}  // namespace VELMOR
