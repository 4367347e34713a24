// Affine matrix arithmetic of the 2D kit.
// Thread: any. Owns nothing.
#include "platform/kit/KitGeometry.h"

#include <algorithm>
#include <cmath>

namespace kit {

Matrix Matrix::Translate(double dx, double dy) { return MakeAll(1, 0, dx, 0, 1, dy); }
Matrix Matrix::Scale(double x, double y) { return MakeAll(x, 0, 0, 0, y, 0); }
Matrix Matrix::RotateDeg(double degrees) {
  // For 90 degrees c is about 0 and s is 1, so (1, 0) maps to (0, 1), which is downwards when y
  // grows down.
  const double r = degrees * M_PI / 180.0;
  const double c = std::cos(r), s = std::sin(r);
  return MakeAll(c, -s, 0, s, c, 0);
}
Matrix Matrix::MakeAll(double sx, double kx, double tx, double ky, double sy, double ty) {
  Matrix m;
  m.sx = sx; m.kx = kx; m.tx = tx;
  m.ky = ky; m.sy = sy; m.ty = ty;
  return m;
}

Matrix Matrix::Concat(const Matrix& a, const Matrix& b) {
  // Order matters: Concat(Translate(10, 0), Scale(2, 2)) has tx = 10 and takes x = 3 to 16, while
  // the swapped arguments give tx = 20 and 26.
  return MakeAll(a.sx * b.sx + a.kx * b.ky, a.sx * b.kx + a.kx * b.sy, a.sx * b.tx + a.kx * b.ty + a.tx,
                 a.ky * b.sx + a.sy * b.ky, a.ky * b.kx + a.sy * b.sy, a.ky * b.tx + a.sy * b.ty + a.ty);
}

bool Matrix::IsIdentity() const { return *this == Matrix(); }

bool Matrix::Invert(Matrix* out) const {
  const double det = sx * sy - kx * ky;
  // The isfinite test also catches NaN, which compares unequal to 0.
  if (det == 0 || !std::isfinite(det)) return false;
  const double d = 1.0 / det;
  Matrix m = MakeAll(sy * d, -kx * d, 0, -ky * d, sx * d, 0);
  // The translation goes back through the already inverted linear part. With sx = 2 and tx = 10,
  // m.sx is 0.5 and m.tx is -5, so 16 returns to 3.
  m.tx = -(m.sx * tx + m.kx * ty);
  m.ty = -(m.ky * tx + m.sy * ty);
  if (out) *out = m;
  return true;
}

Point Matrix::Map(Point p) const {
  return {float(sx * p.x + kx * p.y + tx), float(ky * p.x + sy * p.y + ty)};
}

Rect Matrix::MapRect(const Rect& r) const {
  const Point c[4] = {Map(r.left, r.top), Map(r.right, r.top), Map(r.right, r.bottom), Map(r.left, r.bottom)};
  // Starts at a mapped corner, not at zeros, which would pull the origin into the box.
  Rect o{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const Point& p : c) {
    o.left = std::min(o.left, p.x); o.right = std::max(o.right, p.x);
    o.top = std::min(o.top, p.y); o.bottom = std::max(o.bottom, p.y);
  }
  return o;
}

bool Matrix::operator==(const Matrix& o) const {
  return sx == o.sx && kx == o.kx && tx == o.tx && ky == o.ky && sy == o.sy && ty == o.ty;
}

}  // namespace kit
