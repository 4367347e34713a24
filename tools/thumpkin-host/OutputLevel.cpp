// Peak and non-finite count of a render's output.
// Thread: any (one caller at a time).
#include "tools/thumpkin-host/OutputLevel.h"

#include <algorithm>
#include <cmath>

namespace thumpkinhost {

void OutputLevel::Add(const std::vector<std::vector<float>>& channels, size_t frames) {
  for (const auto& channel : channels) {
    const size_t n = std::min(frames, channel.size());
    for (size_t i = 0; i < n; ++i) {
      const float s = channel[i];
      if (!std::isfinite(s)) {
        ++mNonFinite;
        continue;
      }
      mPeak = std::max(mPeak, std::abs(s));
    }
  }
}

std::string OutputLevel::Fault() const {
  if (mNonFinite == 0) return {};
  return "the plug-in's output holds " + std::to_string(mNonFinite) +
         (mNonFinite == 1 ? " sample that is" : " samples that are") + " not a finite number";
}

}  // namespace thumpkinhost
