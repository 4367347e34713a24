// ikit::IKitQueue: the single-producer, single-consumer ring queue between
// editor and audio thread, and ikit::SysExData, its system-exclusive record.
// Thread: any; exactly one thread pushes and exactly one pops; both are lock- and
// allocation-free (noexcept). The slots are allocated by the constructor.
// Owns its slot buffer.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <type_traits>

#include "foundation/HeapBuffer.h"
#include "foundation/IMidiMsg.h"

namespace ikit {

// One system-exclusive message by value: at most 512 data bytes. A longer
// message is cut to 512 bytes and its size recorded as 512.
struct SysExData {
  static constexpr int kMaxBytes = 512;
  int32_t mOffset = 0;
  int32_t mSize = 0;
  uint8_t mData[kMaxBytes] = {};

  SysExData() noexcept = default;
  // A null data pointer gives 512 zero bytes and keeps the size given (capped).
  SysExData(int32_t offset, int32_t size, const void* data) noexcept
      : mOffset(offset), mSize(std::clamp(size, 0, kMaxBytes)) {
    if (data != nullptr && mSize > 0) std::memcpy(mData, data, static_cast<size_t>(mSize));
  }
  explicit SysExData(const ISysEx& msg) noexcept : SysExData(msg.mOffset, msg.mSize, msg.mData) {}
  // A view of this record (valid while the record lives).
  ISysEx View() const noexcept { return ISysEx(mOffset, mData, mSize); }
};

template <class T>
class IKitQueue {
  static_assert(std::is_trivially_copyable_v<T>, "queue elements are copied as bytes");

 public:
  // `slots` slots hold slots − 1 elements.
  explicit IKitQueue(int slots) { mBuffer.Resize(std::max(slots, 2) * static_cast<int>(sizeof(T))); }
  IKitQueue(const IKitQueue&) = delete;
  IKitQueue& operator=(const IKitQueue&) = delete;

  // Producer. False, and the element is dropped, when the queue is full.
  bool Push(const T& item) noexcept {
    const uint64_t write = mWrite.load(std::memory_order_relaxed);
    const uint64_t next = (write + 1) % Slots();
    if (next == mRead.load(std::memory_order_acquire)) return false;
    std::memcpy(Slot(write), &item, sizeof(T));
    mWrite.store(next, std::memory_order_release);
    return true;
  }

  // Consumer. False when empty.
  bool Pop(T& item) noexcept {
    const uint64_t read = mRead.load(std::memory_order_relaxed);
    if (read == mWrite.load(std::memory_order_acquire)) return false;
    std::memcpy(&item, Slot(read), sizeof(T));
    mRead.store((read + 1) % Slots(), std::memory_order_release);
    return true;
  }

  size_t ElementsAvailable() const noexcept {
    const uint64_t write = mWrite.load(std::memory_order_acquire);
    const uint64_t read = mRead.load(std::memory_order_acquire);
    return static_cast<size_t>(write >= read ? write - read : write + Slots() - read);
  }

  uint64_t Slots() const noexcept { return static_cast<uint64_t>(mBuffer.Size() / static_cast<int>(sizeof(T))); }

 private:
  void* Slot(uint64_t index) const noexcept { return mBuffer.Bytes() + index * sizeof(T); }

  HeapBuffer mBuffer{HeapBuffer::PageGranularity};
  std::atomic<uint64_t> mWrite{0};
  std::atomic<uint64_t> mRead{0};
};

}  // namespace ikit
