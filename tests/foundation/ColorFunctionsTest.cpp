// Tests of the colour functions and random numbers.
#include "foundation/ColorFunctions.h"
#include "foundation/IGraphicsConstants.h"
#include "foundation/RandomNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace ikit::igfx;
using namespace VELMOR;

namespace {

// Runs the colour conversions, brightness and saturation adjustments, web colour texts and
// gradient builders on fixed inputs, and then the random number helpers. Single colours come
// first, since the pattern functions apply the same kind of change to each stop of a gradient. The
// expected values pin down truncation, clamping and which of alpha, transform, extend mode, name
// and angle survive an adjustment. Gradient directions are checked by sending points through the
// pattern's transform.
TEST(ColorFunctions, ColorToHSV)
{
  // IColor takes alpha first, then red, green and blue. Hue is in degrees, saturation and value
  // run from 0 to 1. Grey has no hue and is reported as 0, and its alpha of 10 plays no part.
  const struct { IColor c; double h, s, v; } cases[] = {
    {IColor(255, 255, 0, 0), 0, 1, 1},
    {IColor(255, 0, 0, 255), 240, 1, 1},
    {IColor(255, 0, 255, 0), 120, 1, 1},
    {IColor(10, 100, 100, 100), 0, 0, 100 / 255.0},
    {IColor(255, 255, 0, 255), 300, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.c.R << "," << c.c.G << "," << c.c.B);
    const HSV hsv = ColorToHSV(c.c);
    EXPECT_NEAR(hsv.h, c.h, 1e-12);
    EXPECT_NEAR(hsv.s, c.s, 1e-12);
    EXPECT_NEAR(hsv.v, c.v, 1e-12);
  }
}

TEST(ColorFunctions, HSVToColorTruncates)
{
  // 0.5 * 255 = 127.5 is cut to 127 instead of rounded to 128, both for the grey and for the green
  // channel at hue 30. Hue 360 comes out as the same red as hue 0.
  const struct { double h, s, v; IColor expected; } cases[] = {
    {360, 1, 1, IColor(255, 255, 0, 0)},
    {0, 1, 1, IColor(255, 255, 0, 0)},
    {123, 0, 0.5, IColor(255, 127, 127, 127)},
    {240, 1, 1, IColor(255, 0, 0, 255)},
    {30, 1, 1, IColor(255, 255, 127, 0)},
    {std::nan(""), 1, 1, IColor(255, 255, 0, 0)}, // NaN hue: last sector, no undefined conversion
    {-1e300, 1, 1, IColor(255, 255, 0, 255)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.h);
    EXPECT_EQ(HSVToColor(c.h, c.s, c.v), c.expected);
  }
}

TEST(ColorFunctions, SingleColourAdjustments)
{
  // 200 * 2 = 400 is clamped to 255, and a negative factor ends at 0; alpha stays 128 in both.
  EXPECT_EQ(ScaleColorBrightness(IColor(128, 200, 100, 10), 2.f), IColor(128, 255, 200, 20));
  EXPECT_EQ(ScaleColorBrightness(IColor(128, 200, 100, 10), -1.f), IColor(128, 0, 0, 0));
  EXPECT_EQ(ScaleBaseColor(IPattern(IColor(255, 10, 20, 30)), 0.5f), IColor(255, 5, 10, 15));
  // Each channel's distance from the grey 60 is scaled. With factor 3, 30 goes to 60 - 90 = -30
  // and is clamped to 0, while 90 goes to 60 + 90 = 150. The alpha of 17 is not kept: the result
  // is opaque.
  EXPECT_EQ(SaturateColor(IColor(17, 30, 60, 90), 0.f), IColor(255, 60, 60, 60));
  EXPECT_EQ(SaturateColor(IColor(17, 30, 60, 90), 3.f), IColor(255, 0, 60, 150));
  // The factors come in the order alpha, red, green, blue: 200 * 0.5 = 100, 100 * 3 is clamped to
  // 255, 50 stays, and the negative one gives 0.
  EXPECT_EQ(ScaleColorChannels(IColor(200, 100, 50, 25), 0.5f, 3.f, 1.f, -1.f), IColor(100, 255, 50, 0));
}

TEST(ColorFunctions, AdjustColorHSV)
{
  const IColor in(77, 200, 100, 50);
  const IColor out = AdjustColorHSV(in, 1.f, 0.5f, 1.f);
  EXPECT_EQ(out.A, 77);
  const HSV a = ColorToHSV(in), b = ColorToHSV(out);
  // The adjusted colour has whole-number channels, so converting it back only comes near the
  // requested values; hence the tolerances of one degree and 0.01.
  EXPECT_NEAR(b.h, a.h, 1.0);
  EXPECT_NEAR(b.s, a.s * 0.5, 0.01);
  EXPECT_NEAR(b.v, a.v, 0.01);
  // A hue factor that passes a full turn wraps.
  EXPECT_NEAR(ColorToHSV(AdjustColorHSV(IColor(255, 0, 255, 0), 4.f, 1.f, 1.f)).h, 120.0, 1.0);
}

TEST(ColorFunctions, PatternAdjustments)
{
  // Transform, extend mode, name and angle all get values of their own, so the checks show which
  // of them each adjustment carries over.
  VelmorColor c{IPattern(kPatternLinear)};
  c.Pattern.AddStop(IColor(100, 100, 50, 0), 0.f);
  c.Pattern.AddStop(IColor(50, 10, 20, 30), 0.7f);
  c.Pattern.mTransform = ITransform(2, 0, 0, 2, 1, 1);
  c.Pattern.mExtend = kPatternExtendRepeat;
  c.Name = "Key";
  c.Angle = 30.f;

  const IPattern scaled = ScalePatternBrightness(c, 2.f);
  EXPECT_EQ(scaled.mType, kPatternLinear);
  // The brightness version returns a bare pattern that keeps the stops' alpha and the transform
  // but not the repeat mode. AdjustPatternHSV below does the reverse with alpha and extend mode.
  EXPECT_EQ(scaled.mExtend, kPatternExtendPad);
  ASSERT_EQ(scaled.NStops(), 2);
  EXPECT_EQ(scaled.GetStop(0), IColorStop(IColor(100, 200, 100, 0), 0.f));
  EXPECT_EQ(scaled.GetStop(1), IColorStop(IColor(50, 20, 40, 60), 0.7f));
  EXPECT_EQ(scaled.mTransform, c.Pattern.mTransform);

  const IPattern solid = ScalePatternBrightness(VelmorColor(IColor(9, 100, 100, 100)), 0.5f);
  EXPECT_EQ(solid.mType, kPatternSolid);
  EXPECT_EQ(solid.GetStop(0).mColor, IColor(9, 50, 50, 50));

  const VelmorColor adjusted = AdjustPatternHSV(c, 1.f, 1.f, 1.f);
  EXPECT_EQ(adjusted.Pattern.GetStop(0).mColor.A, 255); // semi-transparent stops come out opaque
  EXPECT_EQ(adjusted.Pattern.GetStop(1).mColor.A, 255);
  EXPECT_EQ(adjusted.Pattern.GetStop(1).mOffset, 0.7f);
  EXPECT_EQ(adjusted.Pattern.mExtend, kPatternExtendRepeat);
  EXPECT_EQ(adjusted.Name, "Key");
  EXPECT_EQ(adjusted.Angle, 30.f);
  EXPECT_EQ(adjusted.Pattern.GetStop(5).mColor, IColor(255, 0, 0, 0)); // uncounted slots too
}

TEST(ColorFunctions, WebColor)
{
  // Eight digits put alpha first; six leave it at 255. For "##80FF0000" the text after the skipped
  // sign starts with "#8", which is no hex pair, so opaque black remains.
  const struct { const char* text; IColor expected; } cases[] = {
    {"#80FF0000", IColor(128, 255, 0, 0)},
    {"00ff00", IColor(255, 0, 255, 0)},
    {"#191B21", IColor(255, 25, 27, 33)},
    {"", IColor(255, 0, 0, 0)},
    {"#", IColor(255, 0, 0, 0)},
    {"#12zz56", IColor(255, 0x12, 0, 0)},   // reading stops at the first unreadable field
    {"#abcdef0", IColor(255, 0xab, 0xcd, 0xef)}, // 7 digits: read as RRGGBB
    {"##80FF0000", IColor(255, 0, 0, 0)},   // only one "#" is skipped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WebColor(c.text), c.expected);
  }
}

TEST(ColorFunctions, ColorToHexIsBoundedAndClamped)
{
  // Clamping each channel to 0..255 keeps the text at nine characters even for extreme ints: 1000,
  // -5, 256 and 100000 print as ff, 00, ff and ff. The smallest int is written as a subtraction
  // because 2147483648 does not fit an int.
  const struct { IColor c; const char* text; } cases[] = {
    {IColor(255, 171, 205, 239), "#ffabcdef"},
    {IColor(0, 0, 0, 0), "#00000000"},
    {IColor(1000, -5, 256, 100000), "#ff00ffff"},
    {IColor(-2147483647 - 1, 2147483647, 16, 15), "#00ff100f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ColorToHex(c.c), c.text);
  }
  EXPECT_EQ(WebColor(ColorToHex(IColor(12, 34, 56, 78))), IColor(12, 34, 56, 78));
}

TEST(ColorFunctions, GradientArea)
{
  // The shorter side grows to the longer one around the same centre. The first case is 100 by 50
  // with its middle at y = 25, so it reaches from 25 - 50 = -25 to 25 + 50 = 75.
  const struct { IRECT in, out; } cases[] = {
    {IRECT(0, 0, 100, 50), IRECT(0, -25, 100, 75)},
    {IRECT(10, 0, 30, 100), IRECT(-30, 0, 70, 100)},
    {IRECT(0, 0, 10, 10), IRECT(0, 0, 10, 10)},
  };
  for (const auto& c : cases) EXPECT_EQ(GradientArea(c.in), c.out);
}

TEST(ColorFunctions, MultiColorGradientOffsets)
{
  const IRECT r(0, 0, 100, 100);
  const IPattern three = MultiColorGradient({kColorRed, kColorGreen, kColorBlue}, 0.f, r);
  ASSERT_EQ(three.NStops(), 3);
  EXPECT_EQ(three.GetStop(0).mOffset, 0.f);
  EXPECT_EQ(three.GetStop(1).mOffset, 0.5f);
  EXPECT_EQ(three.GetStop(2).mOffset, 1.f);
  EXPECT_EQ(three.GetStop(2).mColor, kColorBlue);

  // Only the first 16 of the 20 colours become stops, yet the spacing stays 1/19 as for the full
  // list, so the last stop lies near 15/19, about 0.79, and not at 1.
  std::vector<IColor> twenty;
  for (int i = 0; i < 20; ++i) twenty.emplace_back(255, i, 0, 0);
  const IPattern many = MultiColorGradient(twenty, 0.f, r);
  ASSERT_EQ(many.NStops(), 16);
  float expected = 0.f;
  const float step = 1.f / 19.f;
  for (int i = 1; i < 16; ++i) {
    // Repeated addition rounds at every step. Computing i * step could differ in the last bit and
    // fail the exact comparison.
    expected += step;
    EXPECT_EQ(many.GetStop(i).mOffset, expected); // accumulated in single precision
  }
  EXPECT_EQ(many.GetStop(15).mColor.R, 15);

  // A spacing of 1 / (n - 1) has no value for one colour; the result is a single stop at 0, and an
  // empty list gives no stops at all.
  const IPattern one = MultiColorGradient({kColorRed}, 0.f, r);
  ASSERT_EQ(one.NStops(), 1);
  EXPECT_EQ(one.GetStop(0).mOffset, 0.f);
  EXPECT_EQ(MultiColorGradient({}, 0.f, r).NStops(), 0);
}

TEST(ColorFunctions, GradientsRunAlongTheAngle)
{
  const IRECT r(0, 0, 200, 100); // area: the square (0, -50, 200, 150)
  // Each row holds the points where offset 0 and offset 1 belong. As y grows downwards, 90 degrees
  // runs from the bottom edge of the square to its top.
  const struct { float angle; double x0, y0, x1, y1; } cases[] = {
    {0.f, 0, 50, 200, 50}, {90.f, 100, 150, 100, -50}, {180.f, 200, 50, 0, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    const IPattern p = TwoColorGradient(kColorBlack, kColorWhite, c.angle, r);
    ASSERT_EQ(p.NStops(), 2);
    double x = c.x0, y = c.y0;
    // TransformPoint overwrites x and y, and the resulting y is the offset along the gradient.
    p.mTransform.TransformPoint(x, y);
    EXPECT_NEAR(y, 0.0, 1e-5);
    x = c.x1, y = c.y1;
    p.mTransform.TransformPoint(x, y);
    EXPECT_NEAR(y, 1.0, 1e-5);
  }
  const IPattern shade = ShadeGradient(IColor(255, 100, 100, 100), 0.5f, 0.f, r);
  EXPECT_EQ(shade.GetStop(1).mColor, IColor(255, 50, 50, 50));

  const VelmorColor g = GetGradient({IColorStop(kColorRed, 0), IColorStop(kColorBlue, 1)}, 405.f, r);
  EXPECT_EQ(g.Angle, 405.f); // stored as passed
  EXPECT_EQ(g.Link, nullptr);
  EXPECT_TRUE(g.Name.empty());
  EXPECT_EQ(g.Pattern.mType, kPatternLinear);
  // 405 - 360 = 45, so the geometry wraps even though the stored angle does not.
  EXPECT_EQ(g.Pattern.mTransform, TwoColorGradient(kColorRed, kColorBlue, 45.f, r).mTransform);
}

TEST(ColorFunctions, OrientPattern)
{
  const IRECT r(0, 0, 100, 50);
  // A solid colour has no direction, so it must come back unchanged at every angle.
  for (float angle : {0.f, 33.f, 270.f}) {
    SCOPED_TRACE(angle);
    const IPattern p = OrientPattern(VelmorColor(kColorOrange), r, angle, false);
    EXPECT_EQ(p.mType, kPatternSolid);
    EXPECT_EQ(p.GetStop(0).mColor, kColorOrange);
  }
  VelmorColor grad{IPattern(kPatternRadial)};
  grad.Pattern.AddStop(kColorRed, 0.f);
  grad.Pattern.AddStop(kColorBlue, 0.4f);
  grad.Pattern.mExtend = kPatternExtendRepeat;
  // The radial type and the repeat mode are both given up for a linear, padded gradient, while
  // stops and offsets are taken over.
  const IPattern p = OrientPattern(grad, r, 0.f, true);
  EXPECT_EQ(p.mType, kPatternLinear);
  EXPECT_EQ(p.mExtend, kPatternExtendPad);
  ASSERT_EQ(p.NStops(), 2);
  EXPECT_EQ(p.GetStop(1), IColorStop(kColorBlue, 0.4f));
  double x = 100, y = 25; // useRect: the rectangle itself, right edge is offset 1
  p.mTransform.TransformPoint(x, y);
  EXPECT_NEAR(y, 1.0, 1e-5);

  VelmorColor empty{IPattern(kPatternLinear)};
  // Writing the slot directly bypasses AddStop, so the pattern still counts no stops.
  // OrientPattern falls back on the colour in slot 0 and returns it as one stop.
  empty.Pattern.mStops[0] = IColorStop(kColorGreen, 0.f);
  const IPattern fromSlot = OrientPattern(empty, r, 0.f, false);
  ASSERT_EQ(fromSlot.NStops(), 1);
  EXPECT_EQ(fromSlot.GetStop(0).mColor, kColorGreen);
}

TEST(RandomNumbers, RangesAndIds)
{
  // The bounds may come in either order; the smaller one can be returned and the larger one
  // cannot. Equal bounds return that value.
  for (int i = 0; i < 1000; ++i) {
    const double v = RandomDouble(5.0, 1.0);
    EXPECT_GE(v, 1.0);
    EXPECT_LT(v, 5.0);
  }
  EXPECT_EQ(RandomDouble(3.25, 3.25), 3.25);
  const std::string id = RandomHexId();
  ASSERT_EQ(id.size(), 16u);
  for (char c : id) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << id;
  EXPECT_NE(RandomHexId(), RandomHexId());
  // -1 lies outside the range, so the checks fail if the thread stores nothing. Joining before the
  // read makes its write visible here.
  double fromThread = -1.0;
  std::thread t([&] { fromThread = RandomDouble(0.0, 1.0); });
  t.join();
  EXPECT_GE(fromThread, 0.0);
  EXPECT_LT(fromThread, 1.0);
}

} // namespace
