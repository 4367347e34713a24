// The framework's own containers: HeapBuffer (growable byte block with a growth
// policy), HeapString (NUL-terminated UTF-8 text in a HeapBuffer) and PtrList
// (array of pointers in a HeapBuffer), plus Utf8ToWide for wide system calls.
// Thread: any, but none of them is locked: the owner serialises access.
// Each object owns its allocation; a PtrList does not own its elements until one
// of its emptying operations deletes them.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

class HeapBuffer {
 public:
  // Growth steps used by the owners: texts grow in small steps, lists,
  // chunks and wide texts in whole 4 KiB pages.
  static constexpr int TextGranularity = 128;
  static constexpr int PageGranularity = 4096;

  explicit HeapBuffer(int granularity = TextGranularity) noexcept
      : mGranularity(granularity > 0 ? granularity : 1) {}
  HeapBuffer(const HeapBuffer& source) noexcept;
  HeapBuffer(HeapBuffer&& source) noexcept
      : mData(source.mData), mAllocated(source.mAllocated), mUsed(source.mUsed),
        mGranularity(source.mGranularity) {
    source.mData = nullptr;
    source.mAllocated = source.mUsed = 0;
  }
  HeapBuffer& operator=(const HeapBuffer& source) noexcept {
    CopyFrom(source);
    return *this;
  }
  ~HeapBuffer();

  // Sets the used size to max(newSize, 0), growing the allocation by the
  // growth policy, shrinking it only when asked and below the threshold.
  // Returns the data (null for a used size of 0). On allocation failure the
  // buffer is unchanged and the old data pointer is returned: callers check
  // Size() reached what they asked for before writing.
  void* Resize(int newSize, bool shrinkAllocation = false) noexcept;

  // Assignment: the used bytes of the source, or empty when memory ran out.
  void CopyFrom(const HeapBuffer& source) noexcept;

  // The data; null whenever the used size is 0, even with memory allocated.
  void* Get() const noexcept { return mUsed > 0 ? mData : nullptr; }
  uint8_t* Bytes() const noexcept { return static_cast<uint8_t*>(Get()); }
  int Size() const noexcept { return mUsed; }
  int AllocatedSize() const noexcept { return mAllocated; }
  int Granularity() const noexcept { return mGranularity; }

  // Whether `p` points into this buffer's allocation (used by self-copies).
  bool Holds(const void* p) const noexcept {
    const auto* b = static_cast<const uint8_t*>(mData);
    const auto* q = static_cast<const uint8_t*>(p);
    return b != nullptr && q >= b && q < b + mAllocated;
  }
  // Offset of `p` in the allocation; only meaningful when Holds(p).
  ptrdiff_t OffsetOf(const void* p) const noexcept {
    return static_cast<const uint8_t*>(p) - static_cast<const uint8_t*>(mData);
  }

  // Test hook: replaces the C heap calls so tests can make allocation fail.
  // Null restores the C heap. Not for production code.
  using ReallocFn = void* (*)(void*, size_t);
  using MallocFn = void* (*)(size_t);
  static void SetAllocatorForTesting(ReallocFn reallocFn, MallocFn mallocFn) noexcept;

  // The allocation size the growth policy picks for n used bytes (-1 when it
  // would not fit a 32-bit size).
  static int64_t AllocationFor(int n, int granularity) noexcept;

 private:
  void* mData = nullptr;
  int mAllocated = 0;
  int mUsed = 0;
  int mGranularity;
};

class HeapString {
 public:
  HeapString() noexcept = default;
  explicit HeapString(const char* text, int maxLength = 0) noexcept { Set(text, maxLength); }

  // The text; the empty text when never set.
  const char* Get() const noexcept {
    const char* p = static_cast<const char*>(mBuffer.Get());
    return p ? p : "";
  }
  // Bytes of the text without its NUL.
  int GetLength() const noexcept { return static_cast<int>(std::strlen(Get())); }
  // The used size, NUL included (0 when never set).
  int UsedSize() const noexcept { return mBuffer.Size(); }
  const HeapBuffer& Buffer() const noexcept { return mBuffer; }

  // Replaces the text with at most maxLength bytes of `text` (all of it when
  // maxLength <= 0), stopping at its NUL. `text` may point into this string.
  void Set(const char* text, int maxLength = 0) noexcept;

  // Writes sourceLength bytes of source at position after moving the
  // keepLength bytes that stood there behind them; terminates the text after.
  void Splice(int position, const char* source, int sourceLength, int keepLength) noexcept;

