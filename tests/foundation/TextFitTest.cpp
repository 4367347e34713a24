// The ellipsis prefix search and the small label style.
#include "foundation/TextFit.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/IRECT.h"

namespace {

// Every byte is 10 units wide.
struct FixedWidthGraphics {
  // Counts measurements so that a test can bound the cost of the search.
  int measured = 0;
  float MeasureText(const ikit::igfx::IText&, const char* text, ikit::igfx::IRECT& bounds) {
    ++measured;
    bounds = ikit::igfx::IRECT(0.f, 0.f, 10.f * static_cast<float>(std::string(text).size()), 12.f);
    return bounds.W();
  }
};

// The search keeps best bytes when they and three bytes of ellipsis are strictly narrower than the
// bounds. At width 80, 4 fits since 10 * (4 + 3) = 70, but 5 would need exactly 80. Too narrow a
// width leaves best at 0.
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
    // Six measurements are enough to halve the range 0 to 19 repeatedly, but not to try the
    // lengths one by one.
    EXPECT_LE(g.measured, 6);
  }
}

TEST(FitTextWithEllipsis, NeverCutsAMultiByteCharacter) {
  // "Kick" then three two-byte and two four-byte characters: every byte 10 units.
  const std::string text = "Kick \xC3\xA4\xC3\xB6\xC3\xBC \xF0\x9F\xA5\x81\xF0\x9F\xA5\x81";
  // Starting at 31 leaves room for the ellipsis, so the strict width check below holds even with
  // best at 0. The last width, 231, fits all 20 bytes: 10 * (20 + 3) = 230.
  for (float width = 31.f; width <= 240.f; width += 10.f) {
    SCOPED_TRACE(width);
    FixedWidthGraphics g;
    ikit::igfx::IRECT measured;
    int best = 0;
    VELMOR::FitTextWithEllipsis(text, g, VELMOR::SmallLabelText, measured, ikit::igfx::IRECT(0.f, 0.f, width, 20.f),
                                best, 0, static_cast<int>(text.size()));
    ASSERT_LE(best, static_cast<int>(text.size()));
    // A whole text has no byte at best to inspect.
    if (best < static_cast<int>(text.size())) {
      // UTF-8 continuation bytes have the form 10xxxxxx, so a cut in front of one would split a
      // character.
      EXPECT_NE(static_cast<unsigned char>(text[static_cast<size_t>(best)]) & 0xC0, 0x80) << "cut inside a character";
    }
    EXPECT_LT(10.f * static_cast<float>(best + 3), width);
  }
  EXPECT_EQ(VELMOR::CodePointBoundary(text, 6), 5u);   // inside the first two-byte character
  EXPECT_EQ(VELMOR::CodePointBoundary(text, 14), 12u);  // inside the first four-byte character
  EXPECT_EQ(VELMOR::CodePointBoundary(text, 100), text.size());
}

TEST(SmallLabelText, IsTheSharedLabelStyle) {
  EXPECT_STREQ(VELMOR::SmallLabelText.mFont, "Roboto-Regular");
  EXPECT_EQ(VELMOR::SmallLabelText.mSize, 12.f);
  EXPECT_EQ(VELMOR::SmallLabelText.mFGColor.R, 240);
  EXPECT_EQ(VELMOR::SmallLabelText.mAlign, ikit::igfx::kAlignCenter);
  EXPECT_EQ(VELMOR::SmallLabelText.mVAlign, ikit::igfx::kVAlignTop);
}

}  // namespace
