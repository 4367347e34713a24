// "SampleModifier" contents from outside: a text is read whole or not at all,
// and whatever it says, applying it makes no more values than asked for and
// no value that is not finite; edits on it never fail.
// Thread: any (the fuzzer's one thread).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "devices/generators/SampleModifier.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  VELMOR::SampleModifier modifier;
  modifier.SourceLength = 64;
  const VELMOR::SampleModifier before = modifier;
  if (!modifier.ReadContent(text)) {
    if (!(modifier == before)) std::abort();
    return 0;
  }
  std::vector<double> channel(64);
  for (size_t i = 0; i < channel.size(); ++i) channel[i] = std::sin(static_cast<double>(i) * 0.3);
  constexpr size_t kMaxLength = 1 << 14;
  const std::vector<double> out = VELMOR::SampleModifier::Apply(&modifier, channel, kMaxLength);
  if (out.size() > kMaxLength) std::abort();
  for (double v : out) {
    if (!std::isfinite(v)) std::abort();
  }
  modifier.Shift(size > 0 ? static_cast<double>(data[0]) - 128.0 : 1.0, size % 4, size % 2 == 0);
  modifier.SetSpeed(size > 1 ? static_cast<double>(data[1]) : 50.0);
  VELMOR::SampleModifier::Apply(&modifier, channel, kMaxLength);
  return 0;
}
