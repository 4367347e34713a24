// Colour functions: RGB/HSV conversion, brightness, saturation and hue adjustments of
// colours and gradients, hexadecimal colour texts, and linear gradients aimed at an angle
// across a rectangle. Thread: any (pure). Owns nothing.
// Channels computed in floating point are clamped to 0..255 and then truncated toward zero.
#pragma once

#include "foundation/IColor.h"
#include "foundation/IPattern.h"
#include "foundation/IRECT.h"
#include "foundation/VelmorColor.h"

#include <string>
#include <vector>

namespace VELMOR {

struct HSV
{
  double h = 0.0; // degrees, 0 <= h < 360
  double s = 0.0; // 0 ... 1
  double v = 0.0; // 0 ... 1
};

// Alpha is ignored.
HSV ColorToHSV(const ikit::igfx::IColor& color);
// Opaque result.
ikit::igfx::IColor HSVToColor(HSV hsv);
inline ikit::igfx::IColor HSVToColor(double h, double s, double v) { return HSVToColor(HSV{h, s, v}); }

ikit::igfx::IColor ScaleColorBrightness(const ikit::igfx::IColor& color, float k);
ikit::igfx::IColor ScaleBaseColor(const ikit::igfx::IPattern& pattern, float k);
ikit::igfx::IColor ScaleColorChannels(const ikit::igfx::IColor& color, float kA, float kR, float kG, float kB);
// Spreads R, G, B away from their mean (k > 1) or towards it (k < 1); the result is opaque.
ikit::igfx::IColor SaturateColor(const ikit::igfx::IColor& color, const float& k);
// Alpha kept.
ikit::igfx::IColor AdjustColorHSV(const ikit::igfx::IColor& color, float hueFactor, float saturationFactor,
                                  float valueFactor);

ikit::igfx::IPattern ScalePatternBrightness(const VelmorColor& color, float k);
// Note the order of the factors (unlike AdjustColorHSV). All 16 stop slots are converted and
// come out opaque; everything else of the colour is copied.
VelmorColor AdjustPatternHSV(const VelmorColor& color, float saturationFactor, float valueFactor, float hueFactor);

// "#aarrggbb" in lower case; channels outside 0..255 are clamped first.
std::string ColorToHex(const ikit::igfx::IColor& color);

ikit::igfx::IPattern TwoColorGradient(const ikit::igfx::IColor& first, const ikit::igfx::IColor& second, float angle,
                                      const ikit::igfx::IRECT& rect);
// Colours spread from offset 0 in equal single-precision steps; at most 16 stops. An empty
// list gives a linear pattern without stops.
ikit::igfx::IPattern MultiColorGradient(const std::vector<ikit::igfx::IColor>& colors, float angle,
                                        const ikit::igfx::IRECT& rect);
ikit::igfx::IPattern ShadeGradient(const ikit::igfx::IColor& color, float k, float angle,
                                   const ikit::igfx::IRECT& rect);
// A one-stop colour comes back solid; otherwise its stops are laid at the angle over the
// square around rect (useRect false) or over rect itself.
ikit::igfx::IPattern OrientPattern(const VelmorColor& color, const ikit::igfx::IRECT& rect, float angle, bool useRect);

// The square of the larger side of rect, centred on rect's centre: the area every gradient
// builder aims across.
ikit::igfx::IRECT GradientArea(const ikit::igfx::IRECT& rect);

} // namespace VELMOR

// Hexadecimal colour text, "#" optional: 8 digits are AARRGGBB, anything else RRGGBB with
// alpha 255. Reading stops at the first field without a hexadecimal digit; unread channels
// keep alpha 255 and R = G = B = 0.
ikit::igfx::IColor WebColor(std::string text);

// A linear gradient of the stops at angle across the square around rect, as a colour
// without link or name whose angle is the angle passed.
VELMOR::VelmorColor GetGradient(const std::vector<ikit::igfx::IColorStop>& stops, float angle,
                                const ikit::igfx::IRECT& rect);
