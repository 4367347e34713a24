// The lane model without a screen: its text (read element by element, round
// trip to sixteen decimals, all or nothing), the render copy it compares and
// shown values set through its converter and range.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/ReadReport.h"
#include "foundation/StringUtils.h"
#include "render/LaneModel.h"

namespace {

using VELMOR::LaneModel;
using VELMOR::Tag;

// A lane without a row: it keeps its own curve and adjuster settings.
class PlainLane : public LaneModel {
 public:
  // The base class is built first, so both references can bind to the lane's own curve and
  // settings. They keep naming those objects, so this lane isn't meant for the lending test below,
  // which asks Curve() afresh.
  PlainLane() : curve(Curve()), adjuster(AdjusterSettings()) {
    OnTextRead = [this] { ++textsRead; };
  }
  VELMOR::BezierChainModel& curve;
  VELMOR::DrawAdjusterSettings& adjuster;
  int textsRead = 0;
};

TEST(LaneModelTest, ALaneReadsOnlyTheElementsThatAreThere) {
  struct Case {
    const char* name;
    std::string text;
    double value;
    bool useValue;
  };
  // Each case starts from 0.25 and true, so these two values in a row mean that the field was left
  // alone.
  const Case cases[] = {
      {"only UseValue 0", Tag("UseValue", "0"), 0.25, false},
      {"empty text", "", 0.25, true},
      {"empty elements count as missing", Tag("Value", "") + Tag("UseValue", ""), 0.25, true},
      {"a value only", Tag("Value", "0.75"), 0.75, true},
      {"elements below the top level are not read", Tag("X", Tag("Value", "0.5")), 0.25, true},
  };
  PlainLane lane;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One lane serves all the cases, so what the case before it read has to be undone first.
    lane.Value = 0.25;
    lane.UseValue = true;
    lane.adjuster.OnWeight = 0.5f;
    // No case has a curve or adjuster element, so both must come through the read untouched.
    const std::string curveBefore = lane.curve.ChainToString();
    EXPECT_TRUE(lane.StringToAutomation(c.text));
    EXPECT_EQ(lane.Value, c.value);
    EXPECT_EQ(lane.UseValue, c.useValue);
    EXPECT_EQ(lane.adjuster.OnWeight, 0.5f);
    EXPECT_EQ(lane.curve.ChainToString(), curveBefore);
  }
  // The callback runs once for each text, the empty one included.
  EXPECT_EQ(lane.textsRead, 5);
}

TEST(LaneModelTest, ALaneTextRoundTripsToSixteenDecimalsABadNumberKeepsItsFieldABrokenCurveChangesNothing) {
  PlainLane a;
  PlainLane b;
  // This number uses all sixteen decimals, and the comparison below is exact, so a text written
  // with fewer digits would fail it.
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
  // The good Value stands ahead of the broken curve. If fields were stored as they are met, 0.5
  // would already be in the lane when the curve fails, so the whole text has to be checked before
  // anything is applied.
  EXPECT_FALSE(b.StringToAutomation(Tag("Value", "0.5") + "<BezierChain><splinepoint><xperc>1</yperc></BezierChain>"));
  EXPECT_EQ(b.AutomationToString(), before) << "a curve with a broken tag changes nothing";
  // The refused text counts too: the callback runs after a failed read as well as after a good
  // one.
  EXPECT_EQ(b.textsRead, 2);

  // A bad number keeps its field; the rest is read.
  for (const char* bad : {"x", "nan", "1e309", "Infinity"}) {
    SCOPED_TRACE(bad);
    // The bad text sits in one field at a time while the other is good. 1e309 is beyond the
    // largest double, about 1.8e308, and must be treated like nan or plain letters: UseValue stays
    // false from the first read.
    EXPECT_TRUE(b.StringToAutomation(Tag("Value", "0.5") + Tag("UseValue", bad)));
    EXPECT_EQ(b.Value, 0.5);
    EXPECT_FALSE(b.UseValue);
    // Now Value is the bad one, and it keeps the 0.5 that the read just above stored.
    EXPECT_TRUE(b.StringToAutomation(Tag("Value", bad) + Tag("UseValue", "0")));
    EXPECT_EQ(b.Value, 0.5);
  }
}

