#include "CurveTestSupport.h"

#include "render/BezierEvaluation.h"
#include "render/CurveTableMemo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <random>

using curvetest::MakeList;
using VELMOR::BezierEvaluation;

namespace {

std::vector<double> Table(int n, VELMOR::SplinePointList list)
{
  std::vector<double> out;
  BezierEvaluation::GetBezierData(&out, n, &list);
  return out;
}

// CPU seconds of one clock (the calling thread's, or the whole process's
// including threads that have ended).
double CpuSeconds(clockid_t clock)
{
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

VELMOR::SplinePointList RoundedShape()
{
  return MakeList({{0, 0.1, 0.2, 0.9, 0.0}, {0.13, 0.95, 0.7, 0.1, 0.05}, {0.4, 0.3, 0.5, 0.5, 0.2},
                   {0.41, 0.8, 0.0, 1.0, 0.1}, {0.8, 0.05, 1.0, 0.0, 0.3}, {1, 0.6}});
}

TEST(CurveTable, StraightHandleGivesTheIdentityLine)
{
  const std::vector<double> table = Table(1001, MakeList({{0, 0}, {1, 1}}));
  ASSERT_EQ(table.size(), 1001u);
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_NEAR(table[i], static_cast<double>(i) / 1000.0, 1e-12) << "element " << i;
  }
}

TEST(CurveTable, SizesAndDegenerateLists)
{
  EXPECT_TRUE(Table(0, MakeList({{0, 0}, {1, 1}})).empty());
  EXPECT_TRUE(Table(-5, MakeList({{0, 0}, {1, 1}})).empty());

  const std::vector<double> one = Table(1, MakeList({{0, 0.25}, {1, 1}}));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_DOUBLE_EQ(one[0], 0.25);  // the value at x = 0

  for (double v : Table(50, MakeList({{0.4, 0.7}}))) EXPECT_DOUBLE_EQ(v, 0.7);

  // An empty list only resizes: existing elements keep their values.
  std::vector<double> kept{0.3, 0.6};
  VELMOR::SplinePointList none;
  BezierEvaluation::GetBezierData(&kept, 3, &none);
  EXPECT_EQ(kept, (std::vector<double>{0.3, 0.6, 0.0}));
}

TEST(CurveTable, ValuesAreClampedToTheUnitRange)
{
  for (double v : Table(64, MakeList({{0, -0.5}, {1, 1.5}}))) {
    EXPECT_GE(v, 0.0);
    EXPECT_LE(v, 1.0);
  }
}

TEST(CurveTable, EachElementIsTheCurvesValueAtItsX)
{
  const std::vector<double> table = Table(9973, RoundedShape());
  VELMOR::SplinePointList list = RoundedShape();
  BezierEvaluation::UpdatePointLinks(nullptr, &list);
  for (size_t i = 0; i < table.size(); i += 97) {
    const double v = BezierEvaluation::GetValueAt(static_cast<double>(i) / 9972.0, &list, true);
    EXPECT_EQ(table[i], std::clamp(v, 0.0, 1.0)) << "element " << i;  // bit for bit
  }
}

// Every element of tables of many shapes, bit for bit: straight and bent
// segments, corners of every radius (overlapping ones too), points close
// together and on one x, and lengths of one, two and odd counts.
TEST(CurveTable, EveryElementOfManyShapesIsTheCurvesValueAtItsX) {
  std::mt19937 random(8);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int shape = 0; shape < 60; ++shape) {
    SCOPED_TRACE(testing::Message() << "shape " << shape);
    std::vector<std::array<double, 5>> points = {{0.0, unit(random), 0.5, 0.5, 0.0}};
    const int inner = shape % 7;
    std::vector<double> xs;
    for (int i = 0; i < inner; ++i) xs.push_back(shape % 5 == 0 ? 0.5 : unit(random));
    std::sort(xs.begin(), xs.end());
    for (double x : xs) {
      const double handle = shape % 3 == 0 ? 0.5 : unit(random);
      const double smooth = shape % 4 == 0 ? 0.0 : 0.3 * unit(random);
      points.push_back({x, unit(random), handle, unit(random), smooth});
    }
    points.push_back({1.0, unit(random), 0.5, 0.5, 0.0});
    for (auto& p : points) p[2] = shape % 2 == 0 ? p[2] : unit(random);
    VELMOR::SplinePointList list;
    for (const auto& p : points) {
      auto point = std::make_shared<VELMOR::BezierSplinePoint>(p[0], p[1], p[2], p[3], false, false, true);
      point->smooth = p[4];
      list.push_back(point);
    }
    for (const int n : {1, 2, 3, 257, 4801}) {
      const std::vector<double> table = Table(n, list);
      VELMOR::SplinePointList copy = list;
      BezierEvaluation::UpdatePointLinks(nullptr, &copy);
      for (int i = 0; i < n; ++i) {
        const double x = n > 1 ? std::clamp(static_cast<double>(i) / (n - 1), 0.0, 1.0) : 0.0;
        const double v = std::clamp(BezierEvaluation::GetValueAt(x, &copy, true), 0.0, 1.0);
        ASSERT_EQ(std::memcmp(&table[static_cast<size_t>(i)], &v, sizeof(double)), 0)
            << "n " << n << " element " << i << ": " << table[static_cast<size_t>(i)] << " and " << v;
      }
    }
  }
}

