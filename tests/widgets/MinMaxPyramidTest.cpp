// The min/max pyramid: level shapes, exact small ranges, clamped queries, the
// ring, and for every range of a noisy series an answer that contains the
// exact extremes and stays within the written values.
#include "widgets/MinMaxPyramid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using VELMOR::MinMaxPyramid;

namespace {

// The start values of a query are +kLargest for the minimum and -kLargest for the maximum, so the
// first value found replaces both. An empty result is therefore recognisable by its minimum being
// above its maximum.
constexpr float kLargest = std::numeric_limits<float>::max();

// Repeatable noise in [-1, 1): the same seed gives the same series. The unsigned arithmetic wraps
// by design, and the upper 24 bits fit a float exactly, so no value is rounded up to 1.
std::vector<float> Noise(int n, unsigned seed) {
  std::vector<float> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    v[static_cast<size_t>(i)] = static_cast<float>(seed >> 8) / 16777216.f * 2.f - 1.f;
  }
  return v;
}

// Both results start at 0, which is not the empty answer, so the tests also notice a query that
// returns without writing them.
std::pair<float, float> Query(const MinMaxPyramid& p, int64_t first, int64_t last) {
  float lo = 0.f, hi = 0.f;
  p.Query(first, last, &lo, &hi);
  return {lo, hi};
}

