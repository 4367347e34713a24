// Tests of the text tests used by the length-unit classifier.
#include "foundation/TextTests.h"

#include <gtest/gtest.h>

namespace {

// Runs each text through four predicates, because the classes overlap: "40 hz" has to count as
// hertz, note and pair at once.
TEST(TextTests, Table)
{
  // The units are case-sensitive, so "120 MS" is not milliseconds and "120 Hz" is not hertz, and a
  // bare "ms" without a number fails too.
  const struct { const char* text; bool ms, hz, note, pair; } cases[] = {
    {"12.5 ms", true, false, false, true},
    {"120 MS", false, false, false, true},
    {"ms", false, false, false, false},
    {"40 hz", false, true, true, true},
    {"40 HZ", false, false, true, true},
    {"D4", false, false, true, true},
    {"bar", false, false, true, false},
    {"120 Hz", false, false, true, true},
    {"120 ms", true, false, false, true},
    {"1 2 3", false, false, false, false},
    {"abc", false, false, true, false},
    {"120 x 3", false, false, false, true},
    {"", false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsMillisecondsText(c.text), c.ms);
    EXPECT_EQ(IsHertzText(c.text), c.hz);
    EXPECT_EQ(IsNoteNameText(c.text), c.note);
    EXPECT_EQ(IsNumberPairText(c.text), c.pair);
  }
}

} // namespace
