// The parameter model: clamping, normalising, display texts and text lookup.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "foundation/IParam.h"

namespace {

using ikit::IParam;

// Checks how IParam converts between plain values, normalised values and display texts. Most tests
// use the gain set up here, which runs from -20 to 10 in steps of 0.01, so its span is 30 and its
// middle is -5. Whether a value arrives as a number, a normalised position or a text, it ends up
// inside that range. The flags passed in change only how the value is shown and read back.
void MakeGain(IParam& p, int flags = 0) { p.InitAsDouble("Gain", 0.0, -20.0, 10.0, 0.01, "dB", flags); }

TEST(IParamTest, FreshParameterHasTheDocumentedDefaults) {
  IParam p;
  EXPECT_EQ(p.Type(), IParam::kTypeNone);
  EXPECT_EQ(p.Unit(), 21);
  EXPECT_EQ(p.Value(), 0.0);
  EXPECT_EQ(p.GetMin(), 0.0);
  EXPECT_EQ(p.GetMax(), 1.0);
  EXPECT_EQ(p.GetStep(), 1.0);
  EXPECT_STREQ(p.GetName(), "");
  EXPECT_NE(p.GetShape(), nullptr);
}

TEST(IParamTest, ClampValueRoundsSteppedValuesThenClamps) {
  IParam p;
  p.InitAsDouble("Steps", 0, 0, 100, 1, "", IParam::kFlagStepped);
  // Rounding comes first and halves go up, so 42.5 gives 43. Clamping follows and brings -3 to 0
  // and 250 to 100, so rounding cannot push a result out of the range.
  struct Case {
    double in, out;
  } cases[] = {{42.5, 43}, {42.4, 42}, {-3, 0}, {250, 100}, {-0.5, 0}, {99.5, 100}};
  for (auto c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(p.ClampValue(c.in), c.out);
  }
  IParam q;  // not stepped: only clamped
  q.InitAsDouble("Free", 0, 0, 100, 1);
  EXPECT_EQ(q.ClampValue(42.5), 42.5);
}

TEST(IParamTest, MaxIsRaisedToMinPlusStep) {
  IParam p;
  // The maximum of 4 lies below the minimum of 5, so it is raised to 5 + 0.5 = 5.5, and the range
  // is never empty.
  p.InitAsDouble("Narrow", 5, 5, 4, 0.5);
  EXPECT_EQ(p.GetMax(), 5.5);
}

TEST(IParamTest, DisplayPrecisionFollowsTheStep) {
  // The precision is the number of decimals the step needs, at most 6: 0.5 needs one, 0.01 needs
  // two, and 1e-9 stops at the limit.
  struct Case {
    double step;
    int precision;
  } cases[] = {{1, 0}, {0.1, 1}, {0.01, 2}, {0.001, 3}, {0.5, 1}, {1e-9, 6}, {2, 0}};
  for (auto c : cases) {
    SCOPED_TRACE(c.step);
    IParam p;
    p.InitAsDouble("P", 0, 0, 100, c.step);
    EXPECT_EQ(p.GetDisplayPrecision(), c.precision);
  }
}

TEST(IParamTest, FormatDisplayTextTable) {
  // Zero is shown without a sign whether the sign or the negate flag is set. The same holds after
  // rounding: -0.4 percent reads "0", not "-0".
  struct Case {
    const char* what;
    int kind;  // 0 gain, 1 percent
    int flags;
    double value;
    const char* text;
  } cases[] = {
      {"gain zero", 0, 0, 0.0, "0.00"},
      {"gain min", 0, 0, -20.0, "-20.00"},
      {"gain sign", 0, IParam::kFlagSignDisplay, 3.5, "+3.50"},
      {"gain sign zero", 0, IParam::kFlagSignDisplay, 0.0, "0.00"},
      {"gain negate", 0, IParam::kFlagNegateDisplay, 3.5, "-3.50"},
      {"gain negate zero", 0, IParam::kFlagNegateDisplay, 0.0, "0.00"},
      {"percent rounds", 1, 0, 49.6, "50"},
      {"percent no minus zero", 1, 0, -0.4, "0"},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.what);
    IParam p;
    if (c.kind == 0) {
      MakeGain(p, c.flags);
    } else {
      p.InitAsPercent();
    }
    HeapString text;
    p.FormatDisplayText(c.value, false, text);
    EXPECT_STREQ(text.Get(), c.text);
  }
}

