// Per-thread objects of the module (a thread's message queue, drawing
// caches, scratch buffers) that never keep the library loaded. A C++
// thread_local with a destructor would: the C library then keeps the whole
// library mapped for as long as the thread that made it lives (it has to run
// the destructor's code at that thread's end), and a host's threads outlive
// any unload. Here each thread's objects sit in one record, listed in a
// table of the module; a record goes when its thread ends (through a
// thread-specific key of the C library, which pins nothing) or when the
// module's objects are freed (FreeModuleObjects, which also deletes the key),
// whichever comes first. A thread that uses one again after that gets it made
// again.
// Thread: any; Get on the calling thread's own object. Owns every thread's
// records (through the table); the slots are constant-initialised statics
// with nothing to destroy.
#pragma once

#include <atomic>
#include <cstddef>

namespace standin {

// How many threads hold a record now.
size_t LiveThreadRecords();

namespace detail {
// The calling thread's object of `kind` (a slot's index, given at its first
// use), made by `make` when it has none; `destroy` frees it.
void* ThreadObjectOf(std::atomic<int>& kind, void* (*make)(), void (*destroy)(void*));
}  // namespace detail

// One object of type T per thread, made at the thread's first Get.
template <class T>
class ThreadObject {
 public:
  constexpr ThreadObject() = default;
  ThreadObject(const ThreadObject&) = delete;
  ThreadObject& operator=(const ThreadObject&) = delete;

  T& Get() { return *static_cast<T*>(detail::ThreadObjectOf(mKind, &Make, &Destroy)); }

 private:
  static void* Make() { return new T(); }
  static void Destroy(void* object) { delete static_cast<T*>(object); }

  std::atomic<int> mKind{-1};
};

}  // namespace standin
