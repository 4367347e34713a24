// The pitch-curve transposer. Thread: render (see TransposeByCurve.h).
//
// The shifter delays by one block L and applies a factor at the input half a
// block (H) back. So the factor set while input g enters is taken from the
// table at g - H, and output sample L + i belongs to input sample i. The
// signal is followed by L zeros that flush its last samples out.
#include "devices/generators/TransposeByCurve.h"

#include <algorithm>
#include <cmath>

#include "devices/generators/PitchShifter.h"

namespace VELMOR {

double CentsToFactor(double cents) noexcept { return std::pow(2.0, (cents / 100.0) / 12.0); }

std::vector<double> TransposeByCurve(const std::vector<double>& signal, std::span<const double> pitchTable,
                                     double minCents, double maxCents) {
  if (pitchTable.empty()) return signal;

  PitchShifter shifter;
  shifter.Reset();
  shifter.Configure(1, kTransposeBlockSamples, kTransposeIntervalSamples);
  const size_t block = static_cast<size_t>(shifter.BlockSamples());
  const size_t half = block / 2;
  const size_t n = signal.size();
  const size_t total = n + block;
  const size_t last = pitchTable.size() - 1;

  std::vector<double> input(total, 0.0);
  std::copy(signal.begin(), signal.end(), input.begin());
  std::vector<double> output(total, 0.0);

  for (size_t g = 0; g < total;) {
    const size_t b = std::min(static_cast<size_t>(kTransposeStepSamples), total - g);
    double sum = 0.0;
    for (size_t k = 0; k < b; ++k) {
      const size_t at = g + k;
      const size_t index = at < half ? 0 : std::min(at - half, last);
      sum += pitchTable[index];
    }
    const double mean = sum / static_cast<double>(b);
    const double cents = minCents + mean * (maxCents - minCents);
    shifter.SetTransposeFactor(CentsToFactor(cents));
    shifter.Process(input.data() + g, output.data() + g, static_cast<int>(b));
    g += b;
  }
  return std::vector<double>(output.begin() + static_cast<std::ptrdiff_t>(block), output.end());
}

}  // namespace VELMOR