// The capacity is at least 4, so one value still gives levels of 2 and 1. Each level has half the
// cells of the one below, rounded up: 9 values give 5, 3, 2, 1. A cell of level k covers 2 << k
// values, so level 0 already joins pairs.
TEST(MinMaxPyramidTest, LevelsHalveDownToOneCell) {
  struct Case {
    int n;
    std::vector<int> sizes;
  } cases[] = {{1, {2, 1}}, {4, {2, 1}}, {5, {3, 2, 1}}, {6, {3, 2, 1}}, {9, {5, 3, 2, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    MinMaxPyramid p;
    p.Init(c.n);
    EXPECT_EQ(p.Capacity(), std::max(c.n, 4));
    ASSERT_EQ(p.LevelCount(), static_cast<int>(c.sizes.size()));
    for (int k = 0; k < p.LevelCount(); ++k) {
      EXPECT_EQ(p.GetLevel(k).Size, c.sizes[static_cast<size_t>(k)]);
      EXPECT_EQ(p.GetLevel(k).Factor, 2 << k);
    }
  }
}

// Covers a pyramid without Init, one without values, a reversed range, and ranges wholly after or
// before the data. Writing from null or writing zero values must leave the count at 8.
TEST(MinMaxPyramidTest, EmptyOrOutOfRangeQueriesKeepTheStartValues) {
  MinMaxPyramid never;
  EXPECT_EQ(Query(never, 0, 10), std::make_pair(kLargest, -kLargest));
  MinMaxPyramid p;
  p.Init(8);
  EXPECT_EQ(Query(p, 0, 3), std::make_pair(kLargest, -kLargest));  // nothing written
  const std::vector<float> v = Noise(8, 1);
  p.Write(v.data(), 8);
  EXPECT_EQ(Query(p, 5, 4), std::make_pair(kLargest, -kLargest));
  EXPECT_EQ(Query(p, 8, 20), std::make_pair(kLargest, -kLargest));
  EXPECT_EQ(Query(p, -10, -1), std::make_pair(kLargest, -kLargest));
  p.Write(nullptr, 8);
  p.Write(v.data(), 0);
  EXPECT_EQ(p.Written(), 8);
}

// The factor 1 + 1e-9 is too fine for a float, so WriteRounded has to round. Its answers must
// equal those of a pyramid fed with values rounded beforehand, for ranges from one value up to the
// whole series.
TEST(MinMaxPyramidTest, DoublesAreWrittenAsTheFloatsTheyRoundTo) {
  std::vector<double> values(1000);
  for (size_t i = 0; i < values.size(); ++i) values[i] = std::sin(0.37 * static_cast<double>(i)) * (1.0 + 1e-9);
  std::vector<float> rounded(values.begin(), values.end());
  MinMaxPyramid fromDoubles, fromFloats;
  fromDoubles.Init(1000);
  fromFloats.Init(1000);
  fromDoubles.WriteRounded(values.data(), 1000);
  fromFloats.Write(rounded.data(), 1000);
  for (int64_t first : {0, 3, 100, 517})
    for (int64_t last : {first, first + 1, first + 90, int64_t{999}})
      EXPECT_EQ(Query(fromDoubles, first, last), Query(fromFloats, first, last)) << first << ".." << last;
}

TEST(MinMaxPyramidTest, OneValueIsBothExtremes) {
  MinMaxPyramid p;
  p.Init(1);
  const float v = 0.25f;
  p.Write(&v, 1);
  EXPECT_EQ(Query(p, 0, 0), std::make_pair(0.25f, 0.25f));
  EXPECT_EQ(Query(p, -5, 100), std::make_pair(0.25f, 0.25f));
}

TEST(MinMaxPyramidTest, RangesOfUpToFourValuesAreExact) {
  const std::vector<float> v = Noise(64, 7);
  MinMaxPyramid p;
  p.Init(64);
  p.Write(v.data(), 64);
  for (int first = 0; first < 64; ++first) {
    // Ranges this short must be exact, wherever they start relative to the cell borders. Longer
    // ones may be answered from whole cells.
    for (int last = first; last < std::min(64, first + 4); ++last) {
      SCOPED_TRACE(testing::Message() << first << ".." << last);
      const auto [lo, hi] = std::minmax_element(v.begin() + first, v.begin() + last + 1);
      EXPECT_EQ(Query(p, first, last), std::make_pair(*lo, *hi));
    }
  }
}

TEST(MinMaxPyramidTest, EveryRangeContainsTheExactExtremesAndNoUnwrittenValue) {
  for (int n : {5, 6, 7, 33, 100, 257}) {
    const std::vector<float> v = Noise(n, static_cast<unsigned>(n));
    MinMaxPyramid p;
    p.Init(n);
    p.Write(v.data(), n);
    const auto [allLo, allHi] = std::minmax_element(v.begin(), v.end());
    for (int first = 0; first < n; ++first) {
      for (int last = first; last < n; ++last) {
        const auto [lo, hi] = std::minmax_element(v.begin() + first, v.begin() + last + 1);
        const auto got = Query(p, first, last);
        // A long range may come out too wide, since a cell can reach past its ends, but never too
        // narrow. The last two conditions keep the answer within the extremes of the whole series.
        // FAIL leaves the test at the first bad range, instead of reporting up to 33153 of them
        // for n = 257.
        if (got.first > *lo || got.second < *hi || got.first < *allLo || got.second > *allHi) {
          FAIL() << "n " << n << " range " << first << ".." << last << " gave " << got.first << ", " << got.second
                 << " for " << *lo << ", " << *hi;
        }
      }
    }
  }
}

TEST(MinMaxPyramidTest, TheEndOfOddLevelsNeverSeesTheStart) {
  // Capacity 9: level sizes 5, 3, 2, 1; the last cells stand alone.
  std::vector<float> v(9, 0.f);
  // The extremes are at the start and 0.5 is at the end. If a last cell without a partner were
  // joined with the start, its minimum would become -1.
  v[0] = -1.f;
  v[1] = 1.f;
  v[8] = 0.5f;
  MinMaxPyramid p;
  p.Init(9);
  p.Write(v.data(), 9);
  EXPECT_EQ(p.GetLevel(0).Mins[4], 0.5f);
  EXPECT_EQ(p.GetLevel(1).Maxs[2], 0.5f);
  // Values 4 to 8 are four zeros and 0.5, so the exact answer is 0 and 0.5.
  const auto got = Query(p, 4, 8);
  EXPECT_EQ(got, std::make_pair(0.f, 0.5f));
}

TEST(MinMaxPyramidTest, FewerValuesThanCapacityLeaveTheRestOut) {
  // Five values written into room for sixteen: no cell mixes in the zeros of
  // the cells nothing wrote.
  const std::vector<float> v = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
  MinMaxPyramid p;
  p.Init(16);
  p.Write(v.data(), 5);
  EXPECT_EQ(Query(p, 0, 15), std::make_pair(0.5f, 0.9f));
  // Cell 1 of level 1 covers values 4 to 7, of which only value 4 was written. A zero from an
  // unwritten place would make this minimum 0.
  EXPECT_EQ(p.GetLevel(1).Mins[1], 0.9f);
}

TEST(MinMaxPyramidTest, TheRingKeepsTheNewestValues) {
  const std::vector<float> v = {9.f, 8.f, 1.f, 2.f, 3.f, 4.f};
  MinMaxPyramid p;
  p.Init(4);
  p.Write(v.data(), 6);
  // Written counts everything ever written, not what is still held. Queries use the same running
  // index, so after six values in room for four, indices 2 to 5 remain and 9 and 8 are gone.
  EXPECT_EQ(p.Written(), 6);
  EXPECT_EQ(Query(p, 0, 5), std::make_pair(1.f, 4.f));  // clamped to 2..5
  // Only index 2 of this range is still held, and its value is 1.
  EXPECT_EQ(Query(p, 0, 2), std::make_pair(1.f, 1.f));
}

}  // namespace