  // Appends at most maxLength bytes of text (all of it when maxLength <= 0).
  void Append(const char* text, int maxLength = 0) noexcept;
  // Inserts text at position (clamped to the text).
  void Insert(const char* text, int position, int maxLength = 0) noexcept;

  // printf-style formatting of at most maxLength bytes, replacing or appending.
  void SetFormatted(int maxLength, const char* format, ...) noexcept
      __attribute__((format(printf, 3, 4)));
  void AppendFormatted(int maxLength, const char* format, ...) noexcept
      __attribute__((format(printf, 3, 4)));

 private:
  void Format(bool append, int maxLength, const char* format, va_list args) noexcept;
  // Grows to at least `needed` used bytes; `source` is moved along when it
  // pointed into the old block. False when memory ran out.
  bool GrowFor(int needed, const char*& source) noexcept;

  HeapBuffer mBuffer{HeapBuffer::TextGranularity};
};

// An array of pointers to T. Not an owner by itself: the emptying operations
// delete the elements when the owner asks them to.
template <class T>
class PtrList {
 public:
  static constexpr int PointerSize = static_cast<int>(sizeof(T*));

  PtrList() noexcept = default;
  PtrList(const PtrList&) = delete;
  PtrList& operator=(const PtrList&) = delete;

  int GetSize() const noexcept { return mBuffer.Size() / PointerSize; }
  T** GetList() const noexcept { return static_cast<T**>(mBuffer.Get()); }

  // The element, or null for an index outside 0 .. count - 1.
  T* Get(int index) const noexcept {
    const int n = GetSize();
    if (n == 0 || index < 0 || index >= n) return nullptr;
    return GetList()[index];
  }

  // Appends; returns the pointer, or null when the list could not grow.
  T* Add(T* element) noexcept {
    const int n = GetSize();
    const int want = (n + 1) * PointerSize;
    mBuffer.Resize(want, false);
    if (mBuffer.Size() != want) return nullptr;
    GetList()[n] = element;
    return element;
  }

  // Inserts at index clamped to 0 .. count. Returns the pointer even when the
  // list could not grow (then nothing is inserted).
  T* Insert(int index, T* element) noexcept {
    const int n = GetSize();
    if (index < 0) index = 0;
    if (index > n) index = n;
    const int want = (n + 1) * PointerSize;
    mBuffer.Resize(want, false);
    if (mBuffer.Size() != want) return element;
    T** list = GetList();
    std::memmove(list + index + 1, list + index, static_cast<size_t>(n - index) * sizeof(T*));
    list[index] = element;
    return element;
  }

  // Removes the element at index (nothing for an index outside the list);
  // the element itself is not deleted.
  void Remove(int index) noexcept {
    const int n = GetSize();
    if (index < 0 || index >= n) return;
    T** list = GetList();
    std::memmove(list + index, list + index + 1, static_cast<size_t>(n - index - 1) * sizeof(T*));
    mBuffer.Resize((n - 1) * PointerSize, false);
  }

  int Find(const T* element) const noexcept {
    for (int i = 0; i < GetSize(); ++i)
      if (GetList()[i] == element) return i;
    return -1;
  }

  // Emptying operations: from the last element to the first, the used size
  // shrinking by one pointer after each (the allocation is kept), then 0.
  // For a list of HeapString objects: frees each text and deletes each object.
  void DeleteAllStrings() noexcept { Empty(true); }
  // For a list of controls: destroys each through its virtual destructor
  // when deleteThem is true.
  void DeleteAllControls(bool deleteThem) noexcept { Empty(deleteThem); }
  // For the items of a popup menu: an item's destructor destroys its
  // sub-menu first, then frees its text.
  void DeleteAllMenuItems(bool deleteThem) noexcept { Empty(deleteThem); }
  // Forgets every element without deleting it.
  void RemoveAll() noexcept { mBuffer.Resize(0, false); }

 private:
  void Empty(bool deleteThem) noexcept {
    for (int i = GetSize() - 1; i >= 0; --i) {
      T* element = GetList()[i];
      mBuffer.Resize(i * PointerSize, false);
      if (deleteThem) delete element;
    }
    mBuffer.Resize(0, false);
  }

  HeapBuffer mBuffer{HeapBuffer::PageGranularity};
};

// UTF-8 to UTF-16 through the platform's code-page conversion: a buffer of
// granularity 4096 holding the wide text and its NUL; the empty wide text (a
// lone NUL) when the text is null, invalid UTF-8, or memory ran out.
HeapBuffer Utf8ToWide(const char* text);
