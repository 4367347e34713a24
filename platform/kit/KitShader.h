// Gradient shaders of the 2D kit (linear, radial, sweep) with stop positions,
// tile modes and a local matrix. Immutable once made; shared by paints.
// Thread: any. Owns its colour and position arrays.
#pragma once

#include <memory>
#include <vector>

#include "platform/kit/KitGeometry.h"

namespace kit {

// Clamp repeats the edge colours, Repeat and Mirror tile the gradient,
// Decal is transparent outside it.
enum class TileMode { Clamp, Repeat, Mirror, Decal };

class Shader {
 public:
  enum class Kind { Linear, Radial, Sweep };

  // Positions may be empty (colours spaced evenly) or one per colour.
  // Fewer than two colours give no shader (null).
  static std::shared_ptr<Shader> MakeLinear(Point p0, Point p1, std::vector<Color> colors,
                                            std::vector<float> positions, TileMode mode,
                                            const Matrix* localMatrix = nullptr);
  static std::shared_ptr<Shader> MakeRadial(Point center, float radius, std::vector<Color> colors,
                                            std::vector<float> positions, TileMode mode,
                                            const Matrix* localMatrix = nullptr);
  // Angles in degrees, 0 at 3 o'clock, clockwise; t runs from startDeg to endDeg.
  static std::shared_ptr<Shader> MakeSweep(Point center, std::vector<Color> colors, std::vector<float> positions,
                                           TileMode mode, float startDeg, float endDeg,
                                           const Matrix* localMatrix = nullptr);

  Kind GetKind() const { return mKind; }
  const std::vector<Color>& Colors() const { return mColors; }
  // Always one per colour (filled in evenly when none were given).
  const std::vector<float>& Positions() const { return mPositions; }
  TileMode GetTileMode() const { return mTile; }
  const Matrix& LocalMatrix() const { return mLocal; }
  Point P0() const { return mP0; }
  Point P1() const { return mP1; }
  float Radius() const { return mRadius; }
  float StartDeg() const { return mStartDeg; }
  float EndDeg() const { return mEndDeg; }

  // Colour (unpremultiplied ARGB) at gradient parameter t after tiling;
  // transparent for Decal outside 0..1.
  Color ColorAt(double t) const;

 private:
  Kind mKind = Kind::Linear;
  std::vector<Color> mColors;
  std::vector<float> mPositions;
  TileMode mTile = TileMode::Clamp;
  Matrix mLocal;
  Point mP0, mP1;
  float mRadius = 0.f, mStartDeg = 0.f, mEndDeg = 360.f;
};

using ShaderPtr = std::shared_ptr<Shader>;

}  // namespace kit
