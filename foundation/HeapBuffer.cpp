// Growth policy and text operations of the framework's containers.
// Thread: any (the owner serialises access).
#include "foundation/HeapBuffer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/common/Utf.h"

namespace {

// Grows and shrinks a raw byte block in steps, and edits zero-terminated text inside such a block.
// Every size change goes through HeapBuffer::Resize, which reports exhausted memory only by
// leaving the size as it was, so callers compare Size() with what they asked for before writing.
// The string operations compute the full new size, grow, move bytes, and trim last. Text that
// points into the string itself is either re-based after the block moved or copied aside. These
// two hooks replace the allocator for the whole process; null means the standard one.
HeapBuffer::ReallocFn gRealloc = nullptr;
HeapBuffer::MallocFn gMalloc = nullptr;

void* HeapRealloc(void* p, size_t n) { return gRealloc ? gRealloc(p, n) : std::realloc(p, n); }
void* HeapMalloc(size_t n) { return gMalloc ? gMalloc(n) : std::malloc(n); }

constexpr int64_t PageBookkeeping = 96;  // heap header bytes per block
constexpr int64_t PageSize = 4096;
constexpr int64_t MaxPageStep = 4194304;

}  // namespace

// Blocks are released with std::free whatever is installed, so replacements must return memory
// that std::free accepts.
void HeapBuffer::SetAllocatorForTesting(ReallocFn reallocFn, MallocFn mallocFn) noexcept {
  gRealloc = reallocFn;
  gMalloc = mallocFn;
}

int64_t HeapBuffer::AllocationFor(int n, int granularity) noexcept {
  if (n <= 0) return 0;
  const int64_t size = n;
  int64_t a;
  if (granularity < PageSize) {
    // Room for half as much again, at least one granularity: 100 bytes at granularity 256 give
    // 356, while 1000 give 1500.
    a = size + std::max<int64_t>(size / 2, granularity);
  } else {
    int64_t step = std::max<int64_t>(size / 2, granularity);
    step = step / PageSize * PageSize;
    step = std::clamp(step, PageSize, MaxPageStep);
    // Rounds so that block and header together fill whole pages. For 10000 bytes at granularity
    // 4096 the step 5000 becomes 4096, and 14192 rounds down to 12288, less 96 is 12192. The step
    // is at least a page, so rounding down never falls below the requested size.
    a = (size + PageBookkeeping + step) / PageSize * PageSize - PageBookkeeping;
  }
  // Sizes are kept as int, so a larger block is refused with -1; 0 is reserved for "no block".
  return a > INT32_MAX ? -1 : a;
}

HeapBuffer::HeapBuffer(const HeapBuffer& source) noexcept : mGranularity(source.mGranularity) {
  if (source.mData == nullptr || source.mAllocated <= 0) return;
  // The copy takes the source's whole allocation, spare room included. If memory runs out it stays
  // without a block, and nothing is thrown.
  void* p = HeapMalloc(static_cast<size_t>(source.mAllocated));
  if (p == nullptr) return;
  if (source.mUsed > 0) std::memcpy(p, source.mData, static_cast<size_t>(source.mUsed));
  mData = p;
  mAllocated = source.mAllocated;
  mUsed = source.mUsed;
}

HeapBuffer::~HeapBuffer() { std::free(mData); }

void HeapBuffer::CopyFrom(const HeapBuffer& source) noexcept {
  if (&source == this) return;
  Resize(source.mUsed, true);
  if (mUsed == source.mUsed) {
    if (mUsed > 0) std::memcpy(mData, source.mData, static_cast<size_t>(mUsed));
  } else {
    // The size did not follow, so this buffer still holds its old bytes. It is emptied rather than
    // left with contents that match neither side.
    Resize(0, true);
  }
}

