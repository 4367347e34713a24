// IPattern: a solid colour or a gradient (up to 16 stops kept inline, so patterns can be
// built while drawing without allocating) with the transform from user to pattern space.
// Thread: any (plain value type). Owns nothing.
#pragma once

#include "foundation/IColor.h"
#include "foundation/ITransform.h"

#include <cmath>
#include <initializer_list>
#include <span>

namespace ikit::igfx {

// Pattern type codes; the renderer draws all four, the constructors here make 0, 1 and 2.
constexpr int kPatternSolid = 0;
constexpr int kPatternLinear = 1;
constexpr int kPatternRadial = 2;
constexpr int kPatternSweep = 3;

// Extend (tile) codes as the renderer maps them: 0 decal, 1 pad, 2 mirror, 3 repeat.
constexpr int kPatternExtendNone = 0;
constexpr int kPatternExtendPad = 1;
constexpr int kPatternExtendReflect = 2;
constexpr int kPatternExtendRepeat = 3;

constexpr int kMaxPatternStops = 16;

struct IPattern
{
  int mType = kPatternSolid;
  int mExtend = kPatternExtendPad;
  IColorStop mStops[kMaxPatternStops]{}; // unused slots hold opaque black at offset 0
  int mNStops = 0;
  ITransform mTransform;

  // Solid opaque black, as a colour that was never set.
  constexpr IPattern() : IPattern(IColor()) {}

  // Solid colour: the first stop's colour is the colour drawn.
  constexpr IPattern(const IColor& color) : mType(kPatternSolid), mNStops(1)
  {
    mStops[0] = IColorStop(color, 0.f);
  }

  // Empty pattern of the given type; stops are added with AddStop.
  constexpr explicit IPattern(int type) : mType(type) {}

  constexpr int NStops() const { return mNStops; }
  constexpr const IColorStop& GetStop(int index) const { return mStops[index]; }

  // Stops are stored unsorted, as given; the 17th and later are dropped silently.
  constexpr void AddStop(const IColor& color, float offset)
  {
    if (mNStops < 0 || mNStops >= kMaxPatternStops) return;
    mStops[mNStops++] = IColorStop(color, offset);
  }

  // Linear gradient from (x1, y1) at offset 0 to (x2, y2) at offset 1. In pattern space the
  // gradient runs along y from (0, 0) to (0, 1). Equal points give a non-finite transform.
  static IPattern MakeLinear(float x1, float y1, float x2, float y2, std::span<const IColorStop> stops)
  {
    IPattern p(kPatternLinear);
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const double len = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    const double theta = std::atan2(static_cast<double>(dx), static_cast<double>(dy));
    const double c = std::cos(theta) / len;
    const double s = std::sin(theta) / len;
    // Each value passes through single precision before it is stored, as the renderer expects.
    p.mTransform = ITransform(static_cast<float>(c), static_cast<float>(s), static_cast<float>(-s),
                              static_cast<float>(c), static_cast<float>(-(x1 * c - y1 * s)),
                              static_cast<float>(-(x1 * s + y1 * c)));
    for (const IColorStop& stop : stops) p.AddStop(stop.mColor, stop.mOffset);
    return p;
  }

  static IPattern MakeLinear(float x1, float y1, float x2, float y2, std::initializer_list<IColorStop> stops)
  {
    return MakeLinear(x1, y1, x2, y2, std::span<const IColorStop>(stops.begin(), stops.size()));
  }

  // Radial gradient centred at (x, y) with offset 1 at radius r (single-precision products).
  static IPattern MakeRadial(float x, float y, float r, std::span<const IColorStop> stops)
  {
    IPattern p(kPatternRadial);
    const float c = 1.f / r;
    const float tx = -c * x;
    const float ty = -c * y;
    p.mTransform = ITransform(c, 0.0, 0.0, c, tx, ty);
    for (const IColorStop& stop : stops) p.AddStop(stop.mColor, stop.mOffset);
    return p;
  }

  static IPattern MakeRadial(float x, float y, float r, std::initializer_list<IColorStop> stops)
  {
    return MakeRadial(x, y, r, std::span<const IColorStop>(stops.begin(), stops.size()));
  }
};

} // namespace ikit::igfx
