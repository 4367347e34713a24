// Geometry of the 2D kit: points, rectangles and the affine 3x3 matrix.
// Thread: any (plain values). Owns nothing.
#pragma once

#include <cstdint>

namespace kit {

struct Point {
  float x = 0.f, y = 0.f;
};

struct Rect {
  float left = 0.f, top = 0.f, right = 0.f, bottom = 0.f;
  static Rect MakeLTRB(float l, float t, float r, float b) { return {l, t, r, b}; }
  static Rect MakeXYWH(float x, float y, float w, float h) { return {x, y, x + w, y + h}; }
  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
  bool IsEmpty() const { return !(right > left && bottom > top); }
};

// 32-bit ARGB colour, not premultiplied: alpha in the top byte.
using Color = uint32_t;
constexpr Color ColorARGB(unsigned a, unsigned r, unsigned g, unsigned b) {
  return ((a & 255u) << 24) | ((r & 255u) << 16) | ((g & 255u) << 8) | (b & 255u);
}
constexpr unsigned ColorA(Color c) { return (c >> 24) & 255u; }
constexpr unsigned ColorR(Color c) { return (c >> 16) & 255u; }
constexpr unsigned ColorG(Color c) { return (c >> 8) & 255u; }
constexpr unsigned ColorB(Color c) { return c & 255u; }
constexpr Color kTransparent = 0;
constexpr Color kBlack = 0xFF000000u;
constexpr Color kWhite = 0xFFFFFFFFu;

// Affine matrix. A point maps as x' = sx*x + kx*y + tx, y' = ky*x + sy*y + ty
// (first row sx, kx, tx; second row ky, sy, ty; the third row is 0 0 1).
class Matrix {
 public:
  double sx = 1, kx = 0, tx = 0;
  double ky = 0, sy = 1, ty = 0;

  static Matrix Identity() { return {}; }
  static Matrix Translate(double dx, double dy);
  static Matrix Scale(double x, double y);
  // Degrees, positive turns clockwise on a y-down canvas.
  static Matrix RotateDeg(double degrees);
  static Matrix MakeAll(double sx, double kx, double tx, double ky, double sy, double ty);

  // a * b: b applies first, then a.
  static Matrix Concat(const Matrix& a, const Matrix& b);
  Matrix& PreConcat(const Matrix& m) { return *this = Concat(*this, m); }
  Matrix& PostConcat(const Matrix& m) { return *this = Concat(m, *this); }
  Matrix& PreTranslate(double dx, double dy) { return PreConcat(Translate(dx, dy)); }
  Matrix& PreScale(double x, double y) { return PreConcat(Scale(x, y)); }

  bool IsIdentity() const;
  // False (and *out untouched) when the matrix is singular.
  bool Invert(Matrix* out) const;
  Point Map(Point p) const;
  Point Map(float x, float y) const { return Map(Point{x, y}); }
  // Bounding box of the four mapped corners.
  Rect MapRect(const Rect& r) const;
  bool operator==(const Matrix& o) const;
  bool operator!=(const Matrix& o) const { return !(*this == o); }
};

}  // namespace kit