void* HeapBuffer::Resize(int newSize, bool shrinkAllocation) noexcept {
  const int n = std::max(newSize, 0);
  if (n == mUsed) return Get();

  int threshold = 0;
  // Below this size the block is really made smaller. With 4000 allocated and granularity 256 it
  // is min(2000, 2976) = 2000, so shrinking to 1500 reallocates and shrinking to 2500 does not.
  // The floor of 1 makes a shrink to 0 always free the block.
  if (shrinkAllocation && n < mUsed)
    threshold = std::max(std::min(mAllocated / 2, mAllocated - 4 * mGranularity), 1);

  if (!(n <= mAllocated && n >= threshold)) {
    const int64_t a = AllocationFor(n, mGranularity);
    if (a < 0) return Get();  // beyond a 32-bit size: treated as exhausted memory
    if (a == 0) {
      std::free(mData);
      mData = nullptr;
      mAllocated = mUsed = 0;
      return nullptr;
    }
    if (a != mAllocated) {
      void* p = HeapRealloc(mData, static_cast<size_t>(a));
      if (p == nullptr) {
        // A failed realloc leaves the old block valid, so a fresh one is tried and the bytes that
        // remain in use are copied over. If that fails too, block and size are unchanged.
        p = HeapMalloc(static_cast<size_t>(a));
        if (p == nullptr) return Get();
        const int keep = std::min(n, mUsed);
        if (keep > 0) std::memcpy(p, mData, static_cast<size_t>(keep));
        std::free(mData);
      }
      mData = p;
      mAllocated = static_cast<int>(a);
    }
  }
  // Set only once the block is large enough; this is what lets callers detect failure by the size.
  mUsed = n;
  return Get();
}

// ---- HeapString ----------------------------------------------------------

bool HeapString::GrowFor(int needed, const char*& source) noexcept {
  if (needed <= mBuffer.Size()) return true;
  // Growing may move the block and leave source pointing at freed memory. Its offset is noted
  // before and turned back into a pointer afterwards.
  const bool inside = source != nullptr && mBuffer.Holds(source);
  const ptrdiff_t offset = inside ? mBuffer.OffsetOf(source) : 0;
  mBuffer.Resize(needed, false);
  if (mBuffer.Size() != needed) return false;
  if (inside) source = static_cast<const char*>(mBuffer.Get()) + offset;
  return true;
}

void HeapString::Set(const char* text, int maxLength) noexcept {
  size_t length = 0;
  if (text != nullptr) length = maxLength <= 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(maxLength));
  if (length == 0) {
    // An empty or missing text is stored as a single zero byte. Only a string without a block
    // needs memory for it, so clearing an existing one cannot fail.
    const int old = mBuffer.Size();
    if (old < 1) {
      mBuffer.Resize(1, false);
      if (mBuffer.Size() != 1) return;
    }
    static_cast<char*>(mBuffer.Get())[0] = '\0';
    if (old > 1) mBuffer.Resize(1, false);
    return;
  }
  if (length >= static_cast<size_t>(INT32_MAX)) return;
  const int needed = static_cast<int>(length) + 1;
  const int old = mBuffer.Size();
  if (!GrowFor(needed, text)) return;
  char* p = static_cast<char*>(mBuffer.Get());
  // The text may be part of this string, so the ranges can overlap: memmove, not memcpy.
  std::memmove(p, text, length);
  p[length] = '\0';
  // Trimmed only after the move, since a source near the old end would otherwise be cut off before
  // it was read.
  if (old > needed) mBuffer.Resize(needed, false);
}

void HeapString::Splice(int position, const char* source, int sourceLength, int keepLength) noexcept {
  if (sourceLength == 0) {
    // No source and nothing kept at the front means an empty result; any other call with an empty
    // source changes nothing.
    if (keepLength == 0 && position == 0) Set("");
    return;
  }
  if (sourceLength < 0 || position < 0 || keepLength < 0) return;
  // The kept bytes must lie inside the current text: moving bytes from beyond
  // its end would copy uninitialised memory into the string.
  if (static_cast<int64_t>(position) + keepLength > GetLength()) return;
  // The result is the first position bytes, the source, then the kept bytes. Inserting "X" into
  // "abcd" at 1 keeps 3: 1 + 1 + 3 + 1 = 6 bytes, with "bcd" moved to offset 2. Summed in 64 bits
  // so that it cannot overflow.
  const int64_t needed64 = static_cast<int64_t>(position) + sourceLength + keepLength + 1;
  if (needed64 > INT32_MAX) return;
  const int needed = static_cast<int>(needed64);

  // A source inside our own text is copied aside first: moving the kept
  // bytes could overwrite it.
  char* aside = nullptr;
  if (source != nullptr && mBuffer.Holds(source)) {
    aside = static_cast<char*>(std::malloc(static_cast<size_t>(sourceLength)));
    if (aside == nullptr) return;
    std::memcpy(aside, source, static_cast<size_t>(sourceLength));
    source = aside;
  }
  const int old = mBuffer.Size();
  const char* unused = nullptr;
  if (!GrowFor(needed, unused)) {
    std::free(aside);
    return;
  }
  char* p = static_cast<char*>(mBuffer.Get());
  // The kept bytes must move before the source is written, because it lands where they stood.
  if (keepLength > 0) std::memmove(p + position + sourceLength, p + position, static_cast<size_t>(keepLength));
  if (source != nullptr) std::memcpy(p + position, source, static_cast<size_t>(sourceLength));
  p[needed - 1] = '\0';
  if (old > needed) mBuffer.Resize(needed, false);
  std::free(aside);
}

