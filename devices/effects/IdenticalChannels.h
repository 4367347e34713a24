// Kicks are mostly mono: when both channels hold the same bits, a kernel
// that treats the channels alike may process one and copy it, which gives
// exactly the result of processing both. Bitwise, so that -0 and +0 or two
// NaNs are never taken for each other.
// Thread: any (pure). Owns nothing.
#pragma once

#include <cstring>
#include <vector>

namespace VELMOR {

inline bool IdenticalChannels(const std::vector<double>& left, const std::vector<double>& right) noexcept {
  return left.size() == right.size() &&
         (left.empty() || std::memcmp(left.data(), right.data(), left.size() * sizeof(double)) == 0);
}

}  // namespace VELMOR
