// MinMaxPyramid: building the levels and answering range queries.
// Thread: any, one thread at a time. Owns its arrays.
#include "widgets/MinMaxPyramid.h"

#include <algorithm>
#include <limits>

namespace VELMOR {

namespace {
// An empty Query leaves the minimum above the maximum, which a caller can test for, and both are
// still finite.
constexpr float kLargest = std::numeric_limits<float>::max();
}

// For n = 10 the levels get 5, 3, 2 and 1 cells with factors 2, 4, 8 and 16; rounding up gives an
// odd last cell a parent of its own. Zero or a negative n gives capacity 4. Earlier values are
// dropped.
void MinMaxPyramid::Init(int n) {
  mCapacity = std::max(n, 4);
  mWritten = 0;
  mBase.assign(static_cast<size_t>(mCapacity), 0.f);
  mLevels.clear();
  int32_t size = mCapacity;
  int32_t factor = 2;
  while (size >= 2) {
    Level level;
    level.Size = (size + 1) / 2;
    level.Factor = factor;
    level.Mins.assign(static_cast<size_t>(level.Size), 0.f);
    level.Maxs.assign(static_cast<size_t>(level.Size), 0.f);
    mLevels.push_back(std::move(level));
    if (mLevels.back().Size <= 1) break;
    size = mLevels.back().Size;
    factor *= 2;
  }
}

// Writing starts at number 0 each time and does not append. A shorter second write replaces only
// the front: the values behind it stay, and so does the higher mWritten.
void MinMaxPyramid::Write(const float* values, int count) {
  if (mCapacity <= 0 || count <= 0 || values == nullptr) return;
  const int64_t capacity = mCapacity;
  for (int64_t i = 0; i < count; ++i) mBase[static_cast<size_t>(i % capacity)] = values[i];
  BuildLevels(count);
}

void MinMaxPyramid::WriteRounded(const double* values, int count) {
  if (mCapacity <= 0 || count <= 0 || values == nullptr) return;
  const int64_t capacity = mCapacity;
  for (int64_t i = 0; i < count; ++i) mBase[static_cast<size_t>(i % capacity)] = static_cast<float>(values[i]);
  BuildLevels(count);
}

void MinMaxPyramid::BuildLevels(int count) {
  const int64_t capacity = mCapacity;
  mWritten = std::max<int64_t>(mWritten, count);
  if (mLevels.empty()) return;

  Level& first = mLevels[0];
  for (int64_t j = 0; j <= (count - 1) / 2; ++j) {
    const float a = mBase[static_cast<size_t>((2 * j) % capacity)];
    // Without this test an odd last value would be paired with a slot never written. With 5
    // values, j = 2 pairs slots 4 and 5; 5 is not below mWritten, so value 4 stands alone and the
    // initial zero of slot 5 stays out.
    const float b = (2 * j + 1 < mWritten) ? mBase[static_cast<size_t>((2 * j + 1) % capacity)] : a;
    const size_t cell = static_cast<size_t>(j % first.Size);
    first.Mins[cell] = std::min(a, b);
    first.Maxs[cell] = std::max(a, b);
  }
  // Goes from fine to coarse, since each level reads the one below, which must already be rebuilt.
  for (size_t k = 1; k < mLevels.size(); ++k) {
    const Level& below = mLevels[k - 1];
    Level& level = mLevels[k];
    // A cell of the level below that no write reached holds no values (only
    // happens while fewer values than the capacity were written).
    const int64_t lastBelow = (mWritten - 1) / below.Factor;
    for (int64_t j = 0; j <= (count - 1) / level.Factor; ++j) {
      const size_t c0 = static_cast<size_t>((2 * j) % below.Size);
      float lo = below.Mins[c0];
      float hi = below.Maxs[c0];
      // Two reasons to take one cell only: in a level of 5 cells, cell 4 has no partner, and with
      // 5 values written the last filled cell of the finest level is 2, so cell 3 is left out.
      if (2 * j + 1 < below.Size && 2 * j + 1 <= lastBelow) {
        const size_t c1 = static_cast<size_t>((2 * j + 1) % below.Size);
        lo = std::min(lo, below.Mins[c1]);
        hi = std::max(hi, below.Maxs[c1]);
      }
      const size_t cell = static_cast<size_t>(j % level.Size);
      level.Mins[cell] = lo;
      level.Maxs[cell] = hi;
    }
  }
}

// Widens the extremes already in min and max and does not reset them, so the caller must set start
// values; Query relies on this to join up to three scans. Both cell numbers are inclusive.
void MinMaxPyramid::ScanLevel(unsigned level, uint64_t firstCell, uint64_t lastCell, float* min, float* max) const {
  if (level >= mLevels.size() || lastCell < firstCell) return;
  const Level& l = mLevels[level];
  const uint64_t size = static_cast<uint64_t>(l.Size);
  for (uint64_t c = firstCell; c <= lastCell; ++c) {
    const size_t index = static_cast<size_t>(c % size);
    if (l.Mins[index] < *min) *min = l.Mins[index];
    if (l.Maxs[index] > *max) *max = l.Maxs[index];
  }
}

void MinMaxPyramid::Query(int64_t first, int64_t last, float* min, float* max) const {
  *min = kLargest;
  *max = -kLargest;
  if (mLevels.empty() || first > last || mWritten <= 0) return;
  first = std::max(first, std::max<int64_t>(0, mWritten - mCapacity));
  last = std::min(last, mWritten - 1);
  if (first > last) return;

  const int64_t n = last - first + 1;
  // Up to four values are read directly, which makes short ranges exact.
  if (n <= 4) {
    for (int64_t i = first; i <= last; ++i) {
      const float v = mBase[static_cast<size_t>(i % mCapacity)];
      if (v < *min) *min = v;
      if (v > *max) *max = v;
    }
    return;
  }

  const int levelCount = static_cast<int>(mLevels.size());
  int level = 0;
  double g = 2.0;
  // Looks for a cell size close to the range length. For n = 100 with enough levels, g climbs to
  // 128, since 100 exceeds 1.35 * 64 = 86.4; the line after the loop then steps back to cells of
  // 64, because 100 is below 0.85 * 128 = 108.8.
  while (level + 1 < levelCount && static_cast<double>(n) > 1.35 * g) {
    ++level;
    g *= 2.0;
  }
  if (level > 0 && static_cast<double>(n) < 0.85 * g) --level;
  level = std::min(level, levelCount - 1);

  const int shift = level + 1;
  const int64_t block = int64_t{1} << shift;
  const unsigned edge = level > 0 ? static_cast<unsigned>(level - 1) : 0u;
  const int edgeShift = static_cast<int>(edge) + 1;
  // The whole blocks lie from a up to, but not including, b. For 30 to 129 with blocks of 64, a is
  // 64 and b is 128: one cell covers the middle, and cells of 32 cover 30 to 63 and 128 to 129. A
  // range that starts exactly on a block has that block read at the edge level.
  const int64_t a = std::min(((first + block) / block) * block, last + 1);
  const int64_t b = ((last + 1) / block) * block;
  const auto cell = [](int64_t index, int bits) { return static_cast<uint64_t>(index) >> bits; };
  if (a < b) {
    if (first < a) ScanLevel(edge, cell(first, edgeShift), cell(a - 1, edgeShift), min, max);
    ScanLevel(static_cast<unsigned>(level), cell(a, shift), cell(b - 1, shift), min, max);
    if (b <= last) ScanLevel(edge, cell(b, edgeShift), cell(last, edgeShift), min, max);
  } else {
    // No whole block fits between the edges, so the finer level covers the range in one scan.
    ScanLevel(edge, cell(first, edgeShift), cell(last, edgeShift), min, max);
  }
}

}  // namespace VELMOR
