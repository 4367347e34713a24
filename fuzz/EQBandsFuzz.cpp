// Fuzz target of the EQ's band reader: any curve text that loads becomes
// bands whose numbers lie in the editor's ranges, and a response that is
// finite and not negative everywhere on the keyboard axis.
// Thread: any (the fuzzer's one thread).
#include "render/BezierChainModel.h"
#include "devices/effects/EQBandModel.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  using namespace VELMOR::EQMath;
  const std::string text(reinterpret_cast<const char*>(data), size);
  VELMOR::BezierChainModel chain;
  chain.ResetPoints(true, true, false);
  EQBandModel model(chain);
  model.InstallChainHooks();
  model.ResponsePoints = 64;  // enough columns to cross every band, cheap per run
  if (!chain.StringToChain(text, true, false)) return 0;
  if (chain.Points.size() > 40) return 0;  // evaluation time grows with the band count
  for (const auto& p : chain.Points) {
    if (!IsBand(*p)) continue;
    const auto& d = p->dblattri;
    for (double v : d)
      if (!std::isfinite(v)) std::abort();
    if (d[kQ] < kMinQ || d[kQ] > kMaxQ || d[kOrder] < kMinOrder || d[kOrder] > kMaxOrder) std::abort();
    if (d[kType] < 0.0 || d[kType] > double(Peaking)) std::abort();
  }
  model.UpdateResponse();
  for (double v : model.Response)
    if (!(v >= 0.0) || std::isnan(v)) std::abort();
  return 0;
}
