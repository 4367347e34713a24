// The smallest node distance: the closest-pair search against a brute-force
// count on named and random point sets (among them the layout that the
// former group-merging search overestimated), and the curve's use of it.
#include "curves/BezierChain.h"
#include "render/CurveClosestPair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using VELMOR::ClosestPairDistance;
using VELMOR::PlanePoint;

double BruteForce(const std::vector<PlanePoint>& points)
{
  double best = std::numeric_limits<double>::max();
  for (size_t i = 0; i < points.size(); ++i) {
    for (size_t j = i + 1; j < points.size(); ++j) {
      best = std::min(best, std::hypot(points[i].x - points[j].x, points[i].y - points[j].y));
    }
  }
  return best;
}

TEST(ClosestPair, MatchesTheBruteForceCountOnNamedLayouts)
{
  const struct
  {
    const char* name;
    std::vector<PlanePoint> points;
    double expected;
  } rows[] = {
    {"none", {}, std::numeric_limits<double>::max()},
    {"one", {{3, 4}}, std::numeric_limits<double>::max()},
    {"two", {{0, 0}, {3, 4}}, 5.0},
    {"same place", {{5, 5}, {1, 1}, {5, 5}}, 0.0},
    // Groups of three by x: {(0,0),(0,100),(40,300)} and {(100,300),...}.
    // Merging only what lies within half the best distance (100) of the
    // second group's first x dropped (40,300), 60 away from (100,300).
    {"pair across groups beyond half the best distance",
     {{0, 0}, {0, 100}, {40, 300}, {100, 300}, {100, 500}, {100, 700}}, 60.0},
    {"closest pair in non-neighbouring groups",
     {{0, 0}, {1, 500}, {2, 1000}, {3, 1500}, {4, 2000}, {5, 2500}, {6, 3}, {7, 3000}, {8, 3500}}, std::hypot(6.0, 3.0)},
    {"vertical line", {{10, 0}, {10, 7}, {10, 20}, {10, 21.5}, {10, 40}}, 1.5},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_DOUBLE_EQ(ClosestPairDistance(row.points), row.expected);
  }
}

TEST(ClosestPair, MatchesTheBruteForceCountOnRandomSets)
{
  std::mt19937 random(23);
  std::uniform_real_distribution<double> coordinate(0.0, 1000.0);
  std::uniform_int_distribution<int> size(2, 80);
  for (int set = 0; set < 300; ++set) {
    std::vector<PlanePoint> points(static_cast<size_t>(size(random)));
    for (PlanePoint& p : points) {
      p.x = std::round(coordinate(random)) / (set % 3 == 0 ? 10.0 : 1.0);  // some sets share many x
      p.y = coordinate(random);
    }
    SCOPED_TRACE("set " + std::to_string(set));
    EXPECT_DOUBLE_EQ(ClosestPairDistance(points), BruteForce(points));
  }
}

TEST(ClosestPair, CurveMeasuresItsNodesInPixels)
{
  VELMOR::BezierChain chain;
  chain.SetViewRect(ikit::igfx::IRECT(0.f, 0.f, 1000.f, 1000.f));
  EXPECT_EQ(chain.MinNodeDistance(), std::numeric_limits<double>::max());
  chain.AddPoint(0.5, 0.5, 0.5, 0.5, false, false, true, {}, {}, true);
  EXPECT_EQ(chain.MinNodeDistance(), std::numeric_limits<double>::max());  // a single node
  chain.AddPoint(0.5, 0.5, 0.5, 0.5, false, false, true, {}, {}, false);
  EXPECT_EQ(chain.MinNodeDistance(), 0.0);  // two nodes at one pixel

  chain.Points.clear();
  for (double x : {0.0, 0.01, 0.3, 0.33, 0.7, 1.0}) chain.AddPoint(x, 0.5, 0.5, 0.5, false, false, true, {}, {}, true);
  EXPECT_NEAR(chain.MinNodeDistance(), 10.0, 1e-3);
  chain.HideEndPoints = true;  // the pair (0, 0.01) leaves with the first point
  EXPECT_NEAR(chain.MinNodeDistance(), 30.0, 1e-3);
}

} // namespace