// A table is filled on the calling thread (a render worker), never on threads
// started for it: nearly all the process's CPU time spent on it is the
// caller's own. (Threads that have ended still count in the process's time;
// the table is sized first, so that its pages are not what is measured.)
TEST(CurveTable, IsFilledOnTheCallingThread)
{
  constexpr int kEntries = 1000000;
  VELMOR::SplinePointList list = RoundedShape();
  std::vector<double> table(kEntries, 0.5);
  const double thread0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  const double process0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  BezierEvaluation::GetBezierData(&table, kEntries, &list);
  const double thread = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0;
  const double process = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
  EXPECT_GT(thread, 0.75 * process) << "caller " << thread << " s of " << process << " s";
}

TEST(SegmentValue, HandleHeightIsMeasuredFromTheHigherEnd)
{
  // Rising from (0, 0) to (1, 1), handle (0, 0): control at (0, 1), steep first.
  const auto rise = MakeList({{0, 0, 0, 0}, {1, 1}});
  EXPECT_EQ(BezierEvaluation::SegmentControl(*rise[0], *rise[1]), VELMOR::CurveVec(0, 1));
  EXPECT_NEAR(BezierEvaluation::SegmentValueAt(*rise[0], *rise[1], 0.1), 2 * std::sqrt(0.1) - 0.1, 1e-12);
  // Falling from (0, 1) to (1, 0) with the same handle: control at (0, 1), where
  // the start is, so it falls no faster than a straight line.
  const auto fall = MakeList({{0, 1, 0, 0}, {1, 0}});
  EXPECT_EQ(BezierEvaluation::SegmentControl(*fall[0], *fall[1]), VELMOR::CurveVec(0, 1));
  EXPECT_NEAR(BezierEvaluation::SegmentValueAt(*fall[0], *fall[1], 0.1), 0.9, 1e-12);
}

TEST(Corner, RoundsThePeakInsideItsSpanOnly)
{
  auto list = MakeList({{0, 0}, {0.5, 1, 0.5, 0.5, 0.1}, {1, 0}});
  BezierEvaluation::UpdatePointLinks(nullptr, &list);
  const VELMOR::BezierSplinePoint& peak = *list[1];
  ASSERT_TRUE(peak.linked);
  EXPECT_FALSE(list[0]->linked);
  EXPECT_FALSE(list[2]->linked);
  // The cache lies on the straight segments at distance 0.1 from the peak.
  EXPECT_NEAR(std::abs(peak.cornerin - VELMOR::CurveVec(0.5, 1)), 0.1, 1e-4);
  EXPECT_NEAR(std::abs(peak.cornerout - VELMOR::CurveVec(0.5, 1)), 0.1, 1e-4);
  const double in = peak.cornerin.real(), out = peak.cornerout.real();
  ASSERT_LT(in, 0.5);
  ASSERT_GT(out, 0.5);

  for (double x = 0.0; x <= 1.0; x += 1.0 / 512) {
    const double rounded = BezierEvaluation::GetValueAt(x, &list, true);
    const double straight = x <= 0.5 ? 2 * x : 2 * (1 - x);
    if (x >= in && x <= out) {
      EXPECT_LT(rounded, 1.0) << "x " << x;
      EXPECT_LE(rounded, straight + 1e-9) << "x " << x;
    } else {
      EXPECT_NEAR(rounded, straight, 1e-12) << "x " << x;
    }
  }
  // The corner meets the segments at its ends.
  EXPECT_NEAR(BezierEvaluation::GetValueAt(in, &list, true), peak.cornerin.imag(), 1e-6);
  EXPECT_NEAR(BezierEvaluation::GetValueAt(out, &list, true), peak.cornerout.imag(), 1e-6);
  // Without rounding the peak is reached.
  EXPECT_DOUBLE_EQ(BezierEvaluation::GetValueAt(0.5, &list, false), 1.0);
}

