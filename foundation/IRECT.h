// IRECT: the drawing framework's rectangle in design units (y grows downward).
// Thread: any (plain value type). Owns nothing.
// An all-zero rectangle is "empty"; everything else, even R < L or NaN members, is not.
#pragma once

namespace ikit::igfx {

struct IRECT
{
  float L = 0.f;
  float T = 0.f;
  float R = 0.f;
  float B = 0.f;

  constexpr IRECT() = default;
  constexpr IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}

  static constexpr IRECT MakeEmpty() { return IRECT(0.f, 0.f, 0.f, 0.f); }

  // Exact comparison on purpose: only the all-zero value counts as empty.
  constexpr bool Empty() const { return L == 0.f && T == 0.f && R == 0.f && B == 0.f; }

  constexpr float W() const { return R - L; }
  constexpr float H() const { return B - T; }
  // Centre: left plus half the width (not (L + R) / 2) so that the rounding matches everywhere.
  constexpr float MW() const { return L + (R - L) * 0.5f; }
  constexpr float MH() const { return T + (B - T) * 0.5f; }
  constexpr float Area() const { return W() * H(); }

  constexpr bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
  constexpr bool operator!=(const IRECT& o) const { return !(*this == o); }

  constexpr IRECT Union(const IRECT& o) const
  {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return IRECT(L < o.L ? L : o.L, T < o.T ? T : o.T, R > o.R ? R : o.R, B > o.B ? B : o.B);
  }

  // Deliberately asymmetric at the edges: touching on this rectangle's own right or bottom
  // edge counts as intersecting, touching on its left or top edge does not. The dirty-region
  // consolidation depends on this exact rule.
  constexpr bool Intersects(const IRECT& o) const
  {
    if (Empty() || o.Empty()) return false;
    return R >= o.L && L < o.R && B >= o.T && T < o.B;
  }

  constexpr IRECT Intersect(const IRECT& o) const
  {
    if (!Intersects(o)) return MakeEmpty();
    return IRECT(L > o.L ? L : o.L, T > o.T ? T : o.T, R < o.R ? R : o.R, B < o.B ? B : o.B);
  }

  // Edges may coincide; a rectangle contains itself.
  constexpr bool Contains(const IRECT& o) const
  {
    if (Empty() || o.Empty()) return false;
    return o.L >= L && R >= o.R && o.T >= T && B >= o.B;
  }

  // Point containment as controls hit-test: left/top edges inside, right/bottom outside.
  constexpr bool Contains(float x, float y) const
  {
    if (Empty()) return false;
    return L <= x && x < R && T <= y && y < B;
  }

  // True when the union of the two is exactly a rectangle: same columns touching or
  // overlapping vertically, or same rows touching or overlapping horizontally.
  constexpr bool Joinable(const IRECT& o) const
  {
    if (Empty() || o.Empty()) return true;
    if (L == o.L && R == o.R && ((T >= o.T && o.B >= T) || (o.T >= T && B >= o.T))) return true;
    if (T == o.T && B == o.B && ((L >= o.L && o.R >= L) || (o.L >= L && R >= o.L))) return true;
    return false;
  }
};

} // namespace ikit::igfx
