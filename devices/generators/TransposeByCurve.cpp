// The pitch-curve transposer. Thread: render (see TransposeByCurve.h).
//
// The shifter delays by one block L and names, before each step, the input
// sample from which the factor set now is heard. The transposer knows the
// whole table, so it sets the factor that belongs there: the mean of the
// table over the step's length from that sample on. Output sample L + i
// belongs to input sample i. The signal is followed by L zeros that flush its
// last samples out. The block is made long enough for the lowest factor the
// table reaches, so that low transpositions render rather than fall silent.
#include "devices/generators/TransposeByCurve.h"

#include <algorithm>
#include <cmath>

#include "devices/generators/PitchShifter.h"

namespace VELMOR {

double CentsToFactor(double cents) noexcept { return std::pow(2.0, (cents / 100.0) / 12.0); }

namespace {

double CentsAt(double value, double minCents, double maxCents) noexcept {
  return minCents + value * (maxCents - minCents);
}

// The lowest factor any mean of the table can give: the value nearest the
// low end of the range (means lie between the values).
double LowestFactor(std::span<const double> table, double minCents, double maxCents) noexcept {
  double lowest = CentsAt(table.front(), minCents, maxCents);
  for (double value : table) lowest = std::min(lowest, CentsAt(value, minCents, maxCents));
  return CentsToFactor(lowest);
}

}  // namespace

std::vector<double> TransposeByCurve(const std::vector<double>& signal, std::span<const double> pitchTable,
                                     double minCents, double maxCents) {
  if (pitchTable.empty()) return signal;

  PitchShifter shifter;
  shifter.Configure(1, PitchShifter::BlockSamplesFor(LowestFactor(pitchTable, minCents, maxCents)),
                    kTransposeIntervalSamples);
  const size_t block = static_cast<size_t>(shifter.BlockSamples());
  const size_t n = signal.size();
  const size_t total = n + block;
  const size_t last = pitchTable.size() - 1;

  std::vector<double> input(total, 0.0);
  std::copy(signal.begin(), signal.end(), input.begin());
  std::vector<double> output(total, 0.0);

  for (size_t g = 0; g < total;) {
    const size_t b = std::min(static_cast<size_t>(kTransposeStepSamples), total - g);
    const size_t lands = static_cast<size_t>(std::max<int64_t>(0, shifter.FactorLandsAt()));
    double sum = 0.0;
    for (size_t k = 0; k < b; ++k) sum += pitchTable[std::min(lands + k, last)];
    const double mean = sum / static_cast<double>(b);
    shifter.SetTransposeFactor(CentsToFactor(CentsAt(mean, minCents, maxCents)));
    shifter.Process(input.data() + g, output.data() + g, static_cast<int>(b));
    g += b;
  }
  return std::vector<double>(output.begin() + static_cast<std::ptrdiff_t>(block), output.end());
}

}  // namespace VELMOR
