// The colour graph: evaluation (link choice, the HSV factors, what carries
// over and what is replaced), completing links, the registry operations and
// applying and loading themes.
#include <gtest/gtest.h>

#include <string>

#include "colors/ColorManager.h"
#include "foundation/ColorFunctions.h"
#include "planes/Hub.h"

namespace {

using ikit::igfx::IColor;
using ikit::igfx::IColorStop;
using ikit::igfx::IPattern;
using VELMOR::ColorManager;
using VELMOR::VelmorColor;

// The line is 100 long like the one evaluation gives its outputs. The angle travels beside the
// pattern and does not turn it.
VelmorColor Gradient(std::initializer_list<IColorStop> stops, float angle) {
  return VelmorColor("", IPattern::MakeLinear(0.f, 0.f, 100.f, 0.f, stops), 0, 1.f, angle);
}

// A manager with an empty graph, as the skin key registry starts from.
class ColorGraph : public ::testing::Test {
 protected:
  ColorGraph() {
    manager.ClearBaseColors();
    manager.ClearOutputs();
  }
  // A base colour with these stops, feeding nothing yet.
  ColorManager::BaseColor& Base(const std::string& name, std::initializer_list<IColorStop> stops, float angle = 45.f) {
    // The new base colour comes with an empty linear gradient, so the stops added here are its
    // only ones. Use the returned reference before adding another base colour, since the list may
    // move its entries when it grows.
    manager.AddBaseColor(name, angle);
    ColorManager::BaseColor& base = manager.BaseColors.back();
    for (const IColorStop& stop : stops) base.Color->Pattern.AddStop(stop.mColor, stop.mOffset);
    return base;
  }
  ColorManager::Output& Bound(const std::string& key, VelmorColor* target) {
    // Unlike RegisterColor, this adds neither a base colour nor a link, so each test decides what
    // feeds the output.
    manager.AddOutput(key);
    manager.Outputs.back().Target = target;
    return manager.Outputs.back();
  }
  void Connect(const std::string& base, const std::string& output, float s = 0.f, float b = 0.f) {
    // Appends without checking, replacing or evaluating. That lets tests build several links into
    // one output, or links to names that do not exist, and they must call EvaluateOutputs
    // themselves.
    manager.Links.push_back({base, output, s, b});
  }

