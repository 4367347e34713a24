// VELMOR::SequencedCopy<T>: a copy of a small, trivially copyable value that
// one thread publishes and any thread reads, without a lock and without a
// data race: the value lives in word-sized atomics inside a sequence count
// that is odd while a write is under way; a reader that saw a write begin or
// end while it copied tries again.
// Thread: any: one writer at a time (Publish never blocks or allocates, so
// the audio thread may publish), readers anywhere. Owns its copy.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace VELMOR {

template <class T>
class SequencedCopy {
  static_assert(std::is_trivially_copyable_v<T>, "the copy is taken word by word");

 public:
  void Publish(const T& value) noexcept {
    Words words{};
    std::memcpy(words.data(), &value, sizeof(T));
    const uint64_t sequence = mSequence.load(std::memory_order_relaxed);
    mSequence.store(sequence + 1, std::memory_order_relaxed);
    // Release stores: a reader that sees one of these words also sees the odd count.
    for (size_t i = 0; i < kWords; ++i) mWords[i].store(words[i], std::memory_order_release);
    mSequence.store(sequence + 2, std::memory_order_release);
  }

  // The last value published; false (and `out` untouched) before the first.
  bool Read(T& out) const noexcept {
    Words words{};
    for (;;) {
      const uint64_t before = mSequence.load(std::memory_order_acquire);
      if (before == 0) return false;
      if ((before & 1) != 0) continue;  // a write is under way
      for (size_t i = 0; i < kWords; ++i) words[i] = mWords[i].load(std::memory_order_acquire);
      if (mSequence.load(std::memory_order_relaxed) == before) break;
    }
    std::memcpy(static_cast<void*>(&out), words.data(), sizeof(T));  // trivially copyable (static_assert)
    return true;
  }

  bool Published() const noexcept { return mSequence.load(std::memory_order_acquire) != 0; }

 private:
  static constexpr size_t kWords = (sizeof(T) + sizeof(uint64_t) - 1) / sizeof(uint64_t);
  using Words = std::array<uint64_t, kWords>;

  std::atomic<uint64_t> mSequence{0};  // even: at rest; 0: never published
  std::array<std::atomic<uint64_t>, kWords> mWords{};
};

}  // namespace VELMOR
