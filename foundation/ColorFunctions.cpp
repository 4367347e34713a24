// Colour functions. Thread: any (pure). Owns nothing.
#include "foundation/ColorFunctions.h"

#include "foundation/NumericHelpers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

using ikit::igfx::IColor;
using ikit::igfx::IColorStop;
using ikit::igfx::IPattern;
using ikit::igfx::IRECT;

namespace VELMOR {

namespace {

// Clamp into 0..255, then truncate toward zero; NaN gives 0. Never converts an
// out-of-range double to int.
int Channel(double x)
{
  // NaN fails every comparison, so the negated test catches it along with zero and negatives,
  // before the cast.
  if (!(x > 0.0)) return 0;
  if (x >= 255.0) return 255;
  return static_cast<int>(x);
}

// Integer counterpart of Channel, for channels that were never computed in floating point.
int ClampChannel(int x) { return x < 0 ? 0 : (x > 255 ? 255 : x); }

// Common last step of the gradient builders: the two points from GradientLine become the start and
// end of the linear pattern. The caller picks the area, which is how OrientPattern can aim across
// the plain rectangle.
IPattern LinearAcross(const IRECT& area, float angle, const std::vector<IColorStop>& stops)
{
  const std::array<CurvePoint, 2> line = GradientLine(area, angle);
  return IPattern::MakeLinear(static_cast<float>(line[0].x), static_cast<float>(line[0].y),
                              static_cast<float>(line[1].x), static_cast<float>(line[1].y), stops);
}

} // namespace

HSV ColorToHSV(const IColor& color)
{
  const double r = color.R / 255.0, g = color.G / 255.0, b = color.B / 255.0;
  const double mx = std::max({r, g, b});
  const double mn = std::min({r, g, b});
  const double delta = mx - mn;
  HSV out;
  out.v = mx;
  // Greys keep hue and saturation 0. Leaving here also avoids dividing by a zero delta, or by a
  // zero mx for black.
  if (delta < 1e-5) return out;
  out.s = delta / mx;
  double h;
  // Exact comparison works because mx is a copy of one of the three. (255, 128, 0) gives about
  // 0.502 here, a hue of about 30.1 degrees.
  if (r == mx) h = (g - b) / delta;
  else if (g == mx) h = (b - r) / delta + 2.0;
  else h = (r - g) / delta + 4.0;
  h *= 60.0;
  // Negative when red leads and blue exceeds green: (255, 0, 128) gives about -30.1, stored as
  // 329.9.
  if (h < 0.0) h += 360.0;
  out.h = h;
  return out;
}

IColor HSVToColor(HSV hsv)
{
  const double v = hsv.v, s = hsv.s;
  // Without saturation the hue has no effect, so it is not looked at.
  if (s <= 0.0) {
    const int grey = Channel(v * 255.0);
    return IColor(255, grey, grey, grey);
  }
  // The sector is worked out in double precision, so that a NaN or huge hue never becomes
  // an out-of-range int; such hues fall into the last sector like any other.
  const double hp = (hsv.h >= 360.0 ? 0.0 : hsv.h) / 60.0;
  const double sector = std::trunc(hp);
  // f is the position inside the 60-degree sector; p is the lowest channel, q falls and t rises
  // across it. Hue 30 with s = v = 1 gives sector 0, f = 0.5, t = 0.5 and the colour (255, 127,
  // 0).
  const double f = hp - sector;
  const double p = v * (1.0 - s);
  const double q = v * (1.0 - s * f);
  const double t = v * (1.0 - s * (1.0 - f));
  double r, g, b;
  if (sector == 0.0) r = v, g = t, b = p;
  else if (sector == 1.0) r = q, g = v, b = p;
  else if (sector == 2.0) r = p, g = v, b = t;
  else if (sector == 3.0) r = p, g = q, b = v;
  else if (sector == 4.0) r = t, g = p, b = v;
  else r = v, g = p, b = q;
  return IColor(255, Channel(r * 255.0), Channel(g * 255.0), Channel(b * 255.0));
}

// Alpha passes through unscaled. A channel of 200 becomes 100 at k = 0.5 and is held at 255 at k =
// 1.5.
IColor ScaleColorBrightness(const IColor& color, float k)
{
  const double f = k;
  return IColor(color.A, Channel(color.R * f), Channel(color.G * f), Channel(color.B * f));
}

// Takes the first stop whatever the pattern type, so a gradient is represented by its starting
// colour.
IColor ScaleBaseColor(const IPattern& pattern, float k) { return ScaleColorBrightness(pattern.mStops[0].mColor, k); }

IColor ScaleColorChannels(const IColor& color, float kA, float kR, float kG, float kB)
{
  // Single-precision products; truncating then clamping equals clamping then truncating.
  return IColor(Channel(static_cast<float>(color.A) * kA), Channel(static_cast<float>(color.R) * kR),
                Channel(static_cast<float>(color.G) * kG), Channel(static_cast<float>(color.B) * kB));
}

IColor SaturateColor(const IColor& color, const float& k)
{
  // The mean is the fixed point of the spread: (200, 100, 0) has mean 100, so k = 0.5 gives (150,
  // 100, 50) and k = 2 gives (255, 100, 0) after clamping.
  const float m = static_cast<float>(color.R + color.G + color.B) / 3.f;
  auto spread = [&](int x) { return Channel((static_cast<float>(x) - m) * k + m); };
  return IColor(255, spread(color.R), spread(color.G), spread(color.B));
}

IColor AdjustColorHSV(const IColor& color, float hueFactor, float saturationFactor, float valueFactor)
{
  const HSV hsv = ColorToHSV(color);
  // Hue as a fraction of a full turn, so that wrapping is just dropping the whole part: 0.75 * 2 =
  // 1.5 becomes 0.5, and -0.25 becomes 0.75. Exactly 1 stays and reaches HSVToColor as 360, which
  // it treats as 0.
  float d = static_cast<float>(hsv.h) / 360.f * hueFactor;
  if (d > 1.f || d < 0.f) d = d - std::floor(d);
  const double s = std::clamp(saturationFactor * hsv.s, 0.0, 1.0);
  const double v = std::clamp(valueFactor * hsv.v, 0.0, 1.0);
  IColor out = HSVToColor(d * 360.0, s, v);
  // HSVToColor returns an opaque colour, so the original alpha has to be put back.
  out.A = color.A;
  return out;
}

IPattern ScalePatternBrightness(const VelmorColor& color, float k)
{
  const IPattern& src = color.Pattern;
  if (src.mType == ikit::igfx::kPatternSolid) return IPattern(ScaleColorBrightness(src.mStops[0].mColor, k));
  IPattern out(src.mType);
  // Bounds the loop to the stop slots even if the stored count is out of range.
  const int count = std::clamp(src.mNStops, 0, ikit::igfx::kMaxPatternStops);
  for (int i = 0; i < count; ++i) out.AddStop(ScaleColorBrightness(src.mStops[i].mColor, k), src.mStops[i].mOffset);
  // The new pattern was built from the type alone, so the source's placement has to be carried
  // over separately.
  out.mTransform = src.mTransform;
  return out;
}

VelmorColor AdjustPatternHSV(const VelmorColor& color, float saturationFactor, float valueFactor, float hueFactor)
{
  VelmorColor out = color;
  for (IColorStop& stop : out.Pattern.mStops) {
    const HSV hsv = ColorToHSV(stop.mColor);
    const double s = std::clamp(hsv.s * saturationFactor, 0.0, 1.0);
    const double v = std::clamp(hsv.v * valueFactor, 0.0, 1.0);
    // fmod keeps the sign of its first operand, hence the correction below: 300 * 1.5 wraps to 90,
    // while 120 * -0.5 gives -60 and then 300.
    double h = std::fmod(hsv.h * hueFactor, 360.0);
    if (h < 0.0) h += 360.0;
    stop.mColor = HSVToColor(h, s, v);
  }
  return out;
}

std::string ColorToHex(const IColor& color)
{
  // Holds '#', eight digits and the terminator. This fits because clamping keeps each channel to
  // two digits; 300 would need three.
  char text[10];
  std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", ClampChannel(color.A), ClampChannel(color.R),
                ClampChannel(color.G), ClampChannel(color.B));
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

IRECT GradientArea(const IRECT& rect)
{
  const float w = rect.R - rect.L;
  const float h = rect.B - rect.T;
  // A 100 x 40 rectangle at the origin gives side 100 and the square (0, -30, 100, 70), which
  // reaches beyond the rectangle on its shorter axis.
  const float side = std::max(w, h);
  const double left = rect.L + w * 0.5 - side * 0.5;
  const double top = rect.T + h * 0.5 - side * 0.5;
  return IRECT(static_cast<float>(left), static_cast<float>(top), static_cast<float>(left + side),
               static_cast<float>(top + side));
}

IPattern TwoColorGradient(const IColor& first, const IColor& second, float angle, const IRECT& rect)
{
  return LinearAcross(GradientArea(rect), angle, {IColorStop(first, 0.f), IColorStop(second, 1.f)});
}

IPattern MultiColorGradient(const std::vector<IColor>& colors, float angle, const IRECT& rect)
{
  std::vector<IColorStop> stops;
  const size_t n = colors.size();
  if (n > 0) {
    stops.emplace_back(colors[0], 0.f);
    // A single colour needs no step, and n - 1 would make the divisor zero.
    if (n > 1) {
      const float step = 1.f / static_cast<float>(n - 1);
      float offset = 0.f;
      for (size_t i = 1; i < n && stops.size() < static_cast<size_t>(ikit::igfx::kMaxPatternStops); ++i) {
        offset += step; // accumulated in single precision: the last offset may miss 1 slightly
        stops.emplace_back(colors[i], offset);
      }
    }
  }
  return LinearAcross(GradientArea(rect), angle, stops);
}

IPattern ShadeGradient(const IColor& color, float k, float angle, const IRECT& rect)
{
  return TwoColorGradient(color, ScaleColorBrightness(color, k), angle, rect);
}

IPattern OrientPattern(const VelmorColor& color, const IRECT& rect, float angle, bool useRect)
{
  const IPattern& src = color.Pattern;
  // A single stop has no direction, so area and angle are ignored.
  if (src.mNStops == 1) return IPattern(src.mStops[0].mColor);
  std::vector<IColorStop> stops;
  const int count = std::clamp(src.mNStops, 1, ikit::igfx::kMaxPatternStops); // no stops: the first slot
  for (int i = 0; i < count; ++i) stops.push_back(src.mStops[i]);
  return LinearAcross(useRect ? rect : GradientArea(rect), angle, stops);
}

} // namespace VELMOR

