// Role swaps of the three-slot hand-over.
// Thread: ui for Publish, audio for the take-over (see SlotRotation.h).
#include "render/SlotRotation.h"

#include <thread>

namespace VELMOR {

uint32_t SlotRotation::Swapped(uint32_t word, Role a, Role b) noexcept {
  const uint32_t indexA = static_cast<uint32_t>(IndexIn(word, a));
  const uint32_t indexB = static_cast<uint32_t>(IndexIn(word, b));
  word &= ~((3u << (2 * a)) | (3u << (2 * b)));
  return word | (indexB << (2 * a)) | (indexA << (2 * b));
}

void SlotRotation::Publish() noexcept {
  uint32_t word = mWord.load(std::memory_order_acquire);
  for (;;) {
    if ((word & kClaimed) != 0) {
      // The audio thread is inside a take-over of the ready slot.
      std::this_thread::yield();
      word = mWord.load(std::memory_order_acquire);
      continue;
    }
    const uint32_t next = Swapped(word, kTarget, kReady) | kReadyFlag;
    if (mWord.compare_exchange_weak(word, next, std::memory_order_acq_rel, std::memory_order_acquire)) return;
  }
}

int SlotRotation::ClaimReady() noexcept {
  uint32_t word = mWord.load(std::memory_order_acquire);
  while ((word & kReadyFlag) != 0 && (word & kClaimed) == 0) {
    if (mWord.compare_exchange_weak(word, word | kClaimed, std::memory_order_acq_rel, std::memory_order_acquire))
      return IndexIn(word, kReady);
  }
  return -1;
}

void SlotRotation::FinishTakeOver() noexcept {
  uint32_t word = mWord.load(std::memory_order_relaxed);
  for (;;) {
    if ((word & kClaimed) == 0) return;  // no claim to finish
    const uint32_t next = Swapped(word, kReady, kPlaying) & ~(kReadyFlag | kClaimed);
    if (mWord.compare_exchange_weak(word, next, std::memory_order_release, std::memory_order_relaxed)) return;
  }
}

}  // namespace VELMOR