TEST(Corner, RadiusIsLimitedByTheNeighbours)
{
  auto list = MakeList({{0, 0}, {0.05, 0, 0.5, 0.5, 0.4}, {1, 0}});
  BezierEvaluation::UpdatePointLinks(nullptr, &list);
  EXPECT_NEAR(std::abs(list[1]->cornerin - VELMOR::CurveVec(0.05, 0)), 0.05 / 2.01, 1e-4);
  EXPECT_NEAR(std::abs(list[1]->cornerout - VELMOR::CurveVec(0.05, 0)), 0.05 / 2.01, 1e-4);
}

TEST(FindSegment, BisectsAndHonoursSkipEnds)
{
  const auto list = MakeList({{0, 0}, {0.25, 0}, {0.5, 0}, {0.75, 0}, {1, 0}});
  struct Case
  {
    const char* name;
    double x;
    bool skipEnds;
    int expected;
  } cases[] = {
    {"first point", 0.0, false, 0},  {"inside", 0.3, false, 1},   {"on a point", 0.5, false, 2},
    {"at the last", 1.0, false, 4},  {"past the last", 2.0, false, 4}, {"before", -0.1, false, -1},
    {"skip: before the inner range", 0.1, true, -1}, {"skip: inner", 0.6, true, 2},
    {"skip: past the inner range", 0.9, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BezierEvaluation::FindSegment(c.x, c.skipEnds, &list), c.expected);
  }
  const auto two = MakeList({{0, 0}, {1, 0}});
  EXPECT_EQ(BezierEvaluation::FindSegment(0.5, true, &two), -1);
  VELMOR::SplinePointList empty;
  EXPECT_EQ(BezierEvaluation::FindSegment(0.5, false, &empty), -1);
}

// A kept table is the evaluated one; any change of length or of a point's
// shape evaluates anew, and a table emptied by its owner is filled again.
TEST(CurveTableMemo, KeepsTheTableOnlyWhileLengthAndShapeAreTheSame)
{
  const auto change = [](VELMOR::SplinePointList& list, int point, double VELMOR::BezierSplinePoint::*field) {
    auto copy = std::make_shared<VELMOR::BezierSplinePoint>(*list[static_cast<size_t>(point)]);
    copy.get()->*field += 0.01;
    list[static_cast<size_t>(point)] = copy;
  };
  const struct {
    const char* name;
    int n;
    int point;  // -1: no point changed
    double VELMOR::BezierSplinePoint::*field;
  } cases[] = {
      {"same curve", 500, -1, nullptr},
      {"other length", 499, -1, nullptr},
      {"x", 500, 2, &VELMOR::BezierSplinePoint::xperc},
      {"y", 500, 1, &VELMOR::BezierSplinePoint::yperc},
      {"handle x", 500, 3, &VELMOR::BezierSplinePoint::bxp},
      {"handle y", 500, 0, &VELMOR::BezierSplinePoint::byp},
      {"radius", 500, 2, &VELMOR::BezierSplinePoint::smooth},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VELMOR::CurveTableMemo memo;
    std::vector<double> table;
    VELMOR::SplinePointList first = RoundedShape();
    memo.Fill(table, 500, first);
    VELMOR::SplinePointList second = RoundedShape();
    if (c.point >= 0) change(second, c.point, c.field);
    memo.Fill(table, c.n, second);
    EXPECT_EQ(table, Table(c.n, second));
    table.clear();
    memo.Fill(table, c.n, second);
    EXPECT_EQ(table, Table(c.n, second));
  }
}

} // namespace
