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
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The non-throwing forms too (std::stable_sort's buffer uses them): left to a
// sanitizer's own allocator, their blocks would reach the free() above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
