// The smallest distance between two of a set of points in the plane: the
// divide-and-conquer closest-pair search (sort by x, halve, check the strip
// of the best distance around the dividing line sorted by y), O(n log n).
// Thread: any (pure function). Owns nothing.
#pragma once

#include <vector>

namespace VELMOR {

struct PlanePoint
{
  double x = 0.0;
  double y = 0.0;
};

// The smallest Euclidean distance between two different entries of the list
// (entries at the same place give 0); the largest finite double for fewer
// than two entries.
double ClosestPairDistance(std::vector<PlanePoint> points);

} // namespace VELMOR
