// VELMOR::Point: a position in pixels (design units), in double precision,
// as label callbacks and curve hit tests pass it around.
// Thread: any (plain value type). Owns nothing.
#pragma once

namespace VELMOR {

struct Point {
  double x = 0.0;
  double y = 0.0;
};

}  // namespace VELMOR
