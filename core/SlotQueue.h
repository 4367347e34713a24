// VELMOR::Queue<T>: the MIDI engine's slot queue: a slot array of fixed
// capacity whose used slots head..tail form the queue; removed slots are
// marked free and reused. Only reset allocates (at setup); a push into a full
// queue drops the element and counts it, so the audio thread never allocates.
// Thread: audio (the owner's only: the MIDI engine), reset on setup. Owns its slots.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

namespace VELMOR {

template <class T>
class Queue {
 public:
  struct Slot {
    bool free = true;
    T value{};
  };
  using ElementCallback = std::function<void(int position, T& element)>;

  // The slot array becomes exactly `capacity` free slots. Allocates: setup
  // only (the audio thread empties a queue with clear).
  void reset(int newCapacity) {
    capacity = std::max(newCapacity, 0);
    slots.resize(static_cast<size_t>(capacity));
    for (auto& slot : slots) slot = Slot{};
    head = 0;
    tail = -1;
  }

  // Appends; returns the new element's position, or −1 when every slot is
  // used: the element is dropped and counted in `dropped`.
  int push(const T& value) noexcept {
    if (tail + 1 >= static_cast<int>(slots.size())) {
      ++dropped;
      return -1;
    }
    ++tail;
    slots[static_cast<size_t>(tail)].value = value;
    slots[static_cast<size_t>(tail)].free = false;
    return tail - head;
  }

  // Removes the element at `position` (nothing outside the queue); its slot
  // moves to the end of the array. The element callback then tells every
  // element behind it its new position.
  void erase(int position) noexcept {
    if (position < 0 || position + head > tail) return;
    const size_t index = static_cast<size_t>(position + head);
    slots[index].free = true;
    std::rotate(slots.begin() + static_cast<std::ptrdiff_t>(index),
                slots.begin() + static_cast<std::ptrdiff_t>(index) + 1, slots.end());
    --tail;
    if (tail < head) {
      head = 0;
      tail = -1;
      return;
    }
    if (elementCallback)
      for (int p = position; p < size(); ++p) elementCallback(p, at(p));
  }

  void pop_front() noexcept {
    if (empty()) return;
    if (compactOnRemoval) {
      erase(0);
      return;
    }
    slots[static_cast<size_t>(head)].free = true;
    ++head;
    if (head > tail) {
      head = 0;
      tail = -1;
    }
  }

  // Empties the queue in place: every slot free again, the capacity kept.
  // Never allocates (the engine's stop reset on the audio thread).
  void clear() noexcept {
    for (int i = head; i <= tail; ++i) slots[static_cast<size_t>(i)].free = true;
    head = 0;
    tail = -1;
  }

  bool empty() const noexcept { return tail < head; }
  int size() const noexcept { return tail - head + 1; }
  T& at(int position) noexcept { return slots[static_cast<size_t>(head + position)].value; }
  const T& at(int position) const noexcept { return slots[static_cast<size_t>(head + position)].value; }
  T& front() noexcept { return at(0); }
  T& back() noexcept { return at(size() - 1); }
  int slotCount() const noexcept { return static_cast<int>(slots.size()); }

  int capacity = 0;
  ElementCallback elementCallback;
  std::vector<Slot> slots;
  int head = 0;
  int tail = -1;
  bool compactOnRemoval = true;
  int dropped = 0;  // elements refused because the queue was full (never reset)
};

}  // namespace VELMOR
