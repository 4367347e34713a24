// Tests of the rectangle list: removal and both phases of consolidation.
#include "graphics/IRECTList.h"
#include "graphics/IBitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

using ikit::igfx::IRECT;
using ikit::igfx::IRECTList;

namespace {

// Reads the list back by index, in order, so comparing the result with a vector also checks the
// order of the rectangles.
std::vector<IRECT> Contents(const IRECTList& list)
{
  std::vector<IRECT> out;
  for (int i = 0; i < list.Size(); ++i) out.push_back(list.Get(i));
  return out;
}

// Builds a list in the given order. A rejected Add is recorded as a failure but the loop goes on;
// an ASSERT could not stand here, since it needs a function that returns void.
IRECTList Make(const std::vector<IRECT>& rects)
{
  IRECTList list;
  for (const IRECT& r : rects) EXPECT_TRUE(list.Add(r));
  return list;
}

// Counts the unit cells of an integer grid covered by the rectangles (each at most once
// when the rectangles do not overlap).
int CoveredCells(const std::vector<IRECT>& rects, bool& overlapping)
{
  int covered = 0;
  overlapping = false;
  // The grid spans -50 to 50 on both axes, so test rectangles have to stay inside it or their
  // outer part is not counted.
  for (int y = -50; y < 50; ++y) {
    for (int x = -50; x < 50; ++x) {
      int hits = 0;
      // Sampling at the cell centre keeps the point off integer edges, so two rectangles that only
      // touch never both claim a cell, whichever of its edges Contains treats as inside.
      for (const IRECT& r : rects) hits += r.Contains(x + 0.5f, y + 0.5f) ? 1 : 0;
      if (hits > 0) ++covered;
      if (hits > 1) overlapping = true;
    }
  }
  return covered;
}

TEST(IRECTList, RemoveMovesLaterElementsAndIgnoresBadIndex)
{
  IRECTList list = Make({IRECT(0, 0, 1, 1), IRECT(1, 1, 2, 2), IRECT(2, 2, 3, 3)});
  list.Remove(-1);
  list.Remove(3);
  EXPECT_EQ(list.Size(), 3);
  // Reading outside the range gives an empty rectangle, for a negative index as well as for one
  // equal to the size.
  EXPECT_TRUE(list.Get(-1).Empty());
  EXPECT_TRUE(list.Get(3).Empty());
  list.Remove(1);
  EXPECT_EQ(Contents(list), (std::vector<IRECT>{IRECT(0, 0, 1, 1), IRECT(2, 2, 3, 3)}));
  list.Clear();
  EXPECT_EQ(list.Size(), 0);
}

TEST(IRECTList, ConsolidateCases)
{
  // The expected lists are exact, order included. In the last row the areas are 100 and 225, so
  // the smaller square gives up the shared 5 by 5 corner. What is left of it, 75 units, becomes
  // two strips: the 5 by 5 one takes its old slot and the 10 by 5 one goes to the end.
  const struct { const char* name; std::vector<IRECT> in, out; } cases[] = {
    {"empty list", {}, {}},
    {"contained dropped", {IRECT(0, 0, 10, 10), IRECT(2, 2, 5, 5)}, {IRECT(0, 0, 10, 10)}},
    {"container replaces", {IRECT(2, 2, 5, 5), IRECT(0, 0, 10, 10)}, {IRECT(0, 0, 10, 10)}},
    {"shrink then join", {IRECT(0, 0, 10, 6), IRECT(0, 5, 10, 10)}, {IRECT(0, 0, 10, 10)}},
    {"touching columns joined", {IRECT(0, 0, 10, 5), IRECT(0, 5, 10, 9)}, {IRECT(0, 0, 10, 9)}},
    {"empty joins away", {IRECT(), IRECT(1, 1, 2, 2)}, {IRECT(1, 1, 2, 2)}},
    {"apart kept", {IRECT(0, 0, 1, 1), IRECT(5, 5, 6, 6)}, {IRECT(0, 0, 1, 1), IRECT(5, 5, 6, 6)}},
    {"smaller split by overlap", {IRECT(0, 0, 10, 10), IRECT(5, 5, 20, 20)},
     {IRECT(0, 5, 5, 10), IRECT(5, 5, 20, 20), IRECT(0, 0, 10, 5)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IRECTList list = Make(c.in);
    list.Consolidate();
    EXPECT_EQ(Contents(list), c.out);
  }
}

TEST(IRECTList, ConsolidateKeepsCoverageWithoutOverlaps)
{
  // Here only coverage matters, not how the pieces are cut. For the cross the expected count is 20
  // + 20 - 4 = 36 cells, because the shared middle square counts once.
  const std::vector<std::vector<IRECT>> cases = {
    {IRECT(0, 0, 10, 10), IRECT(5, 5, 20, 20), IRECT(-5, 3, 8, 30)},
    {IRECT(-20, -20, 0, 0), IRECT(-10, -10, 10, 10), IRECT(0, 0, 20, 20), IRECT(-15, 5, 15, 8)},
    {IRECT(0, 0, 30, 2), IRECT(0, 1, 30, 3), IRECT(0, 2, 30, 4), IRECT(10, -10, 12, 40)},
    {IRECT(0, 4, 10, 6), IRECT(4, 0, 6, 10)}, // a cross: the overlap spans the bar's middle
    {IRECT(4, 0, 6, 10), IRECT(0, 4, 10, 6)},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    // CoveredCells needs a place for its overlap result, but the input may overlap, so only the
    // value taken after consolidation is checked.
    bool overlapBefore = false, overlapAfter = false;
    const int before = CoveredCells(cases[k], overlapBefore);
    IRECTList list = Make(cases[k]);
    list.Consolidate();
    const int after = CoveredCells(Contents(list), overlapAfter);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(overlapAfter);
  }
}

TEST(IRECTList, ConsolidateKeepsCoverageOnGeneratedLists)
{
  // The fixed seed makes each run of the test start from the same number sequence.
  uint32_t seed = 12345;
  auto next = [&seed](int range) {
    // Unsigned arithmetic wraps at 32 bits by definition, which the generator relies on. The low
    // eight bits are shifted out because they repeat with short periods in a generator of this
    // kind. The result lies in 0 to range - 1.
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
  };
  for (int k = 0; k < 300; ++k) {
    SCOPED_TRACE(k);
    std::vector<IRECT> rects;
    const int n = 2 + next(5);
    for (int i = 0; i < n; ++i) {
      // Corners fall in -15 to 14 and sides in 1 to 20, so no rectangle is empty and none reaches
      // past 34, well inside the grid that CoveredCells scans.
      const int l = next(30) - 15, t = next(30) - 15;
      rects.emplace_back(static_cast<float>(l), static_cast<float>(t), static_cast<float>(l + 1 + next(20)),
                         static_cast<float>(t + 1 + next(20)));
    }
    bool overlapBefore = false, overlapAfter = false;
    const int before = CoveredCells(rects, overlapBefore);
    IRECTList list = Make(rects);
    list.Consolidate();
    EXPECT_EQ(CoveredCells(Contents(list), overlapAfter), before);
    EXPECT_FALSE(overlapAfter);
  }
}

TEST(IRECTList, ConsolidateEndsOnOddRectangles)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The list mixes a NaN edge, a left edge beyond the right one, a zero-size rectangle and a
  // duplicate. Comparisons with NaN are false, so a loop that waits for such a comparison to turn
  // true would not end.
  IRECTList list = Make({IRECT(nan, 0, 10, 10), IRECT(0, 0, 10, 10), IRECT(20, 0, 10, 10), IRECT(5, 5, 5, 5),
                         IRECT(0, 0, 10, 10)});
  list.Consolidate(); // must return; duplicates collapse
  // Five rectangles go in and two of them are equal, so at least one has to disappear.
  EXPECT_LE(list.Size(), 4);
  bool hasUnit = false;
  for (const IRECT& r : Contents(list)) hasUnit |= r == IRECT(0, 0, 10, 10);
  EXPECT_TRUE(hasUnit);
}

TEST(IBitmap, CopyCopiesHandleAndName)
{
  // The address is made up and is only compared in this test, so nothing here may make the bitmap
  // use its handle.
  auto* fake = reinterpret_cast<ikit::igfx::APIBitmap*>(0x1000);
  const ikit::igfx::IBitmap a(fake, 40, 20, 3, true, "knob.png");
  const ikit::igfx::IBitmap b = a;
  EXPECT_EQ(b.GetAPIBitmap(), fake);
  EXPECT_EQ(b.W(), 40);
  EXPECT_EQ(b.H(), 20);
  EXPECT_EQ(b.N(), 3);
  EXPECT_TRUE(b.GetFramesAreHorizontal());
  EXPECT_STREQ(b.GetResourceName(), "knob.png");
  // EXPECT_NE compares the two pointers, while EXPECT_STREQ above compares the characters.
  EXPECT_NE(b.GetResourceName(), a.GetResourceName()); // its own copy of the text

  const ikit::igfx::IBitmap unnamed;
  ikit::igfx::IBitmap c = a;
  // Assigning an unnamed bitmap over a named one has to clear the old name and handle, not just
  // skip the empty text.
  c = unnamed;
  EXPECT_STREQ(c.GetResourceName(), "");
  EXPECT_EQ(c.mResourceName.UsedSize(), 0);
  EXPECT_FALSE(c.IsValid());
}

} // namespace
