// The registry of the module's process-wide objects (ModuleObjects.h).
// Thread: any (see ModuleObjects.h).
#include "platform/common/ModuleObjects.h"

#include <array>
#include <new>

namespace standin {
namespace {

struct Entry {
  void* slot = nullptr;
  void (*destroy)(void*) = nullptr;
};

// Fixed storage, constant-initialised: nothing of the registry is made or
// destroyed with the module's statics.
constexpr size_t kMaxObjects = 64;
std::array<Entry, kMaxObjects> gEntries{};
size_t gCount = 0;

}  // namespace

namespace detail {

std::recursive_mutex& ModuleObjectsLock() {
  // In static storage and never destroyed: usable during static destruction.
  alignas(std::recursive_mutex) static unsigned char storage[sizeof(std::recursive_mutex)];
  static std::recursive_mutex* const lock = new (storage) std::recursive_mutex();
  return *lock;
}

void RegisterModuleObject(void* slot, void (*destroy)(void*)) {
  // More kinds than slots would be a build fault: such an object is simply
  // not freed (it stays usable).
  if (gCount < kMaxObjects) gEntries[gCount++] = Entry{slot, destroy};
}

}  // namespace detail

void FreeModuleObjects() {
  std::lock_guard<std::recursive_mutex> lock(detail::ModuleObjectsLock());
  // One at a time, the last made first: an object's destructor may still use
  // one made before it (and one that it makes again is freed in turn).
  while (gCount > 0) {
    const Entry entry = gEntries[--gCount];
    entry.destroy(entry.slot);
  }
}

size_t LiveModuleObjects() {
  std::lock_guard<std::recursive_mutex> lock(detail::ModuleObjectsLock());
  return gCount;
}

}  // namespace standin
