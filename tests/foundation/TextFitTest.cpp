// The ellipsis prefix search and the small label style.
#include "foundation/TextFit.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/IRECT.h"

namespace {

// Every byte is 10 units wide.
struct FixedWidthGraphics {
  int measured = 0;
  float MeasureText(const ikit::igfx::IText&, const char* text, ikit::igfx::IRECT& bounds) {
    ++measured;
    bounds = ikit::igfx::IRECT(0.f, 0.f, 10.f * static_cast<float>(std::string(text).size()), 12.f);
    return bounds.W();
  }
};

TEST(FitTextWithEllipsis, KeepsTheLongestPrefixThatFits) {
  const std::string text = "Kick Drum Long Name";
  struct Case {
    float width;
    int best;
  } cases[] = {{20.f, 0}, {30.f, 0}, {31.f, 0}, {41.f, 1}, {80.f, 4}, {1000.f, 19}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    FixedWidthGraphics g;
    ikit::igfx::IRECT measured;
    int best = 0;
    VELMOR::FitTextWithEllipsis(text, g, VELMOR::SmallLabelText, measured, ikit::igfx::IRECT(0.f, 0.f, c.width, 20.f),
                                best, 0, static_cast<int>(text.size()));
    EXPECT_EQ(best, c.best);
    EXPECT_LE(g.measured, 6);
  }
}

TEST(SmallLabelText, IsTheSharedLabelStyle) {
  EXPECT_STREQ(VELMOR::SmallLabelText.mFont, "Roboto-Regular");
  EXPECT_EQ(VELMOR::SmallLabelText.mSize, 12.f);
  EXPECT_EQ(VELMOR::SmallLabelText.mFGColor.R, 240);
  EXPECT_EQ(VELMOR::SmallLabelText.mAlign, ikit::igfx::kAlignCenter);
  EXPECT_EQ(VELMOR::SmallLabelText.mVAlign, ikit::igfx::kVAlignTop);
}

}  // namespace
