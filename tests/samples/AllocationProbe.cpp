// Replaces the global operator new (every form but the aligned ones) of this
// test program to record the largest single request, so that tests can prove
// a lying file header never makes a reader ask for the memory it claims.
#include <atomic>
#include <cstdlib>
#include <new>

#include "AudioFixtures.h"

namespace {
std::atomic<size_t> gLargest{0};
}

namespace AllocationProbe {
void Start() { gLargest = 0; }
size_t Largest() { return gLargest.load(); }
}  // namespace AllocationProbe

void* operator new(std::size_t size) {
  size_t seen = gLargest.load(std::memory_order_relaxed);
  while (size > seen && !gLargest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
#include "tests/support/MallocAllocationForms.h"