void HeapString::Append(const char* text, int maxLength) noexcept {
  if (text == nullptr) return;
  const size_t n = maxLength <= 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(maxLength));
  if (n == 0 || n >= static_cast<size_t>(INT32_MAX)) return;
  // Nothing is kept behind the end, so the source replaces the closing zero and Splice writes a
  // new one.
  Splice(GetLength(), text, static_cast<int>(n), 0);
}

void HeapString::Insert(const char* text, int position, int maxLength) noexcept {
  if (text == nullptr) return;
  const int length = GetLength();
  // A position outside the text means its nearest end, which also keeps the kept length from going
  // negative.
  position = std::clamp(position, 0, length);
  const size_t n = maxLength <= 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(maxLength));
  if (n == 0 || n >= static_cast<size_t>(INT32_MAX)) return;
  Splice(position, text, static_cast<int>(n), length - position);
}

void HeapString::SetFormatted(int maxLength, const char* format, ...) noexcept {
  va_list args;
  va_start(args, format);
  Format(false, maxLength, format, args);
  va_end(args);
}

void HeapString::AppendFormatted(int maxLength, const char* format, ...) noexcept {
  va_list args;
  va_start(args, format);
  Format(true, maxLength, format, args);
  va_end(args);
}

void HeapString::Format(bool append, int maxLength, const char* format, va_list args) noexcept {
  if (maxLength < 0 || format == nullptr) return;
  const int p = append && mBuffer.Size() > 0 ? GetLength() : 0;
  const int64_t want64 = static_cast<int64_t>(p) + maxLength + 1;
  if (want64 > INT32_MAX) return;
  const int want = static_cast<int>(want64);
  // Formatted aside first: an argument may point into this string, whose
  // block can move when it grows.
  char* formatted = static_cast<char*>(std::malloc(static_cast<size_t>(maxLength) + 1));
  if (formatted == nullptr) return;
  formatted[0] = '\0';
  const int r = std::vsnprintf(formatted, static_cast<size_t>(maxLength) + 1, format, args);
  int length;
  // vsnprintf returns the length the whole output would have had, so a value of maxLength or more
  // means that the buffer holds only maxLength bytes.
  if (r >= 0 && r < maxLength) {
    length = r;
  } else if (r >= 0) {
    length = formatted[0] != '\0' ? maxLength : 0;  // output cut after maxLength bytes
  } else {
    length = static_cast<int>(strnlen(formatted, static_cast<size_t>(maxLength)));  // formatting error
  }
  // Room for the longest possible output is taken first and the excess given up below. Appending
  // "7" to "ab" with a limit of 10 asks for 13 bytes and ends at 4.
  mBuffer.Resize(want, false);
  if (mBuffer.Size() != want) {
    std::free(formatted);
    return;
  }
  char* out = static_cast<char*>(mBuffer.Get()) + p;
  std::memcpy(out, formatted, static_cast<size_t>(length));
  out[length] = '\0';
  mBuffer.Resize(p + length + 1, false);
  std::free(formatted);
}

// ---- Text conversion -----------------------------------------------------

HeapBuffer Utf8ToWide(const char* text) {
  HeapBuffer wide(HeapBuffer::PageGranularity);
  // Ill-formed UTF-8 gives the empty text, as a missing one does.
  std::u16string units = text != nullptr ? utf::Utf8ToUtf16Strict(text).value_or(std::u16string()) : std::u16string();
  // At the largest accepted size, count * 2 is 0x7FFFFFFE, which still fits an int.
  if (units.size() >= 0x3FFFFFFFu) units.clear();  // no buffer that large
  const size_t count = units.size() + 1;           // with the closing zero
  // The buffer counts bytes, two for each unit. Even an empty text takes one unit, so a successful
  // result always ends in a zero.
  wide.Resize(static_cast<int>(count * 2), true);
  if (static_cast<size_t>(wide.Size()) != count * 2) return wide;  // memory ran out: Size() stays 0
  auto* out = reinterpret_cast<char16_t*>(wide.Get());
  std::copy(units.begin(), units.end(), out);
  out[count - 1] = 0;
  return wide;
}
