// Tests of patterns, transforms, blends and text styles.
#include "graphics/IGraphicsTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ikit::igfx;

namespace {

// Checks the plain value types of drawing against numbers worked out by hand. Gradient patterns
// carry a matrix that maps layout points into gradient space, and ExpectTransform compares its six
// members with a tolerance because they are held at single precision. The remaining tests cover
// the order in which transforms combine, clamping of blend weights, text defaults and the named
// colours. No drawing context is needed.
void ExpectTransform(const ITransform& t, const double (&e)[6], double tol)
{
  // The expected values run xx, yx, xy, yy, tx, ty, column by column, so x' = xx * x + xy * y + tx
  // and y' = yx * x + yy * y + ty.
  EXPECT_NEAR(t.xx, e[0], tol);
  EXPECT_NEAR(t.yx, e[1], tol);
  EXPECT_NEAR(t.xy, e[2], tol);
  EXPECT_NEAR(t.yy, e[3], tol);
  EXPECT_NEAR(t.tx, e[4], tol);
  EXPECT_NEAR(t.ty, e[5], tol);
}

TEST(IPattern, ConstructorsResetAllSlots)
{
  const IPattern solid(kColorRed);
  EXPECT_EQ(solid.mType, kPatternSolid);
  EXPECT_EQ(solid.mExtend, kPatternExtendPad);
  EXPECT_EQ(solid.NStops(), 1);
  EXPECT_EQ(solid.GetStop(0), IColorStop(kColorRed, 0.f));
  // Unused slots have a fixed value too, black at offset 0, so reading past the stop count never
  // gives leftovers.
  for (int i = 1; i < kMaxPatternStops; ++i) EXPECT_EQ(solid.GetStop(i), IColorStop(kColorBlack, 0.f));
  EXPECT_EQ(solid.mTransform, ITransform());

  const IPattern radial(kPatternRadial);
  EXPECT_EQ(radial.mType, kPatternRadial);
  EXPECT_EQ(radial.mExtend, kPatternExtendPad);
  // A pattern made from a type alone starts without stops; they have to be added.
  EXPECT_EQ(radial.NStops(), 0);
}

TEST(IPattern, AddStopKeepsOrderAndDropsBeyondSixteen)
{
  IPattern p(kPatternLinear);
  // Offsets fall from 1.0 downwards on purpose: stops stay in the order they were added and aren't
  // sorted. The last four are dropped silently.
  for (int i = 0; i < 20; ++i) p.AddStop(IColor(255, i, 0, 0), 1.f - i * 0.01f);
  EXPECT_EQ(p.NStops(), 16);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(p.GetStop(i).mColor.R, i);
    EXPECT_FLOAT_EQ(p.GetStop(i).mOffset, 1.f - i * 0.01f);
  }
}