TEST(LaneModelTest, AValueOrAHeightOutsideItsRangeIsHeldAtTheNearerEndAndNoted) {
  // A saturator's shape lane: -100..100 %, stored as it is shown.
  struct Case {
    const char* name;
    std::string text;
    double value;
    double height;
    size_t notes;
  };
  // Two heights are too large here, the point's own 1e10 and its handle's 2. Both end at 1 at
  // most, yet the case expects a single note, so notes are not counted per number.
  const std::string point = Tag("xperc", "0") + Tag("yperc", "1e10") + Tag("bxp", "0.5") + Tag("byp", "2");
  const std::string highCurve = Tag("BezierChain", Tag("PointChain", Tag("splinepoint", point)));
  const Case cases[] = {
      {"within", Tag("Value", "-40"), -40.0, 1.0, 0},
      {"far above", Tag("Value", "1e10"), 100.0, 1.0, 1},
      {"below", Tag("Value", "-1000"), -100.0, 1.0, 1},
      {"a curve far above its top", Tag("UseValue", "0") + highCurve, 0.0, 1.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlainLane lane;
    lane.Key = "Shape";
    // The range has to be set before the read, since the value is held against it: 1e10 becomes
    // 100 and -1000 becomes -100. The null converters leave the numbers as they are.
    lane.SetRange(-100.0, 100.0, 0.0, nullptr, nullptr);
    lane.curve.Points.back()->yperc = 0.5;
    std::vector<std::string> notes;
    {
      // The collector lives only for this read, and the notes are examined after its scope has
      // ended.
      const VELMOR::ReadReport::Collect collect(notes);
      ASSERT_TRUE(lane.StringToAutomation(c.text));
    }
    EXPECT_EQ(lane.Value, c.value);
    // All points are checked, because a lane that got no curve text still has its own points, with
    // the last at 0.5.
    for (const auto& p : lane.curve.Points) {
      EXPECT_GE(p->yperc, 0.0);
      EXPECT_LE(p->yperc, 1.0);
      EXPECT_LE(p->byp, 1.0);
    }
    EXPECT_EQ(lane.curve.Points.front()->yperc, c.height);
    EXPECT_EQ(notes.size(), c.notes);
    for (const std::string& note : notes) EXPECT_NE(note.find("held"), std::string::npos) << note;
  }
}

TEST(LaneModelTest, TheRenderCopyEqualsTheLaneUntilAnEditThatChangesTheRender) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the edits capture nothing; each gets the lane it
    // changes.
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
    // The converter is part of the copy: 1.0 must come out as 2.0 through the copy alone, without
    // asking the lane.
    lane.FromDisplay = [](double x) { return x * 2.0; };
    LaneModel::State copy;
    lane.CopyInto(copy);
    EXPECT_EQ(copy.points.size(), lane.curve.Points.size());
    EXPECT_EQ(copy.fromDisplay(1.0), 2.0);
    // The edit comes after the copy, so the comparison sees old against new. The adjuster is the
    // one edit that must still compare equal, as it has no effect on the sound.
    c.edit(lane);
    EXPECT_EQ(lane.EqualsCopy(copy), c.equal);
  }
}

TEST(LaneModelTest, AShownValueIsConvertedAndHeldWithinTheRange) {
  struct Case {
    double shown;
    double stored;
  };
  // Shown in percent, stored 0..1 over a range given high to low.
  const Case cases[] = {{50.0, 0.5}, {150.0, 1.0}, {-20.0, 0.0}, {NAN, 0.25}};
  PlainLane lane;
  lane.FromDisplay = [](double percent) { return percent / 100.0; };
  // With the ends swapped, code that passes Low and High straight to std::clamp would be
  // undefined; they must be put in order first. 150 percent converts to 1.5 and is held at 1.0,
  // and -20 becomes -0.2 and is held at 0.0.
  lane.Low = 1.0;
  lane.High = 0.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // The start value tells a refused number from a held one: NaN must leave 0.25 standing instead
    // of ending at either limit.
    lane.Value = 0.25;
    lane.SetShownValue(c.shown);
    EXPECT_EQ(lane.Value, c.stored);
  }
}

TEST(LaneModelTest, ARowBorrowsTheCurveAndTheAdjusterAndGivesThemBack) {
  LaneModel lane;
  lane.Curve().Points.back()->yperc = 0.3;
  // The address of the point is remembered to show that lending and returning move the point
  // objects themselves, so pointers to them stay good through both steps.
  const VELMOR::BezierSplinePoint* last = lane.Curve().Points.back().get();
  VELMOR::BezierChainModel editor;  // the row's curve editor
  VELMOR::DrawAdjusterSettings shown;
  // From here until TakeCurveBack the lane's Curve() is the editor's own object, so the editor and
  // the shown settings must outlive the loan.
  lane.MoveCurveInto(editor, shown);
  EXPECT_TRUE(lane.CurveLent());
  EXPECT_EQ(&lane.Curve(), &editor);
  EXPECT_EQ(editor.Points.back().get(), last);  // the points keep their places
  EXPECT_EQ(shown.OffWeight, 0.3f);             // a fresh lane's adjuster
  editor.Points.front()->yperc = 0.7;            // edits through the row
  shown.IsOn = false;
  // This points at one of the lent points, which is about to go back to the lane. The lane must
  // take the points but not this mark.
  editor.Hovered = editor.Points.back().get();
  lane.TakeCurveBack();
  EXPECT_FALSE(lane.CurveLent());
  // Edits made on the borrowed curve come home with it, and so does the adjuster switched off
  // above.
  EXPECT_EQ(lane.Curve().Points.front()->yperc, 0.7);
  EXPECT_EQ(lane.Curve().Points.back().get(), last);
  EXPECT_EQ(lane.Curve().Hovered, nullptr);  // nothing of the editor's state stays
  EXPECT_FALSE(lane.AdjusterSettings().IsOn);
}

}  // namespace
