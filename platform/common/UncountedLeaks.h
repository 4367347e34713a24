// UncountedLeaks: a scope whose allocations LeakSanitizer does not count as
// leaks, around a system library's call that loses memory by design and
// whose stacks no suppression can match: the sanitizer builds record
// allocation stacks by frame pointers, which end at the first frame of a
// library built without them (fontconfig 2.14 loses a few hundred bytes
// while it parses its configuration at its one-time initialisation). The
// scope names the place in our code instead. Outside the AddressSanitizer
// builds it is nothing.
// Thread: any (the scope holds for the calling thread only).
// Owns nothing.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define THUMPKIN_LEAK_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define THUMPKIN_LEAK_SANITIZER 1
#endif
#endif

#ifdef THUMPKIN_LEAK_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace standin {

class UncountedLeaks {
 public:
#ifdef THUMPKIN_LEAK_SANITIZER
  UncountedLeaks() { __lsan_disable(); }
  ~UncountedLeaks() { __lsan_enable(); }
#else
  // Not defaulted: a scope variable with nothing to do is still not unused.
  UncountedLeaks() {}
  ~UncountedLeaks() {}
#endif
  UncountedLeaks(const UncountedLeaks&) = delete;
  UncountedLeaks& operator=(const UncountedLeaks&) = delete;
};

}  // namespace standin