TEST(IPattern, MakeLinearMatrices)
{
  // The scale is one over the distance between the points, turned so that y' grows along the line.
  // For "offset down" the distance is 50, which gives 0.02, and the translation takes the start to
  // zero: -0.02 * 10 = -0.2 and -0.02 * 20 = -0.4.
  const struct { const char* name; float x1, y1, x2, y2; double e[6]; } cases[] = {
    {"down", 0, 0, 0, 100, {0.01, 0, 0, 0.01, 0, 0}},
    {"right", 0, 0, 100, 0, {0, 0.01, -0.01, 0, 0, 0}},
    {"offset down", 10, 20, 10, 70, {0.02, 0, 0, 0.02, -0.2, -0.4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const IPattern p = IPattern::MakeLinear(c.x1, c.y1, c.x2, c.y2, {IColorStop(kColorRed, 0), IColorStop(kColorBlue, 1)});
    EXPECT_EQ(p.mType, kPatternLinear);
    EXPECT_EQ(p.NStops(), 2);
    ExpectTransform(p.mTransform, c.e, 1e-7);
    // Each member went through single precision.
    EXPECT_EQ(p.mTransform.xx, static_cast<double>(static_cast<float>(p.mTransform.xx)));
    EXPECT_EQ(p.mTransform.ty, static_cast<double>(static_cast<float>(p.mTransform.ty)));
    // The first point maps to y' = 0, the second to y' = 1.
    double x = c.x1, y = c.y1;
    // TransformPoint changes its arguments in place, so x and y are set again for the second
    // point.
    p.mTransform.TransformPoint(x, y);
    EXPECT_NEAR(y, 0.0, 1e-6);
    x = c.x2, y = c.y2;
    p.mTransform.TransformPoint(x, y);
    EXPECT_NEAR(y, 1.0, 1e-6);
  }
}

TEST(IPattern, MakeLinearKeepsFirstSixteenStops)
{
  std::vector<IColorStop> stops;
  for (int i = 0; i < 20; ++i) stops.emplace_back(IColor(255, i, i, i), i / 19.f);
  const IPattern p = IPattern::MakeLinear(0, 0, 10, 10, stops);
  EXPECT_EQ(p.NStops(), 16);
  // The cut keeps the first sixteen, so the closing stop at offset 1 is lost and the gradient ends
  // at 15 / 19, about 0.79.
  EXPECT_EQ(p.GetStop(15).mColor.R, 15);
}

TEST(IPattern, MakeRadialMatrix)
{
  const IPattern p = IPattern::MakeRadial(50, 50, 25, {IColorStop(kColorWhite, 0), IColorStop(kColorBlack, 1)});
  EXPECT_EQ(p.mType, kPatternRadial);
  // Scales by 1 / 25 = 0.04 and moves the centre to the origin: -50 * 0.04 = -2. Points on the
  // circle then lie at distance 1.
  ExpectTransform(p.mTransform, {0.04, 0, 0, 0.04, -2, -2}, 1e-7);
  EXPECT_EQ(p.mTransform.xx, static_cast<double>(1.f / 25.f));
}

TEST(ITransform, RotateNinetyFromIdentity)
{
  ITransform t;
  t.Rotate(90.f);
  // This turn takes (1, 0) to (0, 1), which is clockwise on a surface whose y axis points down.
  ExpectTransform(t, {0, 1, -1, 0, 0, 0}, 1e-7);
  EXPECT_NE(t.xx, 0.0); // single-precision pi: only approximately zero
}

TEST(ITransform, TransformAppliesArgumentFirst)
{
  ITransform translate(1, 0, 0, 1, 10, 20);
  ITransform scale(2, 0, 0, 3, 0, 0);
  translate.Transform(scale); // scale first, then translate
  double x = 1, y = 1;
  translate.TransformPoint(x, y);
  // (1, 1) is scaled to (2, 3) and then moved to (12, 23). The opposite order would give (22, 63),
  // so the test tells the two apart.
  EXPECT_DOUBLE_EQ(x, 12.0);
  EXPECT_DOUBLE_EQ(y, 23.0);
}

TEST(IBlend, WeightIsClamped)
{
  // The limits 0 and 1 are included to show that they pass unchanged.
  const struct { float in, out; } cases[] = {{1.7f, 1.f}, {-0.2f, 0.f}, {0.25f, 0.25f}, {0.f, 0.f}, {1.f, 1.f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(IBlend(0, c.in).mWeight, c.out);
  }
}

TEST(IText, FontNameAndDefaults)
{
  const IText byDefault;
  EXPECT_STREQ(byDefault.mFont, "Roboto-Regular");
  EXPECT_EQ(byDefault.mSize, 14.f);
  EXPECT_EQ(byDefault.mFGColor, kColorBlack);
  EXPECT_EQ(byDefault.mTextEntryBGColor, kColorWhite);
  EXPECT_EQ(byDefault.mTextEntryFGColor, kColorBlack);
  EXPECT_EQ(byDefault.mAlign, kAlignCenter);
  EXPECT_EQ(byDefault.mVAlign, kVAlignMiddle);
  EXPECT_EQ(byDefault.mAngle, 0.f);

  const IText named(20.f, kColorRed, "Comfortaa", kAlignNear, kVAlignTop, 45.f);
  EXPECT_STREQ(named.mFont, "Comfortaa");
  EXPECT_EQ(named.mFGColor, kColorRed);

  const IText nullFont(12.f, kColorRed, nullptr);
  // A null font name isn't an error; it selects the same default as leaving the font out.
  EXPECT_STREQ(nullFont.mFont, "Roboto-Regular");

  const std::string longName(100, 'x');
  const IText cut(12.f, kColorRed, longName.c_str());
  // The name is copied into a fixed array and cut to 63 characters plus the terminator, so names
  // that differ only after that become the same font.
  EXPECT_EQ(std::strlen(cut.mFont), 63u);
}

TEST(IGraphicsConstants, NamedColourValues)
{
  // Arguments run alpha, red, green, blue. Several values differ from the CSS colours of the same
  // name, such as orange with green 127 instead of 165 and light gray at 240 instead of 211, so
  // they can't be swapped for those.
  const struct { const char* name; IColor c; IColor e; } cases[] = {
    {"transparent", kColorTransparent, IColor(0, 0, 0, 0)},
    {"orange", kColorOrange, IColor(255, 255, 127, 0)},
    {"spring green", kColorSpringGreen, IColor(255, 0, 255, 128)},
    {"violet", kColorViolet, IColor(255, 148, 0, 211)},
    {"light gray", kColorLightGray, IColor(255, 240, 240, 240)},
    {"drop shadow", kColorDropShadow, IColor(128, 0, 0, 0)},
    {"text entry bg", kDefaultTextEntryBackgroundColor, kColorWhite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.c, c.e);
  }
}

} // namespace
