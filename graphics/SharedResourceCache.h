// A process-wide cache shared by every editor: entries keyed by a 64-bit
// FNV-1a hash of the name and the scale text "-%.1fx", each owning one object,
// kept while at least one user (graphics context, renderer, window) holds
// the cache. The bitmap, SVG, typeface and platform font caches are instances.
// Thread: any; every member is guarded by the cache's re-entrant lock, which
// callers may also hold across a longer operation (see Lock()).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/HeapBuffer.h"

namespace ikit::igfx {

// 64-bit FNV-1a (standard offset basis and prime) of the bytes of `text`.
uint64_t Fnv1a64(const char* text);
// The key text: the name followed by the scale formatted as "-%.1fx"
// ("knob.png" at 2 gives "knob.png-2.0x").
std::string CacheKeyText(const char* name, double scale);

template <class T>
class SharedResourceCache {
 public:
  struct Entry {
    uint64_t keyHash = 0;
    HeapString name;
    double scale = 1.0;
    std::unique_ptr<T> data;
  };

  // Holds the lock for a whole operation; nested locking by the same thread is fine.
  std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock<std::recursive_mutex>(mLock); }
  // The lock when it is free (or held by this thread); check owns_lock().
  std::unique_lock<std::recursive_mutex> TryLock() {
    return std::unique_lock<std::recursive_mutex>(mLock, std::try_to_lock);
  }

  // The first entry with the same key hash, exactly the same scale and a name
  // equal byte for byte; null when there is none.
  T* Find(const char* name, double scale) {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    const uint64_t hash = Fnv1a64(CacheKeyText(name, scale).c_str());
    const std::string wanted = name ? name : "";
    for (const auto& e : mEntries)
      if (e->keyHash == hash && e->scale == scale && wanted == e->name.Get()) return e->data.get();
    return nullptr;
  }

  // Appends an entry that owns `data`.
  T* Add(std::unique_ptr<T> data, const char* name, double scale) {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    auto e = std::make_unique<Entry>();
    e->keyHash = Fnv1a64(CacheKeyText(name, scale).c_str());
    e->name.Set(name ? name : "");
    e->scale = scale;
    e->data = std::move(data);
    T* raw = e->data.get();
    mEntries.push_back(std::move(e));
    return raw;
  }

  // Removes and deletes the first entry owning `data`; false when none does.
  bool Remove(const T* data) {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    for (auto it = mEntries.begin(); it != mEntries.end(); ++it)
      if ((*it)->data.get() == data) {
        mEntries.erase(it);
        return true;
      }
    return false;
  }

  // Deletes every entry, from the last to the first.
  void Clear() {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    while (!mEntries.empty()) mEntries.pop_back();
  }

  void Retain() {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    ++mUsers;
  }
  // The release that brings the user count to 0 empties the cache.
  void Release() {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    if (mUsers > 0 && --mUsers == 0) Clear();
  }

  int32_t Users() {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    return mUsers;
  }
  int Size() {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    return static_cast<int>(mEntries.size());
  }
  // The entry at `index` in insertion order (tests and diagnostics).
  const Entry* At(int index) {
    std::lock_guard<std::recursive_mutex> guard(mLock);
    return index >= 0 && index < static_cast<int>(mEntries.size()) ? mEntries[static_cast<size_t>(index)].get()
                                                                   : nullptr;
  }

 private:
  int32_t mUsers = 0;
  std::recursive_mutex mLock;
  std::vector<std::unique_ptr<Entry>> mEntries;
};

}  // namespace ikit::igfx