namespace {

int HexDigit(char c)
{
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

} // namespace

IColor WebColor(std::string text)
{
  IColor out(255, 0, 0, 0);
  size_t pos = (!text.empty() && text[0] == '#') ? 1 : 0;
  // Counts characters after the optional '#', not valid digits; the choice of layout is made
  // before any digit is read.
  const bool withAlpha = text.size() - pos == 8;
  int* fields[4] = {&out.A, &out.R, &out.G, &out.B};
  // Each field takes one or two hexadecimal digits (as "%02x" does); a field without any
  // ends the reading.
  for (int f = withAlpha ? 0 : 1; f < 4; ++f) {
    // A lone digit is taken at face value, not doubled: "fff" gives R = 255 from two digits, G =
    // 15 from the last one, and B stays 0.
    int value = 0, digits = 0;
    while (digits < 2 && pos < text.size() && HexDigit(text[pos]) >= 0) {
      value = value * 16 + HexDigit(text[pos]);
      ++pos;
      ++digits;
    }
    if (digits == 0) break;
    *fields[f] = value;
  }
  return out;
}

VELMOR::VelmorColor GetGradient(const std::vector<IColorStop>& stops, float angle, const IRECT& rect)
{
  VELMOR::VelmorColor out(VELMOR::LinearAcross(VELMOR::GradientArea(rect), angle, stops));
  // The pattern receives the angle just as two end points, so the colour keeps the number itself.
  out.Angle = angle;
  return out;
}
