// Orientation helpers of the on-screen keyboard: the orientation class of an
// angle and the corners at a key's free end (the end away from the edge the
// keys hang from), which are the rounded ones.
// Thread: any (pure functions). Owns nothing.
#pragma once

namespace VELMOR {

// 0 (notes right to left), 180 (left to right), 90 (bottom to top) or 270
// (top to bottom) for an angle in degrees.
constexpr int KeyOrientation(int angle) {
  if (angle < 45 || angle > 315) return 0;
  if (angle >= 136 && angle <= 224) return 180;
  if (angle >= 46 && angle <= 134) return 90;
  return 270;
}

struct KeyCorners {
  float TopLeft = 0.f, TopRight = 0.f, BottomLeft = 0.f, BottomRight = 0.f;
};

// The radius on the two free-end corners: top in class 0, bottom in 180,
// right in 90, left in 270.
constexpr KeyCorners FreeEndCorners(int orientation, float radius) {
  switch (orientation) {
    case 0: return {radius, radius, 0.f, 0.f};
    case 180: return {0.f, 0.f, radius, radius};
    case 90: return {0.f, radius, 0.f, radius};
    default: return {radius, 0.f, radius, 0.f};
  }
}

}  // namespace VELMOR
