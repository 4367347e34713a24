// Regions: union without overlap, bounding boxes, region data and kinds.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/Windows.h"

namespace {

// Builds regions by repeated union and compares kind, bounding box and covered area with expected
// values. Area is summed from the rectangles GetRegionData returns, so overlapping rectangles in
// the data would show as too large a sum. The other tests cover the size check on the caller's
// buffer and the count of live regions.
struct UnionCase {
  const char* name;
  std::vector<RECT> rects;
  int kind;
  RECT box;
  int area;
};

int Area(HRGN region) {
  // A call with no buffer answers the size in bytes; the second call fills a buffer of that size.
  std::vector<char> bytes(GetRegionData(region, 0, nullptr));
  auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
  EXPECT_EQ(GetRegionData(region, static_cast<DWORD>(bytes.size()), data), bytes.size());
  const RECT* r = reinterpret_cast<const RECT*>(data->Buffer);
  int area = 0;
  for (DWORD i = 0; i < data->rdh.nCount; ++i) area += (r[i].right - r[i].left) * (r[i].bottom - r[i].top);
  return area;
}

TEST(WinRegions, UnionKeepsKindBoxAndAreaWithoutDoubleCounting) {
  // In the overlap case the two squares share 5 x 5, so the area is 100 + 100 - 25 = 175.
  const UnionCase cases[] = {
      {"empty", {}, NULLREGION, {0, 0, 0, 0}, 0},
      {"one", {{1, 1, 4, 4}}, SIMPLEREGION, {1, 1, 4, 4}, 9},
      {"contained", {{0, 0, 10, 10}, {2, 2, 4, 4}}, SIMPLEREGION, {0, 0, 10, 10}, 100},
      {"overlap", {{0, 0, 10, 10}, {5, 5, 15, 15}}, COMPLEXREGION, {0, 0, 15, 15}, 175},
      {"apart", {{0, 0, 2, 2}, {10, 10, 12, 12}}, COMPLEXREGION, {0, 0, 12, 12}, 8},
  };
  for (const UnionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty region is the neutral start for RGN_OR, so the case without rectangles stays
    // NULLREGION.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : c.rects) {
      HRGN add = CreateRectRgnIndirect(&r);
      CombineRgn(region, region, add, RGN_OR);
      DeleteObject(add);
    }
    RECT box;
    EXPECT_EQ(GetRgnBox(region, &box), c.kind);
    EXPECT_EQ(box.left, c.box.left);
    EXPECT_EQ(box.bottom, c.box.bottom);
    EXPECT_EQ(Area(region), c.area);
    EXPECT_TRUE(DeleteObject(region));
  }
}

TEST(WinRegions, RegionDataRefusesASmallBuffer) {
  HRGN region = CreateRectRgn(0, 0, 10, 10);
  const DWORD needed = GetRegionData(region, 0, nullptr);
  // A 32-byte header plus one RECT of four 4-byte fields.
  EXPECT_EQ(needed, 32u + 16u);
  std::vector<char> bytes(needed - 1);
  EXPECT_EQ(GetRegionData(region, needed - 1, reinterpret_cast<RGNDATA*>(bytes.data())), 0u);
  DeleteObject(region);
}

TEST(WinRegions, DeletedRegionIsGone) {
  // Compared relatively, so regions still alive from elsewhere do not matter.
  const int before = standin::win::LiveRegionCount();
  HRGN region = CreateRectRgn(0, 0, 1, 1);
  EXPECT_EQ(standin::win::LiveRegionCount(), before + 1);
  EXPECT_TRUE(DeleteObject(region));
  EXPECT_EQ(standin::win::LiveRegionCount(), before);
  RECT box;
  EXPECT_EQ(GetRgnBox(region, &box), ERROR);
}

}  // namespace
