// Tests of the damage a picture still lacks: rectangles never overlap (a
// swap in place runs over each once), a whole picture absorbs everything,
// many rectangles become their bounding box, and Within clips to the picture.
#include "graphics/DeviceDamage.h"

#include <gtest/gtest.h>

#include <vector>

using ikit::igfx::DeviceDamage;
using ikit::igfx::DeviceRect;

TEST(DeviceDamage, AddedRectanglesStayApartAndCoverWhatWasAdded)
{
  struct Case
  {
    const char* what;
    std::vector<DeviceRect> added;
    std::vector<DeviceRect> kept;
  } cases[] = {
      {"apart", {{0, 0, 10, 10}, {20, 0, 30, 10}}, {{0, 0, 10, 10}, {20, 0, 30, 10}}},
      {"touching edges stay apart", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 10, 10}, {10, 0, 20, 10}}},
      {"overlapping: bounding box", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 15, 15}}},
      {"inside one", {{0, 0, 10, 10}, {2, 2, 4, 4}}, {{0, 0, 10, 10}}},
      {"a bridge joins two", {{0, 0, 10, 10}, {20, 0, 30, 10}, {5, 2, 25, 4}}, {{0, 0, 30, 10}}},
      {"the grown box swallows a third", {{0, 0, 4, 4}, {6, 6, 10, 10}, {3, 3, 7, 7}}, {{0, 0, 10, 10}}},
      {"empty ignored", {{5, 5, 5, 9}, {0, 0, 2, 2}}, {{0, 0, 2, 2}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    DeviceDamage d;
    d.Clear();
    for (const DeviceRect& r : c.added) d.Add(r);
    EXPECT_EQ(d.Rects(), c.kept);
  }
}

TEST(DeviceDamage, WholeManyAndClipping)
{
  DeviceDamage d;
  EXPECT_TRUE(d.Whole()) << "nothing written yet";
  d.Add(DeviceRect{0, 0, 5, 5});
  EXPECT_EQ(d.Within(40, 30), (std::vector<DeviceRect>{{0, 0, 40, 30}}));

  d.Clear();
  EXPECT_TRUE(d.Empty());
  for (int i = 0; i <= int(DeviceDamage::kMaxRects); ++i) d.Add(DeviceRect{i * 10, 0, i * 10 + 5, 5});
  EXPECT_EQ(d.Rects(), (std::vector<DeviceRect>{{0, 0, 325, 5}})) << "past the limit: the bounding box";
  EXPECT_EQ(d.Within(100, 3), (std::vector<DeviceRect>{{0, 0, 100, 3}}));

  DeviceDamage other;
  d.Add(other);
  EXPECT_TRUE(d.Whole()) << "a whole picture's damage makes this one whole";
}
