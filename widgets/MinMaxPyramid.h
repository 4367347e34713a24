// MinMaxPyramid: the smallest and largest value of a long series between two
// indices in a few table look-ups. The values are kept as floats in a base
// ring (value i at i mod capacity) and, above it, levels in which each cell
// holds the minimum and maximum of two cells of the level below: a cell c of
// level k covers the base values c * 2^(k+1) to (c + 1) * 2^(k+1) - 1.
// Order of use: Init, Write, then any number of Query calls.
// Thread: any, one thread at a time (the waveform drawers use it on ui).
// Owns its base values and levels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VELMOR {

class MinMaxPyramid {
 public:
  struct Level {
    std::vector<float> Mins;
    std::vector<float> Maxs;
    int32_t Size = 0;    // cells
    int32_t Factor = 0;  // base values per cell: 2, 4, 8, ...
  };

  // An empty pyramid for n values: capacity max(n, 4), zeros everywhere,
  // levels of (size + 1) / 2 cells each down to one cell.
  void Init(int n);
  // Stores count values from number 0 on and rebuilds every level over them.
  // Nothing happens without values, without capacity or for count <= 0.
  void Write(const float* values, int count);
  // Write for doubles, each taken as the float it rounds to.
  void WriteRounded(const double* values, int count);
  // The extremes of the values numbered first..last, clamped to the values
  // held (the newest `capacity` of those written). Both stay at +/- the
  // largest float when nothing is in range. The edges of a long range are
  // folded one level finer, whose cells may reach a little past the range:
  // the answer is never narrower than the exact one, and never includes
  // values that were not written.
  void Query(int64_t first, int64_t last, float* min, float* max) const;
  // Folds cells firstCell..lastCell (each mod the level's size) of a level.
  void ScanLevel(unsigned level, uint64_t firstCell, uint64_t lastCell, float* min, float* max) const;

  int32_t Capacity() const { return mCapacity; }
  int64_t Written() const { return mWritten; }
  int32_t LevelCount() const { return static_cast<int32_t>(mLevels.size()); }
  const Level& GetLevel(int index) const { return mLevels[static_cast<size_t>(index)]; }
  // A pyramid is usable once initialised: it has a capacity and a level.
  bool IsUsable() const { return mCapacity > 0 && !mLevels.empty(); }

 private:
  // Rebuilds the levels over the base after count values were stored.
  void BuildLevels(int count);

  std::vector<float> mBase;
  int32_t mCapacity = 0;
  int64_t mWritten = 0;
  std::vector<Level> mLevels;  // finest first
};

}  // namespace VELMOR
