// The lane model without a screen: its text (read element by element, round
// trip to sixteen decimals, all or nothing) and the render copy it compares.
#include <gtest/gtest.h>

#include <string>

#include "foundation/StringUtils.h"
#include "render/LaneModel.h"

namespace {

using VELMOR::LaneModel;
using VELMOR::Tag;

// A lane bound to a curve and adjuster settings of its own, the way the
// lane's row binds its editor's.
class PlainLane : public LaneModel {
 public:
  PlainLane() {
    Bind(curve, adjuster);
    curve.ResetPoints(false, false, false);
    SetCurveEnds(1.0, 1.0);
  }
  void OnTextRead() override { ++textsRead; }
  VELMOR::BezierChainModel curve;
  VELMOR::DrawAdjusterSettings adjuster;
  int textsRead = 0;
};

TEST(LaneModelTest, ALaneReadsOnlyTheElementsThatAreThere) {
  struct Case {
    const char* name;
    std::string text;
    double value;
    bool useValue;
  };
  const Case cases[] = {
      {"only UseValue 0", Tag("UseValue", "0"), 0.25, false},
      {"empty text", "", 0.25, true},
      {"empty elements count as missing", Tag("Value", "") + Tag("UseValue", ""), 0.25, true},
      {"a value only", Tag("Value", "-0.75"), -0.75, true},
      {"elements below the top level are not read", Tag("X", Tag("Value", "0.5")), 0.25, true},
  };
  PlainLane lane;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lane.Value = 0.25;
    lane.UseValue = true;
    lane.adjuster.OnWeight = 0.5f;
    const std::string curveBefore = lane.curve.ChainToString();
    EXPECT_TRUE(lane.StringToAutomation(c.text));
    EXPECT_EQ(lane.Value, c.value);
    EXPECT_EQ(lane.UseValue, c.useValue);
    EXPECT_EQ(lane.adjuster.OnWeight, 0.5f);
    EXPECT_EQ(lane.curve.ChainToString(), curveBefore);
  }
  EXPECT_EQ(lane.textsRead, 5);
}

TEST(LaneModelTest, ALaneTextRoundTripsToSixteenDecimalsAndABadOneChangesNothing) {
  PlainLane a;
  PlainLane b;
  a.Value = 0.1234567890123456;
  a.UseValue = false;
  a.adjuster.ModeA = false;
  a.curve.Points.back()->yperc = 0.3;
  ASSERT_TRUE(b.StringToAutomation(a.AutomationToString()));
  EXPECT_EQ(b.Value, 0.1234567890123456);
  EXPECT_FALSE(b.UseValue);
  EXPECT_FALSE(b.adjuster.ModeA);
  EXPECT_EQ(b.curve.Points.back()->yperc, 0.3);
  EXPECT_EQ(b.AutomationToString(), a.AutomationToString());

  const std::string before = b.AutomationToString();
  EXPECT_FALSE(b.StringToAutomation(Tag("Value", "0.5") + Tag("UseValue", "x")));
  EXPECT_EQ(b.AutomationToString(), before);
  EXPECT_EQ(b.textsRead, 2);
}

TEST(LaneModelTest, TheRenderCopyEqualsTheLaneUntilAnEditThatChangesTheRender) {
  struct Case {
    const char* name;
    void (*edit)(PlainLane&);
    bool equal;
  };
  const Case cases[] = {
      {"no edit", [](PlainLane&) {}, true},
      {"value", [](PlainLane& l) { l.Value = 0.75; }, false},
      {"mode", [](PlainLane& l) { l.UseValue = false; }, false},
      {"a point's height", [](PlainLane& l) { l.curve.Points.front()->yperc = 0.5; }, false},
      {"a corner radius", [](PlainLane& l) { l.curve.Points.front()->smooth = 0.1; }, false},
      {"the adjuster (not rendered)", [](PlainLane& l) { l.adjuster.IsOn = false; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlainLane lane;
    lane.FromDisplay = [](double x) { return x * 2.0; };
    LaneModel::State copy;
    lane.CopyInto(copy);
    EXPECT_EQ(copy.points.size(), lane.curve.Points.size());
    EXPECT_EQ(copy.fromDisplay(1.0), 2.0);
    c.edit(lane);
    EXPECT_EQ(lane.EqualsCopy(copy), c.equal);
  }
}

}  // namespace
