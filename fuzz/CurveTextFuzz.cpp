// Fuzz target of the curve state text reader: any text either loads a curve
// or is refused with the chain unchanged; a loaded curve evaluates to a
// table of values within 0 to 1 and writes a text that reads back.
// Thread: any (the fuzzer's one thread).
#include "curves/BezierChain.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  VELMOR::BezierChain chain;
  chain.ResetPoints(false, false, false);
  const std::string before = chain.ChainToString();
  const bool crop = size % 2 == 0;
  if (!chain.StringToChain(text, true, crop)) {
    if (chain.ChainToString() != before) std::abort();  // a refused text changed the chain
    return 0;
  }
  VELMOR::SplinePointList copy = chain.GetPointsCopy();
  std::vector<double> table;
  VELMOR::BezierEvaluation::GetBezierData(&table, 257, &copy);
  for (double v : table) {
    if (!(v >= 0.0 && v <= 1.0)) std::abort();  // NaN included
  }
  VELMOR::BezierChain again;
  if (!again.StringToChain(chain.ChainToString(), false, false)) std::abort();
  return 0;
}