  ColorManager manager{nullptr};
};

TEST_F(ColorGraph, AnOutputWithoutLinkIsEmptyAndDrawsNothing) {
  // Starts opaque, so the transparent result can only come from the evaluation.
  VelmorColor member(IColor(255, 9, 9, 9));
  Bound("Key", &member);
  // Cleared first, so that the last check proves the evaluation itself asks for a redraw.
  manager.RefreshRequest = false;
  manager.EvaluateOutputs();
  EXPECT_EQ(member.Name, "Empty");
  EXPECT_EQ(member.Pattern.mType, ikit::igfx::kPatternLinear);
  EXPECT_EQ(member.Pattern.NStops(), 0);
  EXPECT_EQ(member.Angle, 90.f);
  EXPECT_EQ(member.GetColor(), IColor(0, 0, 0, 0));
  EXPECT_TRUE(manager.RefreshRequest);
}

TEST_F(ColorGraph, NeutralLinksKeepHueAlphaOffsetsAndTruncate) {
  // Even with factors of 1 the colour goes to HSV and back. For (15, 13, 51) the way back lands
  // just under 15 and 13 in floating point, and cutting off the fraction gives 14 and 12. The
  // largest channel, 51, comes through exactly.
  Base("B", {IColorStop(IColor(200, 15, 13, 51), 0.f), IColorStop(IColor(10, 255, 128, 0), 0.7f)}, 33.f);
  VelmorColor member;
  Bound("Key", &member);
  Connect("B", "Key");
  manager.EvaluateOutputs();
  ASSERT_EQ(member.Pattern.NStops(), 2);
  EXPECT_EQ(member.Pattern.GetStop(0), IColorStop(IColor(200, 14, 12, 51), 0.f));  // one step lower: truncation
  EXPECT_EQ(member.Pattern.GetStop(1).mOffset, 0.7f);
  EXPECT_EQ(member.Pattern.GetStop(1).mColor.A, 10);
  EXPECT_EQ(member.Angle, 33.f);
  EXPECT_EQ(member.Pattern.mType, ikit::igfx::kPatternLinear);
  // The output's pattern must have the transform of this fixed line, whatever the base colour's
  // angle is.
  const IPattern line = IPattern::MakeLinear(0.f, 0.f, 100.f, 0.f, {});
  // The line's transform holds cos(90°), a rounding residue whose last bits
  // depend on where the compiler evaluates it.
  EXPECT_NEAR(member.Pattern.mTransform.xx, line.mTransform.xx, 1e-12);
  EXPECT_NEAR(member.Pattern.mTransform.tx, line.mTransform.tx, 1e-9);
}

TEST_F(ColorGraph, PercentagesAddUpAndClamp) {
  // Saturation is (200 - 100) / 200. Brightness can grow by 255 / 200, about 1.27, before it
  // clamps.
  const IColor red(128, 200, 100, 100);  // S = 0.5, V = 200/255
  struct Case {
    const char* name;
    float link, global;     // saturation percentages
    float linkB, globalB;   // brightness percentages
    IColor expected;
  };
  // Each factor is 1 + link / 100 + global / 100, a sum and not a product: -20 and +10 give 0.9,
  // where multiplying would give 0.88. A total of -120 would give -0.2 and is held at 0. In the
  // doubling case saturation goes from 0.5 to 1 and brightness clamps at 1, which is pure red. The
  // first expected value adds its terms in evaluation order, so that rounding agrees.
  const Case cases[] = {
      {"link -20 and global +10 give S x 0.9", -20.f, 10.f, 0.f, 0.f,
       VELMOR::AdjustColorHSV(red, 1.f, (-20.f / 100.f + 1.f) + 10.f / 100.f, 1.f)},
      {"-100 in total gives grey", -60.f, -40.f, 0.f, 0.f, VELMOR::AdjustColorHSV(red, 1.f, 0.f, 1.f)},
      {"brightness -100 gives black, alpha kept", 0.f, 0.f, -100.f, 0.f, IColor(128, 0, 0, 0)},
      {"+100 doubles and clamps", 100.f, 0.f, 0.f, 100.f, IColor(128, 255, 0, 0)},
      {"below -100 clamps at 0", -150.f, 0.f, -30.f, -90.f, IColor(128, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The member of the previous round no longer exists, yet its output still points to it. The
    // graph has to be emptied before the next evaluation writes to its targets.
    manager.ClearBaseColors();
    manager.ClearOutputs();
    Base("B", {IColorStop(red, 0.f)});
    VelmorColor member;
    Bound("Key", &member);
    Connect("B", "Key", c.link, c.linkB);
    manager.GlobalSaturation = c.global;
    manager.GlobalBrightness = c.globalB;
    manager.EvaluateOutputs();
    EXPECT_EQ(member.GetColor(), c.expected);
  }
  EXPECT_EQ(VELMOR::AdjustColorHSV(red, 1.f, 0.f, 1.f).R, VELMOR::AdjustColorHSV(red, 1.f, 0.f, 1.f).G);
}

TEST_F(ColorGraph, TheFirstLinkIntoAnOutputFeedsIt) {
  Base("First", {IColorStop(IColor(255, 0, 0, 255), 0.f)});
  Base("Second", {IColorStop(IColor(255, 0, 255, 0), 0.f)});
  VelmorColor member;
  Bound("Key", &member);
  Connect("First", "Key");
  // These percentages would turn the output black if the second link fed it or were mixed in. The
  // untouched blue shows that later links are ignored altogether.
  Connect("Second", "Key", -100.f, -100.f);
  manager.EvaluateOutputs();
  EXPECT_EQ(member.GetColor(), IColor(255, 0, 0, 255));
}

TEST_F(ColorGraph, AMissingBaseColourKeepsTheOutputAndWritesItAgain) {
  Base("B", {IColorStop(IColor(255, 10, 200, 30), 0.f)});
  VelmorColor member;
  ColorManager::Output& output = Bound("Key", &member);
  Connect("Gone", "Key");
  // Member and stored colour differ at this point, so the first check proves that the output's
  // last colour is written to its target even when no base colour is found.
  output.Color = VelmorColor(IColor(255, 1, 2, 3));
  manager.EvaluateOutputs();
  EXPECT_EQ(member.GetColor(), IColor(255, 1, 2, 3));
  manager.BaseColors[0].Color.reset();  // a base colour without gradient feeds nothing either
  // The name now resolves, but to an entry whose colour pointer is null. Evaluation has to test
  // for both.
  manager.Links[0].Base = "B";
  manager.EvaluateOutputs();
  EXPECT_EQ(member.GetColor(), IColor(255, 1, 2, 3));
}

TEST_F(ColorGraph, ASolidBaseFeedsAOneStopLinearPatternAndOutputsWithoutTargetAreOnlyComputed) {
  manager.AddBaseColor("B", 12.f);
  // A solid pattern has another type than a gradient. The output keeps its single stop but always
  // becomes linear.
  manager.BaseColors[0].Color->Pattern = IPattern(IColor(255, 0, 0, 255));
  manager.AddOutput("Free");
  Connect("B", "Free");
  manager.EvaluateOutputs();
  const VelmorColor& color = manager.Outputs[0].Color;
  EXPECT_EQ(color.Pattern.mType, ikit::igfx::kPatternLinear);
  EXPECT_EQ(color.Pattern.NStops(), 1);
  EXPECT_EQ(color.Angle, 12.f);
}

TEST_F(ColorGraph, TheTargetReceivesTheWholeColourAndWidgetsFollowIt) {
  ColorManager::BaseColor& base = Base("B", {IColorStop(IColor(255, 0, 0, 255), 0.f)});
  // Changed before RegisterColor, which adds a base colour of its own and may move the entry this
  // reference stands for.
  base.Color->Name = "Named";
  VelmorColor member;
  VelmorColor widget;
  // The widget links to the member and not to the graph, so it sees a new colour only once an
  // evaluation has written the member.
  widget.SetLink(&member);
  manager.RegisterColor("Key", &member);
  // Registration linked the key to its own base colour. Pointing that link at B leaves a single
  // link into the output, so nothing ahead of it can win.
  manager.Links.back().Base = "B";
  manager.EvaluateOutputs();
  EXPECT_EQ(member.Name, "Named");
  EXPECT_EQ(member.Link, nullptr);
  EXPECT_EQ(widget.GetColor(), IColor(255, 0, 0, 255));
}

TEST_F(ColorGraph, ConnectingReplacesEveryLinkIntoTheOutput) {
  Base("A", {IColorStop(IColor(255, 255, 0, 0), 0.f)});
  Base("B", {IColorStop(IColor(255, 0, 255, 0), 0.f)});
  VelmorColor member;
  Bound("Key", &member);
  Connect("A", "Key", 10.f, 10.f);
  // No output of this name exists. The link is there to show that only links into the connected
  // key are removed.
  Connect("A", "Other");
  Connect("A", "Key", 20.f, 20.f);
  manager.ConnectOutput("Key");  // nothing pending: nothing happens
  EXPECT_EQ(manager.Links.size(), 3u);
  // A pending link consists of this flag and the base colour's name. Completing it clears both, so
  // a second call does nothing.
  manager.PendingLink = true;
  manager.PendingLinkBase = "B";
  manager.ConnectOutput("Key");
  ASSERT_EQ(manager.Links.size(), 2u);
  EXPECT_EQ(manager.Links[0].Output, "Other");
  EXPECT_EQ(manager.Links[1].Base, "B");
  // The percentages of the replaced links are not inherited, the new link starts neutral.
  EXPECT_EQ(manager.Links[1].Saturation, 0.f);
  EXPECT_EQ(manager.Links[1].Brightness, 0.f);
  EXPECT_FALSE(manager.PendingLink);
  EXPECT_TRUE(manager.PendingLinkBase.empty());
  // No EvaluateOutputs is called here, connecting has already done it.
  EXPECT_EQ(member.GetColor(), IColor(255, 0, 255, 0));
}

TEST_F(ColorGraph, RegisteringTwiceGivesTwoOfEverythingFedByTheFirst) {
  // Each registration adds its own base colour, output and link without looking for the key. Both
  // links name "Key", and the search by name stops at the first base colour, so the second member
  // turns red as well and its own green feeds nothing.
  VelmorColor one(IColor(255, 255, 0, 0)), two(IColor(255, 0, 255, 0));
  manager.RegisterColor("Key", &one);
  manager.RegisterColor("Key", &two);
  manager.RegisterColor("Null", nullptr);
  ASSERT_EQ(manager.Outputs.size(), 3u);
  ASSERT_EQ(manager.BaseColors.size(), 3u);
  ASSERT_EQ(manager.Links.size(), 3u);
  EXPECT_TRUE(one.Registered);
  // Registration does not evaluate.
  EXPECT_EQ(two.GetColor(), IColor(255, 0, 255, 0));
  // A key without a member gets an empty gradient at 90 degrees as its base colour, while its
  // output holds opaque black until the first evaluation.
  EXPECT_EQ(manager.BaseColors[2].Angle, 90.f);
  EXPECT_EQ(manager.BaseColors[2].Color->Pattern.NStops(), 0);
  EXPECT_EQ(manager.Outputs[2].Color.GetColor(), IColor(255, 0, 0, 0));
  manager.EvaluateOutputs();
  EXPECT_EQ(one.GetColor(), IColor(255, 255, 0, 0));
  EXPECT_EQ(two.GetColor(), IColor(255, 255, 0, 0));
}

TEST_F(ColorGraph, RegisteringAgainNeverLinksTheGraphToTheMember) {
  VelmorColor member(IColor(255, 5, 6, 7));
  manager.RegisterColor("Key", &member);
  manager.EvaluateOutputs();
  member.GetColor();  // resolved: linked to itself, and a registry colour
  manager.ClearBaseColors();
  manager.ClearOutputs();
  manager.RegisterColor("Key", &member);
  // Registration takes its colours from the member, which carries a link by now. If that link came
  // along, editing the base colour would change the member directly and bypass the evaluation.
  EXPECT_NE(manager.BaseColors[0].Color->Link, &member);
  EXPECT_NE(manager.Outputs[0].Color.Link, &member);
  manager.BaseColors[0].Color->SetPattern(IPattern(IColor(255, 0, 0, 255)));
  EXPECT_EQ(member.GetColor(), IColor(255, 5, 6, 7)) << "only an evaluation writes the member";
}

ColorManager::Theme OneEntryTheme(const std::string& name, IColor color, float angle,
                                  std::vector<ColorManager::Theme::OutputLink> links) {
  ColorManager::Theme theme;
  theme.SetBaseColor(name, Gradient({IColorStop(color, 0.f)}, angle), links);
  return theme;
}

TEST_F(ColorGraph, ApplyingAThemeReplacesTheLinksOfTheBaseColoursItNames) {
  VelmorColor a, b;
  manager.RegisterColor("A", &a);
  manager.RegisterColor("B", &b);
  // Registration leaves the links A to A, B to B and C to C. The theme names only A, so the first
  // is dropped, the other two move up, and the links from A to B and to New are appended behind
  // them.
  manager.RegisterColor("C", nullptr);
  // B's own link stays first, ahead of the theme's links.
  ColorManager::Theme theme = OneEntryTheme("A", IColor(255, 255, 0, 0), 10.f, {{"B", 0.f, 0.f}, {"New", 5.f, 6.f}});
  // A name the graph does not know is added as a new base colour, even when its gradient is empty
  // and it feeds nothing.
  theme.SetBaseColor("Fresh", Gradient({}, 20.f), {});
  manager.ApplyTheme(theme);
  ASSERT_EQ(manager.Links.size(), 4u);
  EXPECT_EQ(manager.Links[0].Base, "B");
  EXPECT_EQ(manager.Links[1].Base, "C");
  EXPECT_EQ(manager.Links[2].Output, "B");
  EXPECT_EQ(manager.Links[3].Output, "New");
  EXPECT_EQ(manager.BaseColors[0].Angle, 10.f);
  EXPECT_EQ(manager.BaseColors.back().Name, "Fresh");
  EXPECT_EQ(manager.BaseColors.back().Angle, 20.f);
  ASSERT_NE(manager.FindOutput("New"), nullptr);
  // An output key that only the theme knows gets an output that is computed but has no member to
  // write to.
  EXPECT_EQ(manager.FindOutput("New")->Target, nullptr);
  // The link adds 5 and 6 percent, but pure red is already at full saturation and brightness, so
  // both clamp and the colour stays.
  EXPECT_EQ(manager.FindOutput("New")->Color.GetColor(), IColor(255, 255, 0, 0));
  // A has no link into its own output any more: the output is empty, and its
  // member, which would draw nothing, shows A's own base colour instead.
  EXPECT_EQ(manager.FindOutput("A")->Color.Pattern.NStops(), 0);
  ASSERT_EQ(a.Pattern.NStops(), 1);
  EXPECT_EQ(a.GetColor(), IColor(255, 255, 0, 0));
  EXPECT_EQ(a.Angle, 10.f);
  // B's old link from B wins over the theme's link from A.
  EXPECT_EQ(b.GetColor(), IColor(255, 0, 0, 0));
  const std::string once = manager.ExportTheme();
  // The second run removes the links from A again before appending them, and finds Fresh and New
  // already there, so neither their number nor their order changes.
  manager.ApplyTheme(theme);
  EXPECT_EQ(manager.ExportTheme(), once) << "applying twice gives the graph of once";
}

TEST_F(ColorGraph, TheLaterOfTwoEntriesOfOneNameRemains) {
  VelmorColor member;
  manager.RegisterColor("K", &member);
  ColorManager::Theme theme = OneEntryTheme("K", IColor(255, 255, 0, 0), 1.f, {{"K", 0.f, 0.f}});
  // Entries are applied in turn. The second replaces gradient and angle and removes the link the
  // first one made, which leaves one link instead of two.
  theme.SetBaseColor("K", Gradient({IColorStop(IColor(255, 0, 255, 0), 0.f)}, 2.f), {{"K", 0.f, 0.f}});
  manager.ApplyTheme(theme);
  EXPECT_EQ(manager.Links.size(), 1u);
  EXPECT_EQ(member.GetColor(), IColor(255, 0, 255, 0));
  EXPECT_EQ(member.Angle, 2.f);
}

TEST_F(ColorGraph, LoadingJunkKeepsTheCurrentThemeTextSoResetKeepsTheColours) {
  VelmorColor member;
  manager.RegisterColor("K", &member);
  manager.ApplyTheme(OneEntryTheme("K", IColor(255, 255, 0, 0), 45.f, {{"K", 0.f, 0.f}}));
  // Applying a theme does not touch the current text, so the test stores it by hand. The blue
  // theme further down relies on the same rule: it changes the colours, but a reset still goes
  // back to green.
  manager.CurrentThemeText = manager.ExportTheme();
  const std::string good = manager.CurrentThemeText;
  EXPECT_FALSE(manager.LoadTheme("this is not a theme"));
  EXPECT_EQ(manager.CurrentThemeText, good);
  manager.ResetTheme();
  EXPECT_EQ(member.GetColor(), IColor(255, 255, 0, 0));
  // A readable theme becomes the current text, and Reset returns to it.
  const std::string other = OneEntryTheme("K", IColor(255, 0, 255, 0), 45.f, {{"K", 0.f, 0.f}}).ToText();
  EXPECT_TRUE(manager.LoadTheme(other));
  EXPECT_EQ(manager.CurrentThemeText, other);
  manager.ApplyTheme(OneEntryTheme("K", IColor(255, 0, 0, 255), 45.f, {{"K", 0.f, 0.f}}));
  manager.ResetTheme();
  EXPECT_EQ(member.GetColor(), IColor(255, 0, 255, 0));
  manager.CurrentThemeText.clear();
  manager.ResetTheme();  // nothing to return to: nothing happens
  EXPECT_EQ(manager.BaseColors.size(), 1u);
}

TEST_F(ColorGraph, ClearingOutputsLeavesBaseColoursThatFeedNothing) {
  VelmorColor member;
  manager.RegisterColor("K", &member);
  manager.ClearOutputs();
  EXPECT_EQ(manager.BaseColors.size(), 1u);
  // A link needs an output to feed, so clearing the outputs takes the links along. The base
  // colours keep their gradients.
  EXPECT_TRUE(manager.Links.empty());
  EXPECT_TRUE(manager.Outputs.empty());
}

TEST(ColorManagerConstruction, HoldsTheExampleGraphAndItsThemeText) {
  // Declared before the manager so that it is destroyed after it, because the manager keeps a
  // pointer to the hub and has a callback in its list.
  VELMOR::Hub hub;
  ColorManager manager(&hub);
  EXPECT_EQ(manager.mHub, &hub);
  EXPECT_EQ(hub.IdleCallbacks.size(), 1u);
  EXPECT_EQ(manager.Registry, &manager);
  EXPECT_EQ(manager.SkinName, "vskin");
  EXPECT_EQ(manager.ThemeFolder(), "");
  EXPECT_EQ(manager.FixedThemePath, "A:/VelmorColorTheme.txt");
  const char* bases[] = {"Deep Ocean", "Neon Life", "Base 3", "Base 4", "Base 5",
                         "Base 6",     "Base 7",    "Base 8", "Base 9", "Base 10"};
  // From the third base colour on, the angles climb from 90 in steps of 45 and wrap at 360, so the
  // ninth is 0 and the tenth 45. The first two have angles of their own.
  const float angles[] = {135.f, 90.f, 90.f, 135.f, 180.f, 225.f, 270.f, 315.f, 0.f, 45.f};
  ASSERT_EQ(manager.BaseColors.size(), 10u);
  for (size_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(bases[i]);
    EXPECT_EQ(manager.BaseColors[i].Name, bases[i]);
    EXPECT_EQ(manager.BaseColors[i].Angle, angles[i]);
    // The angle is held by the entry and by its colour, and the two have to match from the start.
    EXPECT_EQ(manager.BaseColors[i].Color->Angle, angles[i]);
    const IPattern& p = manager.BaseColors[i].Color->Pattern;
    for (int s = 0; s < p.NStops(); ++s) EXPECT_EQ(p.GetStop(s).mColor.A, 255);
  }
  EXPECT_EQ(manager.BaseColors[0].Color->Pattern.NStops(), 3);
  EXPECT_EQ(manager.BaseColors[0].Color->Pattern.GetStop(1), IColorStop(IColor(255, 32, 58, 67), 0.5f));
  EXPECT_EQ(manager.BaseColors[1].Color->Pattern.GetStop(1), IColorStop(IColor(255, 63, 94, 251), 1.f));
  EXPECT_EQ(manager.BaseColors[9].Color->Pattern.NStops(), 2);
  const char* outputs[] = {"Main Background", "Accent Button", "Output 3", "Output 4", "Output 5",
                           "Output 6",        "Output 7",      "Output 8", "Output 9", "Output 10"};
  ASSERT_EQ(manager.Outputs.size(), 10u);
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(manager.Outputs[i].Key, outputs[i]);
    // The example outputs are bound to no member, so evaluating this graph changes no colour
    // outside the manager.
    EXPECT_EQ(manager.Outputs[i].Target, nullptr);
  }
  EXPECT_TRUE(manager.Links.empty());
  EXPECT_EQ(manager.CurrentThemeText, manager.ExportTheme());
}

}  // namespace
