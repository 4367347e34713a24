// Builders shared by the curve tests.
#pragma once

#include "render/BezierChainModel.h"

#include <initializer_list>
#include <memory>

namespace curvetest {

struct PointRow
{
  double x;
  double y;
  double bxp = 0.5;
  double byp = 0.5;
  double smooth = 0.0;
};

inline VELMOR::SplinePointList MakeList(std::initializer_list<PointRow> rows)
{
  VELMOR::SplinePointList list;
  for (const PointRow& s : rows) {
    auto p = std::make_shared<VELMOR::BezierSplinePoint>(s.x, s.y, s.bxp, s.byp, false, false, true);
    p->smooth = s.smooth;
    list.push_back(p);
  }
  return list;
}

// A chain holding the given points, ordered (corners computed).
inline void Fill(VELMOR::BezierChainModel& chain, std::initializer_list<PointRow> rows)
{
  chain.Points = MakeList(rows);
  chain.OrderPoints(false);
}

} // namespace curvetest
