// IRECTList: a growable list of rectangles (the dirty rectangles of a paint) kept in a
// HeapBuffer, with the consolidation that removes overlaps and joins neighbours.
// Thread: ui (not locked; the owner serialises). Owns its buffer.
#pragma once

#include "foundation/HeapBuffer.h"
#include "foundation/IRECT.h"

namespace ikit::igfx {

class IRECTList
{
public:
  IRECTList() = default;

  int Size() const noexcept { return mBuffer.Size() / static_cast<int>(sizeof(IRECT)); }

  // An index outside 0 ... Size() - 1 gives the empty rectangle.
  const IRECT& Get(int index) const noexcept
  {
    static constexpr IRECT kEmpty{};
    return index >= 0 && index < Size() ? Data()[index] : kEmpty;
  }
  void Set(int index, const IRECT& rect) noexcept
  {
    if (index >= 0 && index < Size()) Data()[index] = rect;
  }

  // False when the buffer could not grow (the rectangle is then not stored).
  bool Add(const IRECT& rect) noexcept;

  // Moves the later elements down; an index outside the list removes nothing. Memory is kept.
  void Remove(int index) noexcept;

  void Clear() noexcept { mBuffer.Resize(0, false); }

  // Reduces the list in place: first overlaps are removed (contained rectangles dropped,
  // overlapping ones shrunk or split), then joinable neighbours are merged. The result
  // covers the same area as the input.
  void Consolidate() noexcept;

private:
  IRECT* Data() const noexcept { return static_cast<IRECT*>(mBuffer.Get()); }
  void Shrink(int index, const IRECT& x) noexcept;
  void Split(int index, const IRECT& x) noexcept;
  void Subtract(int index, const IRECT& x) noexcept;

  HeapBuffer mBuffer{HeapBuffer::PageGranularity};
};

} // namespace ikit::igfx
