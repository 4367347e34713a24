// SlotRotation: the lock-free hand-over of rendered buffers from the user
// interface to the audio thread. Three slots per channel take three roles:
// render target (the worker writes it), ready result and playing buffer.
// The roles, the ready flag and the audio thread's claim live packed in one
// atomic word, so that the publish swap (target <-> ready) and the take-over
// swap (ready <-> playing) can never overlap.
//
//   writer/reader     | may touch                  | through
//   render worker     | the target slot            | index taken at launch (ui)
//   ui (publisher)    | target and ready roles     | Publish
//   audio (consumer)  | claimed ready, playing     | ClaimReady, FinishTakeOver
//
// A take-over: ClaimReady (acquire) returns the ready slot and pins it; the
// audio thread hands it to its players (which also read the old playing
// slot once, for the crossfade); FinishTakeOver (release) makes it the
// playing slot and the old one the ready slot. After that the audio thread
// reads only the playing slot. Publish waits while a claim is held; a claim
// lasts one take-over on the audio thread, which never waits.
// Thread: ui, render and audio, as the table says. Owns nothing but the word.
#pragma once

#include <atomic>
#include <cstdint>

namespace VELMOR {

class SlotRotation {
 public:
  enum Role { kTarget = 0, kReady = 1, kPlaying = 2 };

  // Slot 0 is the target, 1 the ready result, 2 the playing buffer.
  SlotRotation() = default;

  int Index(Role role) const noexcept { return IndexIn(mWord.load(std::memory_order_acquire), role); }
  bool ResultReady() const noexcept { return (mWord.load(std::memory_order_acquire) & kReadyFlag) != 0; }

  // ui: the finished target becomes the ready result (the previous ready
  // slot, taken over or not, becomes the next target) and the ready flag
  // rises, with release ordering.
  void Publish() noexcept;

  // audio: when a result is ready, pins it and returns its slot index; -1
  // when nothing new is ready. Every successful claim must be followed by
  // FinishTakeOver on the same thread.
  int ClaimReady() noexcept;
  // audio: the claimed slot becomes the playing slot; flag and claim drop.
  void FinishTakeOver() noexcept;

 private:
  static constexpr uint32_t kReadyFlag = 1u << 6;
  static constexpr uint32_t kClaimed = 1u << 7;
  static constexpr uint32_t kInitial = 0u | (1u << 2) | (2u << 4);

  static int IndexIn(uint32_t word, Role role) noexcept { return static_cast<int>((word >> (2 * role)) & 3u); }
  static uint32_t Swapped(uint32_t word, Role a, Role b) noexcept;

  std::atomic<uint32_t> mWord{kInitial};
};

}  // namespace VELMOR
