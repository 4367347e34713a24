// The module's process-wide objects that hold memory (window and queue
// tables, fonts, menus, the screen table, pools, caches, the logger): each
// is made at its first use and lives until FreeModuleObjects, which the
// bundle's exit entry point calls once the host is done with the module (its
// use count back at 0, no plug-in object left). A host that loads and
// unloads the bundle again and again (scanners, hosts that reload a plug-in)
// then loses nothing at each unload. An object used again after that is
// made again. They are never destroyed by static destruction: windows,
// threads and destructors may still use them while the process ends.
// Thread: any for Get (an object is made once, under the registry's lock);
// FreeModuleObjects only while no other thread uses any of them.
// Owns the objects (through their slots); the slots are constant-initialised
// statics with nothing to destroy.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <utility>

namespace standin {

// Frees every module object made so far, the last made first.
void FreeModuleObjects();
// How many module objects are alive now.
size_t LiveModuleObjects();

namespace detail {
// The lock under which objects are made and registered (re-entrant: making
// one object may make another).
std::recursive_mutex& ModuleObjectsLock();
// Records a made object: `destroy` frees it through its slot. Lock held.
void RegisterModuleObject(void* slot, void (*destroy)(void*));
}  // namespace detail

// One module object of type T, made by `make` (any callable returning a new
// T*) at its first use.
template <class T>
class ModuleObject {
 public:
  constexpr ModuleObject() = default;
  ModuleObject(const ModuleObject&) = delete;
  ModuleObject& operator=(const ModuleObject&) = delete;

  T& Get() {
    return Get([] { return new T(); });
  }
  template <class Make>
  T& Get(const Make& make) {
    if (T* object = mObject.load(std::memory_order_acquire)) return *object;
    std::lock_guard<std::recursive_mutex> lock(detail::ModuleObjectsLock());
    T* object = mObject.load(std::memory_order_relaxed);
    if (object == nullptr) {
      object = make();
      mObject.store(object, std::memory_order_release);
      detail::RegisterModuleObject(&mObject, &Destroy);
    }
    return *object;
  }

 private:
  static void Destroy(void* slot) { delete static_cast<std::atomic<T*>*>(slot)->exchange(nullptr); }

  std::atomic<T*> mObject{nullptr};
};

// Runs a registration once per life of the module's objects, and again
// after FreeModuleObjects: what registers into them (window classes,
// observers of the window tables, the menus' painter) must be registered
// into the ones made anew.
class ModuleOnce {
 public:
  constexpr ModuleOnce() = default;
  template <class Register>
  void Run(Register&& registration) {
    std::call_once(mFlag.Get(), std::forward<Register>(registration));
  }

 private:
  ModuleObject<std::once_flag> mFlag;
};

}  // namespace standin