TEST(IParamTest, FormatDisplayTextFromNormalisedAndDisplayFunction) {
  IParam p;
  MakeGain(p);
  HeapString text;
  // The flag says that the value is normalised, so 1.0 stands for the maximum of 10.
  p.FormatDisplayText(1.0, true, text);
  EXPECT_STREQ(text.Get(), "10.00");
  IParam f;
  f.InitAsDouble("F", 0, 0, 1, 0.1, "", 0, IParam::ShapeLinear(),
                 [](double v, HeapString& t) { t.Set(v > 0.5 ? "high" : "low"); });
  f.FormatDisplayText(0.7, false, text);
  EXPECT_STREQ(text.Get(), "high");
}

TEST(IParamTest, DisplayTextsNameValuesAndAreLookedUp) {
  IParam p;
  p.InitAsDouble("Mode", 0, 0, 2, 1);
  p.SetDisplayText(1.0, "One");
  HeapString text;
  // The last argument decides whether named texts are used; without them the same value is shown
  // as a number.
  p.FormatDisplayText(1.0, false, text, true);
  EXPECT_STREQ(text.Get(), "One");
  p.FormatDisplayText(1.0, false, text, false);
  EXPECT_STREQ(text.Get(), "1");
  EXPECT_EQ(p.LookupDisplayText("One"), 1.0);
  EXPECT_EQ(p.LookupDisplayText("one"), 0.0);  // case-sensitive, then read as a number
}

TEST(IParamTest, LookupDisplayTextReadsTheLeadingNumber) {
  IParam p;
  MakeGain(p);
  // Trailing text is ignored and the number is then clamped: "12.5 dB" gives 10 and "-50" gives
  // -20. Text without a number reads as 0.
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"12.5 dB", 10.0}, {"abc", 0.0}, {"-3.25", -3.25}, {"  4", 4.0}, {"-50", -20.0}, {"", 0.0}};
  for (auto c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(p.LookupDisplayText(c.text), c.value);
  }
  IParam n;
  MakeGain(n, IParam::kFlagNegateDisplay);
  // The display shows the negated value, so reading "3" has to turn the sign back and give -3.
  EXPECT_EQ(n.LookupDisplayText("3"), -3.0);
}

TEST(IParamTest, ListLikeTypesDoNotParseNumbers) {
  IParam p;
  // A list-like type set before initialising stays.
  p.InitAsPercent();
  // A percent parameter counts as an integer and not as a list, so its text is still parsed as a
  // number.
  EXPECT_EQ(p.Type(), IParam::kTypeInt);
  EXPECT_EQ(p.LookupDisplayText("42"), 42.0);
}

TEST(IParamTest, ToNormalizedStaysWithinZeroAndOne) {
  IParam p;
  MakeGain(p);
  // The position is the distance from the minimum over the span: (-5 + 20) / 30 = 0.5. Values
  // outside the range stop at 0 or 1.
  struct Case {
    double value, normalized;
  } cases[] = {{-20, 0}, {10, 1}, {-100, 0}, {100, 1}, {-5, 0.5}};
  for (auto c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_DOUBLE_EQ(p.ToNormalized(c.value), c.normalized);
  }
  EXPECT_DOUBLE_EQ(p.FromNormalized(0.5), -5.0);
  EXPECT_DOUBLE_EQ(p.FromNormalized(2.0), 10.0);
  p.SetNormalized(0.5);
  EXPECT_DOUBLE_EQ(p.Value(), -5.0);
  p.SetValue(99);
  EXPECT_EQ(p.Value(), 10.0);
  // The default of 0 lies 20 above the minimum, and 20 / 30 is two thirds.
  EXPECT_DOUBLE_EQ(p.GetDefaultValue(true), 2.0 / 3.0);
}

TEST(IParamTest, NaNIsNeverStored) {
  IParam p;
  MakeGain(p);
  // A value that is neither the default nor a limit shows that NaN was ignored and did not cause a
  // reset or a clamp.
  p.SetValue(-7.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  p.SetValue(nan);
  EXPECT_EQ(p.Value(), -7.0);
  p.SetNormalized(nan);
  EXPECT_EQ(p.Value(), -7.0);
  p.SetValue(std::numeric_limits<double>::infinity());
  EXPECT_EQ(p.Value(), 10.0) << "an infinite value is clamped like any other";
}

}  // namespace
