// Tests of the rectangle's set operations, including the deliberately asymmetric edge rules.
#include "foundation/IRECT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using ikit::igfx::IRECT;

namespace {

// Checks rectangle operations on tables of cases, with the edges given as left, top, right and
// bottom. In each pair the first rectangle is the one the method is called on, which matters
// because some operations treat their two sides differently. The rectangle with four zeros is the
// empty one and gets its own rows, since several operations handle it before they compare edges.
struct PairCase
{
  const char* name;
  IRECT a;
  IRECT b;
  bool expected;
};

TEST(IRECT, EmptyOnlyWhenAllMembersAreZero)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Emptiness depends on the four members being zero and not on the area, so a zero-width or
  // reversed rectangle is not empty. NaN compares unequal to zero and so is not empty either.
  const struct { IRECT r; bool empty; } cases[] = {
    {IRECT(), true},
    {IRECT::MakeEmpty(), true},
    {IRECT(0, 0, 0, 1), false},
    {IRECT(5, 0, 1, 0), false}, // R < L is still non-empty
    {IRECT(nan, 0, 0, 0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.r.L << "," << c.r.T << "," << c.r.R << "," << c.r.B);
    EXPECT_EQ(c.r.Empty(), c.empty);
  }
}

TEST(IRECT, IntersectsIsAsymmetricAtEdges)
{
  // Another rectangle that starts exactly on this one's right or bottom edge counts as
  // intersecting, but one that ends on its left or top edge does not. Swapping the two operands
  // can therefore change the answer.
  const PairCase cases[] = {
    {"touching own right edge", IRECT(0, 0, 10, 10), IRECT(10, 0, 20, 10), true},
    {"touching own left edge", IRECT(10, 0, 20, 10), IRECT(0, 0, 10, 10), false},
    {"touching own bottom edge", IRECT(0, 0, 10, 10), IRECT(0, 10, 10, 20), true},
    {"touching own top edge", IRECT(0, 10, 10, 20), IRECT(0, 0, 10, 10), false},
    {"overlap", IRECT(0, 0, 10, 10), IRECT(5, 5, 15, 15), true},
    {"apart", IRECT(0, 0, 10, 10), IRECT(11, 0, 20, 10), false},
    {"empty this", IRECT(), IRECT(-5, -5, 5, 5), false},
    {"empty other", IRECT(-5, -5, 5, 5), IRECT(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a.Intersects(c.b), c.expected);
  }
}

TEST(IRECT, IntersectGivesOverlapOrEmpty)
{
  // The edge rule carries over: touching at x = 10 gives a rectangle of zero width from 10 to 10,
  // which is not empty, while the swapped pair gives the empty one.
  const struct { IRECT a, b, expected; } cases[] = {
    {IRECT(0, 0, 10, 10), IRECT(5, 2, 15, 8), IRECT(5, 2, 10, 8)},
    {IRECT(0, 0, 10, 10), IRECT(10, 0, 20, 10), IRECT(10, 0, 10, 10)},
    {IRECT(10, 0, 20, 10), IRECT(0, 0, 10, 10), IRECT()},
    {IRECT(0, 0, 10, 10), IRECT(), IRECT()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.Intersect(c.b), c.expected);
  }
}

TEST(IRECT, ContainsAllowsCoincidentEdgesButNeverEmpty)
{
  // The four zeros would lie inside -1 to 1 by their numbers, yet the empty rectangle is never
  // contained and contains nothing.
  const PairCase cases[] = {
    {"itself", IRECT(0, 0, 10, 10), IRECT(0, 0, 10, 10), true},
    {"inner", IRECT(0, 0, 10, 10), IRECT(2, 2, 5, 5), true},
    {"outer", IRECT(2, 2, 5, 5), IRECT(0, 0, 10, 10), false},
    {"sticking out", IRECT(0, 0, 10, 10), IRECT(5, 5, 11, 9), false},
    {"empty other", IRECT(-1, -1, 1, 1), IRECT(), false},
    {"empty this", IRECT(), IRECT(-1, -1, 1, 1), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a.Contains(c.b), c.expected);
  }
}

TEST(IRECT, PointContainmentIncludesLeftTopOnly)
{
  const IRECT r(0, 0, 10, 10);
  // The left and top edges belong to the rectangle and the right and bottom ones do not, so a
  // point on an edge shared by two neighbours lies in just one of them.
  const struct { float x, y; bool inside; } cases[] = {
    {0, 0, true}, {9.99f, 9.99f, true}, {10, 5, false}, {5, 10, false}, {-0.01f, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(r.Contains(c.x, c.y), c.inside);
  }
  // With zero width not even the corner is inside, because 0 is not less than 0.
  EXPECT_FALSE(IRECT().Contains(0.f, 0.f));
}

TEST(IRECT, JoinableWhenUnionIsARectangle)
{
  // Two rectangles join when they share left and right edges and touch or overlap vertically, or
  // share top and bottom edges and do so horizontally. A gap from 5 to 6 is enough to prevent it,
  // and an empty one joins with anything.
  const PairCase cases[] = {
    {"same columns touching", IRECT(0, 0, 10, 5), IRECT(0, 5, 10, 9), true},
    {"same columns touching reversed", IRECT(0, 5, 10, 9), IRECT(0, 0, 10, 5), true},
    {"columns differ", IRECT(0, 0, 10, 5), IRECT(1, 5, 10, 9), false},
    {"same columns gap", IRECT(0, 0, 10, 5), IRECT(0, 6, 10, 9), false},
    {"same rows overlapping", IRECT(0, 0, 10, 5), IRECT(8, 0, 20, 5), true},
    {"same rows gap", IRECT(0, 0, 10, 5), IRECT(11, 0, 20, 5), false},
    {"empty is joinable", IRECT(), IRECT(3, 3, 4, 4), true},
    {"with empty", IRECT(3, 3, 4, 4), IRECT(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a.Joinable(c.b), c.expected);
  }
}

TEST(IRECT, UnionSkipsEmptyOperands)
{
  // Taking the empty operand into account would stretch the result to the origin, giving 0, 0, 3,
  // 4 for the first row. Otherwise the smaller left and top and the larger right and bottom win.
  const struct { IRECT a, b, expected; } cases[] = {
    {IRECT(), IRECT(1, 2, 3, 4), IRECT(1, 2, 3, 4)},
    {IRECT(1, 2, 3, 4), IRECT(), IRECT(1, 2, 3, 4)},
    {IRECT(1, 2, 3, 4), IRECT(-1, 3, 2, 8), IRECT(-1, 2, 3, 8)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.Union(c.b), c.expected);
  }
}

TEST(IRECT, SizeCentreAndArea)
{
  const IRECT r(10, 20, 40, 30);
  EXPECT_FLOAT_EQ(r.W(), 30.f);
  EXPECT_FLOAT_EQ(r.H(), 10.f);
  // The centres are the means of opposite edges, (10 + 40) / 2 and (20 + 30) / 2, and both happen
  // to be 25.
  EXPECT_FLOAT_EQ(r.MW(), 25.f);
  EXPECT_FLOAT_EQ(r.MH(), 25.f);
  EXPECT_FLOAT_EQ(r.Area(), 300.f);
}

} // namespace
