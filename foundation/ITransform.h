// ITransform: a 2-D affine transform (xx, yx, xy, yy, tx, ty), mapping (x, y) to
// (xx*x + xy*y + tx, yx*x + yy*y + ty). Thread: any (plain value type). Owns nothing.
#pragma once

#include <cmath>

namespace ikit::igfx {

struct ITransform
{
  double xx = 1.0;
  double yx = 0.0;
  double xy = 0.0;
  double yy = 1.0;
  double tx = 0.0;
  double ty = 0.0;

  constexpr ITransform() = default;
  constexpr ITransform(double xx_, double yx_, double xy_, double yy_, double tx_, double ty_)
    : xx(xx_), yx(yx_), xy(xy_), yy(yy_), tx(tx_), ty(ty_) {}

  constexpr bool operator==(const ITransform& o) const
  {
    return xx == o.xx && yx == o.yx && xy == o.xy && yy == o.yy && tx == o.tx && ty == o.ty;
  }

  // this = this x m: for a point, m is applied first and then the old transform.
  constexpr ITransform& Transform(const ITransform& m)
  {
    const ITransform p = *this;
    xx = p.xx * m.xx + p.xy * m.yx;
    yx = p.yx * m.xx + p.yy * m.yx;
    xy = p.xx * m.xy + p.xy * m.yy;
    yy = p.yx * m.xy + p.yy * m.yy;
    tx = p.xx * m.tx + p.xy * m.ty + p.tx;
    ty = p.yx * m.tx + p.yy * m.ty + p.ty;
    return *this;
  }

  // The angle is turned into radians in single precision (pi as 3.1415927f); the matrix
  // product then runs in double precision. Rotate(90) is therefore only approximately exact.
  ITransform& Rotate(float degrees)
  {
    const float rad = degrees / 180.f * 3.1415927f;
    const double c = std::cos(static_cast<double>(rad));
    const double s = std::sin(static_cast<double>(rad));
    return Transform(ITransform(c, s, -s, c, 0.0, 0.0));
  }

  void TransformPoint(double& x, double& y) const
  {
    const double px = x, py = y;
    x = xx * px + xy * py + tx;
    y = yx * px + yy * py + ty;
  }
};

} // namespace ikit::igfx
