// The toolkit's steady clock over the platform's performance counter.
// Thread: any. Owns nothing.
#include "planes/SteadyClock.h"

#include "platform/win/WinKernel.h"

namespace VELMOR {

int64_t SteadyNowNs() {
  LARGE_INTEGER frequency{};
  LARGE_INTEGER count{};
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0 || !QueryPerformanceCounter(&count))
    return 0;
  // Split into whole seconds and the rest so that the product cannot overflow.
  const int64_t f = frequency.QuadPart;
  const int64_t seconds = count.QuadPart / f;
  const int64_t rest = count.QuadPart % f;
  return seconds * 1000000000 + rest * 1000000000 / f;
}

}  // namespace VELMOR
