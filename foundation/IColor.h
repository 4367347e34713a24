// IColor (integer ARGB) and IColorStop (a colour at a gradient offset).
// Thread: any (plain value types). Owns nothing.
// The constructor does not clamp; the colour functions that compute channels clamp first.
#pragma once

namespace ikit::igfx {

struct IColor
{
  int A = 255;
  int R = 0;
  int G = 0;
  int B = 0;

  constexpr IColor() = default;
  constexpr IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}

  constexpr bool operator==(const IColor& o) const { return A == o.A && R == o.R && G == o.G && B == o.B; }
  constexpr bool operator!=(const IColor& o) const { return !(*this == o); }
};

struct IColorStop
{
  IColor mColor;
  float mOffset = 0.f; // position along the gradient, 0 ... 1

  constexpr IColorStop() = default;
  constexpr IColorStop(const IColor& color, float offset) : mColor(color), mOffset(offset) {}

  constexpr bool operator==(const IColorStop& o) const { return mColor == o.mColor && mOffset == o.mOffset; }
};

} // namespace ikit::igfx
