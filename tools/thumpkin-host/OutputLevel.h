// What a render put out, block by block: the loudest sample and how many
// samples were not finite numbers (NaN or infinity), which a peak alone
// would hide (every comparison with NaN is false).
// Thread: any (one caller at a time: the tool's thread). Owns its two counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace thumpkinhost {

class OutputLevel {
 public:
  // The first `frames` samples of every channel.
  void Add(const std::vector<std::vector<float>>& channels, size_t frames);
  float Peak() const { return mPeak; }
  int64_t NonFinite() const { return mNonFinite; }
  // The failure text when a sample was not finite; empty otherwise.
  std::string Fault() const;

 private:
  float mPeak = 0.f;
  int64_t mNonFinite = 0;
};

}  // namespace thumpkinhost
