// Random numbers from a per-thread 64-bit Mersenne Twister. Thread: any.
#include "foundation/RandomNumbers.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

namespace VELMOR {

double RandomDouble(double a, double b)
{
  if (a > b) std::swap(a, b);
  // One 32-bit draw seeds the generator, so a thread starts on one of at most 2^32 sequences.
  thread_local std::mt19937_64 generator{static_cast<std::mt19937_64::result_type>(
    static_cast<uint32_t>(std::random_device{}()))};
  // The top 53 bits scaled by 2^-53 give exact steps from 0 to 1 - 2^-53, so u never reaches 1.
  const double u = static_cast<double>(generator() >> 11) * 0x1.0p-53;
  const double lo = std::max(a, -9e300);
  const double hi = std::min(b, 9e300);
  return u * (hi - lo) + lo;
}

std::string RandomHexId()
{
  const double largest = std::numeric_limits<double>::max();
  // These bounds are narrowed to +-9e300 in the call, which keeps the span at 1.8e301 instead of
  // infinity.
  const double value = RandomDouble(-largest, largest);
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
  return text;
}

} // namespace VELMOR
