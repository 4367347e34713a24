// For a test program that replaces the global `operator new(std::size_t)`
// with one over malloc: the other allocation forms (array, non-throwing) in
// terms of it, and every delete as free(). Include in exactly one source of
// the program, beside its operator new. All forms must be replaced
// together: a form left to the library or a sanitizer's allocator (the
// non-throwing new of std::stable_sort's buffer) would hand its blocks to the
// free() below.
// Thread: any (whatever thread allocates).
#pragma once

#include <cstdlib>
#include <new>

void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
