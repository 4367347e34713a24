// IRECTList: storage and consolidation of dirty rectangles. Thread: ui. Owns its buffer.
#include "graphics/IRECTList.h"

#include <cstring>

namespace ikit::igfx {

namespace {
constexpr int kRectBytes = static_cast<int>(sizeof(IRECT));
// Safety net for degenerate input (NaN members, zero-sized overlaps): the overlap phase
// stops after this many pair examinations and leaves the list as it is, which still covers
// the same area. Real update regions need a few hundred at most.
constexpr long kMaxOverlapSteps = 1000000;
} // namespace

bool IRECTList::Add(const IRECT& rect) noexcept
{
  const int oldSize = mBuffer.Size();
  mBuffer.Resize(oldSize + kRectBytes);
  if (mBuffer.Size() != oldSize + kRectBytes) return false;
  Data()[oldSize / kRectBytes] = rect;
  return true;
}

void IRECTList::Remove(int index) noexcept
{
  const int count = Size();
  if (index < 0 || index >= count) return;
  IRECT* data = Data();
  if (index < count - 1) std::memmove(data + index, data + index + 1, sizeof(IRECT) * (count - 1 - index));
  mBuffer.Resize(mBuffer.Size() - kRectBytes);
}

// x lies inside the rectangle and spans its full width or height: exactly one edge moves.
// Moving one edge is only right when x also reaches the opposite edge; otherwise (x across
// the middle, as where a horizontal and a vertical bar cross) it would drop the area beyond
// x from the dirty area, so that area is cut out exactly instead.
void IRECTList::Shrink(int index, const IRECT& x) noexcept
{
  IRECT a = Get(index);
  bool exact;
  if (x.L != a.L) {
    exact = x.R == a.R && x.T == a.T && x.B == a.B;
    a.R = x.L;
  } else if (x.T != a.T) {
    exact = x.B == a.B && x.L == a.L && x.R == a.R;
    a.B = x.T;
  } else if (x.R != a.R) {
    exact = x.L == a.L && x.T == a.T && x.B == a.B;
    a.L = x.R;
  } else {
    exact = x.T == a.T && x.L == a.L && x.R == a.R;
    a.T = x.B;
  }
  if (exact) Set(index, a);
  else Subtract(index, x);
}

// Replaces the rectangle by one piece outside x and appends a second piece. The two pieces
// of the table cover the rest exactly only for some positions of x (x at a corner that
// lets them); for the others the rest is cut out exactly instead, so no area is lost.
void IRECTList::Split(int index, const IRECT& x) noexcept
{
  const IRECT a = Get(index);
  IRECT appended, replaced;
  bool exact;
  if (x.L == a.L && x.T == a.T) {
    appended = IRECT(x.R, a.T, a.R, x.B);
    replaced = IRECT(a.L, x.B, a.R, a.B);
    exact = true;
  } else if (x.L == a.L) {
    appended = IRECT(a.L, a.T, a.R, x.T);
    replaced = IRECT(x.R, x.T, a.R, a.B);
    exact = x.B == a.B;
  } else if (x.T == a.T) {
    appended = IRECT(a.L, a.T, x.L, x.B);
    replaced = IRECT(a.L, x.B, a.R, a.B);
    exact = x.R == a.R;
  } else {
    appended = IRECT(a.L, a.T, a.R, x.T);
    replaced = IRECT(a.L, x.T, x.L, a.B);
    exact = x.R == a.R && x.B == a.B;
  }
  if (!exact) {
    Subtract(index, x);
    return;
  }
  Add(appended); // when the buffer cannot grow, the appended piece is lost
  Set(index, replaced);
}

// a minus x (x inside a) as up to four bands: above x, below x, left of x, right of x.
// The first replaces a, the others are appended. When nothing remains a is left alone.
void IRECTList::Subtract(int index, const IRECT& x) noexcept
{
  const IRECT a = Get(index);
  const IRECT pieces[4] = {
    IRECT(a.L, a.T, a.R, x.T),
    IRECT(a.L, x.B, a.R, a.B),
    IRECT(a.L, x.T, x.L, x.B),
    IRECT(x.R, x.T, a.R, x.B),
  };
  bool replaced = false;
  for (const IRECT& piece : pieces) {
    if (!(piece.W() > 0.f && piece.H() > 0.f)) continue;
    if (!replaced) {
      Set(index, piece);
      replaced = true;
    } else {
      Add(piece);
    }
  }
}

void IRECTList::Consolidate() noexcept
{
  // Phase 1: overlaps. The list shrinks and grows while it runs; indices refer to it live.
  long steps = 0;
  for (int i = 0; i < Size() && steps < kMaxOverlapSteps;) {
    bool restart = false;
    for (int j = i + 1; j < Size() && steps < kMaxOverlapSteps; ++steps) {
      const IRECT a = Get(i);
      const IRECT b = Get(j);
      if (a.Contains(b)) {
        Remove(j); // examine the same j again
        continue;
      }
      if (b.Contains(a)) {
        Remove(i);
        restart = true; // same i, j = i + 1
        break;
      }
      if (a.Intersects(b)) {
        const IRECT x = a.Intersect(b);
        if (a.Joinable(x)) Shrink(i, x);
        else if (b.Joinable(x)) Shrink(j, x);
        else if (a.Area() < b.Area()) Split(i, x);
        else Split(j, x);
      }
      ++j;
    }
    if (!restart) ++i;
  }

  // Phase 2: joins; every join removes one rectangle and starts over, so this ends.
  for (int i = 0; i < Size();) {
    bool joined = false;
    for (int j = i + 1; j < Size(); ++j) {
      if (Get(i).Joinable(Get(j))) {
        Set(j, Get(i).Union(Get(j)));
        Remove(i);
        joined = true;
        break;
      }
    }
    i = joined ? 0 : i + 1;
  }
}

} // namespace ikit::igfx
